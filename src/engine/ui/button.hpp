#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

// A push button, or a toggle in toggle mode. A pointer (mouse or touch) presses it when it is
// let go over the button after going down on it. ui_accept presses the focused button when the
// key comes up after having gone down while the button had the focus: a key that was already
// held when the button took the focus does nothing, and repeats never press twice. Either way
// the button keeps the event from the game.
//
// Theme (type "Button"): style boxes normal, hover, pressed, disabled and focus (drawn over the
// others while focused); colours font_color, font_hover_color, font_pressed_color,
// font_focus_color, font_disabled_color; font_size; font_outline_color with outline_size.
class Button : public Control {
public:
    explicit Button(std::string text = {}, std::string name = {});

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    HAlign alignment() const { return _align; }
    void set_alignment(HAlign a);
    // Breaks the text at spaces to the button's width: the minimum width is then no longer the
    // text's, and the button grows a line at a time instead.
    bool autowrap() const { return _wrap; }
    void set_autowrap(bool on);
    bool disabled() const { return _disabled; }
    void set_disabled(bool on);
    bool toggle_mode() const { return _toggle; }
    void set_toggle_mode(bool on) { _toggle = on; }
    // The toggle state (toggle mode only).
    bool is_pressed() const { return _on; }
    // Sets the toggle state; raises toggled when it changes and `signal` is set.
    void set_pressed(bool on, bool signal = true);
    // Whether the button is held down now (pointer or key).
    bool is_held_down() const { return (_pointer_down && _pointer_inside) || _accept_down; }

    // Presses it as a click would (nothing when disabled).
    void press();

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    bool gui_input(const GuiEvent& event) override;
    void pointer_cancelled() override;
    bool can_take_focus() const override { return !_disabled && Control::can_take_focus(); }
    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"Button"}; }

protected:
    void size_changed() override;
    // What a press does before `pressed` is raised (option buttons open their list).
    virtual void on_pressed() {}
    // Room the subclass keeps left of the text (check boxes).
    virtual double content_lead() const { return 0.0; }
    // The style box for the state now.
    std::shared_ptr<const StyleBox> state_box() const;
    Color state_font_color() const;
    void draw_text_in(Canvas& canvas, Rect2 area) const;
    // The text as drawn at the current width: one line unless it wraps.
    std::vector<std::string> text_lines() const;

private:
    std::string _text;
    HAlign _align = HAlign::CENTER;
    bool _disabled = false;
    bool _wrap = false;
    bool _toggle = false;
    bool _on = false;
    bool _pointer_down = false;
    bool _pointer_inside = false;
    bool _accept_down = false;
};

}  // namespace zorps
