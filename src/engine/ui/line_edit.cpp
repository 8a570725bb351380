/*
 * Edits one line of UTF-8 text with a caret, a selection, clipboard keys and an optional masked
 * display. The caret and the anchor are byte indices into the text and must sit on character
 * boundaries; the selection is the span between them, in either order. Typed and pasted text both
 * pass through insert_text(), which filters it and applies the length limit. Pointer input turns a
 * position into an index with index_at(), which relies on x_of(), the same measure that drawing
 * uses. Drawing also updates the scroll offset that later pointer events read.
 */
#include "engine/ui/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/keys.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

namespace {
// Three bytes in UTF-8, so byte indices into the masked string differ from those into the real
// text.
constexpr const char* SECRET_CHAR = "\u2022";
}

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
    // Text input follows focus: it is switched on when the field gains focus and off when it loses
    // it. Losing focus also ends a selection drag in progress.
    focus_entered.connect([this] {
        if (GuiSystem* g = gui()) g->set_text_input(true);
    });
    focus_exited.connect([this] {
        _selecting = false;
        if (GuiSystem* g = gui()) g->set_text_input(false);
    });
}

// The limit counts characters, not bytes, so the cut never splits a multi-byte character. The
// caret goes to the end and text_changed is not raised; only edits through changed() raise it.
void LineEdit::set_text(std::string text) {
    if (_max_length > 0) {
        std::size_t i = 0;
        for (int n = 0; n < _max_length && i < text.size(); ++n) i = TextLayout::next_char(text, i);
        text.resize(i);
    }
    _text = std::move(text);
    _caret = _anchor = _text.size();
    queue_redraw();
}

void LineEdit::set_placeholder(std::string p) {
    _placeholder = std::move(p);
    queue_redraw();
}

// Zero, or a negative number, means no limit. Reapplying the text trims it to the new limit and
// moves the caret to the end.
void LineEdit::set_max_length(int n) {
    _max_length = std::max(0, n);
    set_text(_text);
}

void LineEdit::set_secret(bool on) {
    _secret = on;
    queue_redraw();
}

void LineEdit::set_editable(bool on) {
    _editable = on;
    if (!on && has_focus()) release_focus();
    queue_redraw();
}

// An index inside a multi-byte character moves back to its first byte: for a two-byte character at
// the start of the text, index 1 becomes 0. Any selection collapses.
void LineEdit::set_caret(std::size_t i) {
    i = std::min(i, _text.size());
    while (i > 0 && i < _text.size() && (static_cast<unsigned char>(_text[i]) & 0xC0) == 0x80) --i;
    _caret = _anchor = i;
    queue_redraw();
}

std::string LineEdit::selected_text() const {
    const std::size_t a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    return _text.substr(a, b - a);
}

void LineEdit::select_all() {
    _anchor = 0;
    _caret = _text.size();
    queue_redraw();
}

// Leaves caret and anchor together where the selection began. It raises no signal, so callers
// follow it with changed() once the edit is complete.
void LineEdit::erase_selection() {
    if (!has_selection()) return;
    const std::size_t a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    _text.erase(a, b - a);
    _caret = _anchor = a;
}

void LineEdit::changed() {
    queue_redraw();
    text_changed.emit(_text);
}

// Replaces the selection, if there is one, with the filtered text. With a limit of 5 and "abcd" in
// the field, pasting "xyz" inserts only "x".
void LineEdit::insert_text(const std::string& s) {
    if (!_editable) return;
    std::string add;
    // One line only: control characters (newlines from a paste) are dropped.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) add += c;
    const bool had_selection = has_selection();
    // Erasing comes before the room is counted, so the replaced characters free space for the new
    // ones.
    erase_selection();
    if (_max_length > 0) {
        // Clamping the count to the limit keeps this unsigned subtraction from wrapping around.
        const std::size_t room = static_cast<std::size_t>(_max_length) - std::min<std::size_t>(
                                                                            TextLayout::char_count(_text),
                                                                            static_cast<std::size_t>(_max_length));
        std::size_t i = 0;
        for (std::size_t n = 0; n < room && i < add.size(); ++n) i = TextLayout::next_char(add, i);
        add.resize(i);
    }
    // Even with nothing left to insert, a removed selection is an edit and must still be
    // announced.
    if (add.empty() && !had_selection) return;
    _text.insert(_caret, add);
    _caret += add.size();
    _anchor = _caret;
    changed();
}

