#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// A framed box: the theme's "panel" style box, with its children filling the box's content
// area. Takes pointer presses, like a panel.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = {});
    Vec2 get_minimum_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"PanelContainer"}; }
};

}  // namespace zorps
