/*
 * Turns pointer and key events into presses, and works out the size and look of a push or toggle
 * button. gui_input() arms a flag when the pointer or the accept key goes down, and the matching
 * release calls press(), which flips the toggle state, runs the subclass hook and then raises
 * pressed. The drawing side reads the same flags through is_held_down() to pick the style box and
 * font colour. Both the minimum size and the drawing take wrapped text from text_lines(), so
 * measured height and drawn lines agree.
 */
#include "engine/ui/button.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/style_box.hpp"

namespace zorps {

Button::Button(std::string text, std::string name) : Control(std::move(name)), _text(std::move(text)) {
    set_focus_mode(FocusMode::ALL);
    // Losing the focus disarms the accept key: its release may go to another control, and a flag
    // left set would keep the button looking pressed.
    focus_exited.connect([this] {
        _accept_down = false;
        queue_redraw();
    });
    mouse_entered.connect([this] { queue_redraw(); });
    mouse_exited.connect([this] { queue_redraw(); });
}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    queue_layout();
    queue_redraw();
}

void Button::set_alignment(HAlign a) {
    _align = a;
    // Alignment moves the text inside an unchanged size, so no layout is needed.
    queue_redraw();
}

void Button::set_disabled(bool on) {
    if (on == _disabled) return;
    _disabled = on;
    if (on) {
        // Drops a press in progress, so the release that follows finds no flag set and presses
        // nothing.
        _pointer_down = false;
        _accept_down = false;
        if (has_focus()) release_focus();
    }
    queue_redraw();
}

void Button::set_pressed(bool on, bool signal) {
    // Setting the state it already has raises nothing, so a toggled listener may write the same
    // value back without looping.
    if (on == _on) return;
    _on = on;
    queue_redraw();
    if (signal) toggled.emit(_on);
}

void Button::press() {
    if (_disabled) return;
    // Flipped first, so on_pressed() and the listeners of pressed see the new toggle state.
    if (_toggle) set_pressed(!_on);
    // on_pressed() may destroy this button; the reference then yields null and the signal, a
    // member of it, is not touched.
    NodeRef<Button> self(this);
    on_pressed();
    if (self.get()) pressed.emit();
}

bool Button::gui_input(const GuiEvent& event) {
    switch (event.kind) {
        case GuiEvent::Kind::POINTER_DOWN:
            if (event.button != 1) return false;
            // A disabled button still takes the press, so it does not fall through to whatever
            // lies behind.
            if (_disabled) return true;
            _pointer_down = true;
            _pointer_inside = true;
            queue_redraw();
            button_down.emit();
            return true;
        case GuiEvent::Kind::POINTER_MOVE: {
            const bool inside = has_point(event.position);
            // Only crossing the edge redraws. Dragging off a held button lifts the pressed look
            // and dragging back restores it, as is_held_down() needs both pointer flags.
            if (inside != _pointer_inside) {
                _pointer_inside = inside;
                queue_redraw();
            }
            return true;
        }
        case GuiEvent::Kind::POINTER_UP: {
            // The flag is also clear after set_disabled() or pointer_cancelled(), and the release
            // is then not taken.
            if (event.button != 1 || !_pointer_down) return false;
            _pointer_down = false;
            queue_redraw();
            button_up.emit();
            // Letting go outside has raised button_up but does not press, so sliding off backs out
            // of a click.
            if (has_point(event.position)) press();
            return true;
        }
        case GuiEvent::Kind::WHEEL:
            return false;
        case GuiEvent::Kind::KEY: {
            GuiSystem* g = gui();
            if (g == nullptr || event.raw == nullptr) return false;
            if (g->event_is_action_pressed(*event.raw, "ui_accept", true)) {
                // Only a fresh press arms the button; repeats and held keys are swallowed.
                if (!event.raw->echo && !_disabled) {
                    _accept_down = true;
                    queue_redraw();
                }
                return true;
            }
            if (g->event_is_action_released(*event.raw, "ui_accept")) {
                if (!_accept_down) return true;
                // Disarmed before press(), so its listeners no longer see the key as holding the
                // button down.
                _accept_down = false;
                queue_redraw();
                press();
                return true;
            }
            return false;
        }
    }
    return false;
}

void Button::pointer_cancelled() {
    // With the flag gone, the later release neither presses nor raises button_up.
    _pointer_down = false;
    queue_redraw();
}

