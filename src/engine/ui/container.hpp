#pragma once

#include "engine/ui/control.hpp"

namespace zorps {

// A control that places its children itself (their anchors are not used). Pointer events pass
// through to the parent unless a child takes them.
class Container : public Control {
public:
    explicit Container(std::string name = {}) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }
    std::vector<std::string_view> theme_types() const override { return {"Container"}; }

protected:
    // The largest minimum size among the visible children.
    Vec2 largest_child_minimum() const;
};

}  // namespace zorps
