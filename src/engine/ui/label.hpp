#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

// A line or block of text. Theme: font_size, font_color, font_shadow_color (transparent: no
// shadow), shadow_offset_x / shadow_offset_y, font_outline_color with outline_size.
class Label : public Control {
public:
    explicit Label(std::string text = {}, std::string name = {});

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    HAlign horizontal_alignment() const { return _h; }
    void set_horizontal_alignment(HAlign a);
    VAlign vertical_alignment() const { return _v; }
    void set_vertical_alignment(VAlign a);
    // Breaks lines at spaces to the control's width; the minimum width is then no longer the
    // text's.
    bool autowrap() const { return _wrap; }
    void set_autowrap(bool on);
    // The lines as drawn at the current width.
    std::vector<std::string> lines() const;
    int font_size() const { return get_theme_font_size("font_size"); }

    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"Label"}; }

protected:
    void size_changed() override;

private:
    std::string _text;
    HAlign _h = HAlign::LEFT;
    VAlign _v = VAlign::TOP;
    bool _wrap = false;
};

}  // namespace zorps
