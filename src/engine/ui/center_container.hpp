#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// Its children at their minimum size, centred.
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = {}) : Container(std::move(name)) {}
    Vec2 get_minimum_size() const override { return largest_child_minimum(); }
    void layout_children() override;
    std::vector<std::string_view> theme_types() const override { return {"CenterContainer"}; }
};

}  // namespace zorps
