#pragma once

#include "engine/ui/container.hpp"

namespace zorps {

// A window onto a larger child: its first visible control child takes its minimum size (or the
// container's, where that is larger and the child fills), and shows through the container's
// rectangle only. Scrolled by the wheel (shift or a sideways wheel: across), by dragging the
// background with a pointer, by a touch dragged on anything inside it (the control under the
// finger loses the press), and to bring a control that takes the focus into view.
class ScrollContainer : public Container {
public:
    static constexpr double WHEEL_STEP = 48.0;
    static constexpr double TOUCH_DRAG_START = 10.0;  // units a finger moves before it scrolls

    explicit ScrollContainer(std::string name = {});

    bool horizontal_enabled() const { return _h_on; }
    bool vertical_enabled() const { return _v_on; }
    void set_horizontal_enabled(bool on);
    void set_vertical_enabled(bool on);
    Vec2 scroll() const { return _scroll; }
    void set_scroll(Vec2 s);
    // How far the content reaches past the window (zero when it fits).
    Vec2 max_scroll() const;
    Control* content() const;

    Vec2 get_minimum_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;
    bool gui_input(const GuiEvent& event) override;
    bool wants_pointer_drag(const GuiEvent& event) override;
    void descendant_focused(Control& focused) override;
    std::vector<std::string_view> theme_types() const override { return {"ScrollContainer"}; }

private:
    Vec2 content_size() const;
    bool _h_on = true;
    bool _v_on = true;
    Vec2 _scroll;
    bool _dragging = false;
};

}  // namespace zorps