// The first state that applies wins: disabled, then pressed, then hover. A missing box falls back
// on normal, which may be null too, so callers test the result.
std::shared_ptr<const StyleBox> Button::state_box() const {
    const char* name = "normal";
    if (_disabled) name = "disabled";
    else if (is_held_down() || (_toggle && _on)) name = "pressed";
    else if (is_hovered()) name = "hover";
    auto box = get_theme_stylebox(name);
    return box ? box : get_theme_stylebox("normal");
}

// Same order as state_box() with focus put above hover: a button both focused and hovered has the
// hover box but the focus colour.
Color Button::state_font_color() const {
    if (_disabled) return get_theme_color("font_disabled_color");
    if (is_held_down() || (_toggle && _on)) return get_theme_color("font_pressed_color");
    if (has_focus()) return get_theme_color("font_focus_color");
    if (is_hovered()) return get_theme_color("font_hover_color");
    return get_theme_color("font_color");
}

void Button::set_autowrap(bool on) {
    if (on == _wrap) return;
    _wrap = on;
    queue_layout();
    queue_redraw();
}

// Wrapped height depends on the width, so a new width needs another layout pass. Control calls
// this only when the size differs, so the passes end once it settles.
void Button::size_changed() {
    if (_wrap) queue_layout();
}

std::vector<std::string> Button::text_lines() const {
    if (!_wrap) return {_text};
    const auto box = get_theme_stylebox("normal");
    // Width 200 with a box minimum of 16 and a lead of 24 leaves 160. A button not yet laid out
    // would give a negative room, hence the floor of 1 below.
    const double room = size().x - (box ? box->minimum_size().x : 0.0) - content_lead();
    return TextLayout::wrap(_text, get_theme_font_size("font_size"), std::max(1.0, room));
}

Vec2 Button::get_minimum_size() const {
    const auto box = get_theme_stylebox("normal");
    const Vec2 m = box ? box->minimum_size() : Vec2{};
    const int fs = get_theme_font_size("font_size");
    if (_wrap && !_text.empty()) {
        // As narrow as the caller likes; as tall as the text wrapped to the width it has.
        const double lines = static_cast<double>(text_lines().size());
        return {std::ceil(m.x + content_lead() + 1.0), std::ceil(m.y + TextLayout::line_height(fs) * lines)};
    }
    // Empty text still counts one line of height, so clearing the text does not flatten the
    // button.
    const Vec2 t = _text.empty() ? Vec2{0.0, TextLayout::line_height(fs)} : TextLayout::measure(_text, fs);
    return {std::ceil(m.x + t.x + content_lead()), std::ceil(m.y + t.y)};
}

void Button::draw_text_in(Canvas& canvas, Rect2 area) const {
    if (_text.empty()) return;
    const int fs = get_theme_font_size("font_size");
    const double lh = TextLayout::line_height(fs);
    const std::vector<std::string> lines = text_lines();
    const double block = _wrap ? lh * static_cast<double>(lines.size()) : TextLayout::measure(_text, fs).y;
    // Three lines of 20 in an area 100 high start 20 down. A block taller than the area starts
    // above it and overhangs both ends.
    double y = area.position.y + std::floor((area.size.y - block) * 0.5);
    TextStyle style;
    style.size = fs;
    style.color = state_font_color();
    const double outline = get_theme_constant("outline_size");
    for (const std::string& line : lines) {
        const Vec2 t = TextLayout::measure(line, fs);
        double x = area.position.x;
        if (_align == HAlign::CENTER) x += std::floor((area.size.x - t.x) * 0.5);
        else if (_align == HAlign::RIGHT) x += area.size.x - t.x;
        if (outline > 0.0) {
            TextStyle o = style;
            o.color = get_theme_color("font_outline_color");
            // Eight copies a quarter of pi apart on a circle of radius outline; the text itself
            // goes on top afterwards.
            for (int k = 0; k < 8; ++k) {
                const double a = k * 0.785398163397448;
                canvas.draw_text({x + std::cos(a) * outline, y + std::sin(a) * outline}, line, o);
            }
        }
        canvas.draw_text({x, y}, line, style);
        y += lh;
    }
}

void Button::draw(Canvas& canvas) {
    const Rect2 r{{}, size()};
    const auto box = state_box();
    if (box) box->draw(canvas, r);
    // Under the text: a focus look may be a filled box of its own.
    if (has_focus())
        if (const auto focus = get_theme_stylebox("focus")) focus->draw(canvas, r);
    Rect2 content = box ? box->content_rect(r) : r;
    // The lead comes off the left, so centred text is centred in what remains.
    content.position.x += content_lead();
    content.size.x = std::max(0.0, content.size.x - content_lead());
    draw_text_in(canvas, content);
}

}  // namespace zorps
