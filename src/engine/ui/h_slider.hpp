#pragma once

#include "engine/ui/range.hpp"

namespace zorps {

// A horizontal slider: pressed or dragged with a pointer, or stepped with ui_left / ui_right
// while focused. Theme (type "HSlider"): style boxes slider (the track), grabber_area (the part
// left of the grabber) and focus; grabber_color.
class HSlider : public Range {
public:
    explicit HSlider(std::string name = {});
    bool editable() const { return _editable; }
    void set_editable(bool on) { _editable = on; }

    Vec2 get_minimum_size() const override { return {48.0, 20.0}; }
    bool gui_input(const GuiEvent& event) override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"HSlider"}; }

private:
    void follow(double x);
    bool _editable = true;
    bool _dragging = false;
};

}  // namespace zorps