std::string LineEdit::shown() const {
    if (!_secret) return _text;
    std::string s;
    for (std::size_t n = TextLayout::char_count(_text); n > 0; --n) s += SECRET_CHAR;
    return s;
}

// Byte index of the text to byte index of what is shown (the same, or one bullet a character).
double LineEdit::x_of(std::size_t byte_index) const {
    const int fs = get_theme_font_size("font_size");
    // Measures the whole prefix rather than adding up characters, so the result matches the text
    // as drawn.
    std::string prefix = _text.substr(0, byte_index);
    if (_secret) {
        std::string s;
        for (std::size_t n = TextLayout::char_count(prefix); n > 0; --n) s += SECRET_CHAR;
        prefix = s;
    }
    return prefix.empty() ? 0.0 : TextLayout::measure(prefix, fs).x;
}

// Picks the character boundary nearest to x. With boundaries at 0, 10 and 20, x = 14 gives the one
// at 10; a tie keeps the earlier boundary.
std::size_t LineEdit::index_at(double x) const {
    std::size_t best = 0;
    double best_d = std::abs(x);
    for (std::size_t i = TextLayout::next_char(_text, 0); i <= _text.size(); i = TextLayout::next_char(_text, i)) {
        const double d = std::abs(x_of(i) - x);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
        // Stops at the last boundary, so the loop's end does not depend on what next_char() gives
        // for the end of the text.
        if (i == _text.size()) break;
    }
    return best;
}

// Does not depend on the text, so typing needs a redraw but no new layout.
Vec2 LineEdit::get_minimum_size() const {
    const auto box = get_theme_stylebox("normal");
    const Vec2 m = box ? box->minimum_size() : Vec2{};
    return {m.x + 80.0, m.y + TextLayout::line_height(get_theme_font_size("font_size"))};
}

// Decides whether a key release is claimed, so that releases of editing keys stay with the field
// as their presses do.
bool LineEdit::is_edit_key(const InputEvent& e) {
    switch (e.keycode) {
        case key::LEFT:
        case key::RIGHT:
        case key::HOME:
        case key::END:
        case key::BACKSPACE:
        case key::DELETE:
        case key::RETURN:
        case key::KP_ENTER:
            return true;
        default:
            return e.keycode >= 32 && e.keycode < 127 && (e.key_modifiers & key::MOD_ALT) == 0;
    }
}

// Returns true when the field takes the key, even if the key changes nothing.
bool LineEdit::handle_key(const InputEvent& e) {
    const bool shift = (e.key_modifiers & key::MOD_SHIFT) != 0;
    const bool ctrl = (e.key_modifiers & (key::MOD_CTRL | key::MOD_GUI)) != 0;
    GuiSystem* g = gui();
    // With shift held the anchor stays put and the selection grows or shrinks; otherwise the
    // anchor follows and the selection is gone.
    auto move_to = [&](std::size_t i) {
        _caret = i;
        if (!shift) _anchor = i;
        queue_redraw();
    };
    switch (e.keycode) {
        case key::LEFT:
            // Without shift, an arrow key collapses a selection to its edge instead of stepping:
            // for anchor 2 and caret 5, left goes to 2 and right to 5.
            if (has_selection() && !shift) move_to(std::min(_anchor, _caret));
            else move_to(TextLayout::prev_char(_text, _caret));
            return true;
        case key::RIGHT:
            if (has_selection() && !shift) move_to(std::max(_anchor, _caret));
            else move_to(TextLayout::next_char(_text, _caret));
            return true;
        case key::HOME:
            move_to(0);
            return true;
        case key::END:
            move_to(_text.size());
            return true;
        case key::BACKSPACE:
            if (!_editable) return true;
            // With no selection, the anchor moves back one character to select it, and the shared
            // erase path removes it. At the start of the text there is nothing to select, so no
            // change is raised.
            if (!has_selection()) _anchor = TextLayout::prev_char(_text, _caret);
            if (has_selection()) {
                erase_selection();
                changed();
            }
            return true;
        case key::DELETE:
            if (!_editable) return true;
            if (!has_selection()) _anchor = TextLayout::next_char(_text, _caret);
            if (has_selection()) {
                erase_selection();
                changed();
            }
            return true;
        case key::RETURN:
        case key::KP_ENTER:
            // A held key repeats as echoes; only the first press submits.
            if (!e.echo) text_submitted.emit(_text);
            return true;
        default:
            break;
    }
    if (ctrl) {
        if (e.keycode == key::A) {
            select_all();
            return true;
        }
        // Masked text is neither copied nor cut, yet the keys are still taken.
        if (e.keycode == key::C || e.keycode == key::X) {
            if (has_selection() && g && !_secret) g->set_clipboard_text(selected_text());
            if (e.keycode == key::X && _editable && has_selection() && !_secret) {
                erase_selection();
                changed();
            }
            return true;
        }
        if (e.keycode == key::V) {
            if (g) insert_text(g->clipboard_text());
            return true;
        }
        // Other shortcuts are left untaken, so they can go on to the field's parents.
        return false;
    }
    // Printable keys arrive again as text; the key itself is kept from the game.
    return e.keycode >= 32 && e.keycode < 127 && (e.key_modifiers & key::MOD_ALT) == 0;
}

