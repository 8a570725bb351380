#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// Its children fill it less the margins (theme constants margin_left, margin_top, margin_right,
// margin_bottom).
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = {}) : Container(std::move(name)) {}
    void set_margins(double left, double top, double right, double bottom);
    Vec2 get_minimum_size() const override;
    void layout_children() override;
    std::vector<std::string_view> theme_types() const override { return {"MarginContainer"}; }
};

}  // namespace zorps