bool LineEdit::gui_input(const GuiEvent& event) {
    switch (event.kind) {
        case GuiEvent::Kind::POINTER_DOWN: {
            if (event.button != 1) return false;
            const auto box = get_theme_stylebox("normal");
            const double left = box ? box->content_margin(0) : 0.0;
            // Removes the left margin and adds the scroll to get a position within the text: 50
            // with a margin of 8 and a scroll of 30 becomes 72.
            set_caret(index_at(event.position.x - left + _scroll_x));
            _selecting = true;
            return true;
        }
        case GuiEvent::Kind::POINTER_MOVE: {
            if (!_selecting) return false;
            const auto box = get_theme_stylebox("normal");
            const double left = box ? box->content_margin(0) : 0.0;
            // Only the caret moves; the anchor stays where the press put it, which makes the drag
            // a selection.
            _caret = index_at(event.position.x - left + _scroll_x);
            queue_redraw();
            return true;
        }
        case GuiEvent::Kind::POINTER_UP:
            if (!_selecting) return false;
            _selecting = false;
            return true;
        case GuiEvent::Kind::WHEEL:
            return false;
        case GuiEvent::Kind::KEY: {
            const InputEvent* e = event.raw;
            if (e == nullptr || e->type != InputEvent::Type::Key) return false;
            if (!e->pressed) return is_edit_key(*e);
            // An event with a character but no key code carries typed text, in contrast to the key
            // presses that handle_key() deals with.
            if (e->keycode == 0 && e->unicode != 0) {
                insert_text(TextLayout::encode(e->unicode));
                return true;
            }
            return handle_key(*e);
        }
    }
    return false;
}

void LineEdit::draw(Canvas& canvas) {
    const Rect2 r{{}, size()};
    const auto box = get_theme_stylebox("normal");
    if (box) box->draw(canvas, r);
    if (has_focus())
        if (const auto f = get_theme_stylebox("focus")) f->draw(canvas, r);
    const Rect2 inner = box ? box->content_rect(r) : r;
    const int fs = get_theme_font_size("font_size");
    const double lh = TextLayout::line_height(fs);
    const double y = inner.position.y + std::floor((inner.size.y - lh) * 0.5);

    // Keep the caret in view.
    const double cx = x_of(_caret);
    // Scrolls just far enough, leaving 2 units for the caret's own width: with an inner width of
    // 100 and the caret at 150, the scroll becomes 52 and the caret shows at 98.
    if (cx - _scroll_x > inner.size.x - 2.0) _scroll_x = cx - inner.size.x + 2.0;
    if (cx - _scroll_x < 0.0) _scroll_x = cx;
    const double x0 = inner.position.x - _scroll_x;

    TextStyle style;
    style.size = fs;
    if (_text.empty()) {
        if (!_placeholder.empty()) {
            style.color = get_theme_color("font_placeholder_color");
            canvas.draw_text({inner.position.x, y}, _placeholder, style);
        }
    } else {
        // The selection is kept without focus, but its highlight is drawn only with it, and before
        // the text so that the glyphs stay on top.
        if (has_selection() && has_focus()) {
            const double a = x_of(std::min(_anchor, _caret)), b = x_of(std::max(_anchor, _caret));
            canvas.draw_rect(Rect2{x0 + a, y, b - a, lh}, get_theme_color("selection_color"));
        }
        style.color = get_theme_color("font_color");
        canvas.draw_text({x0, y}, shown(), style);
    }
    if (has_focus()) {
        canvas.draw_rect(Rect2{x0 + cx, y + 1.0, 2.0, lh - 2.0}, get_theme_color("caret_color"));
    }
}

}  // namespace zorps
