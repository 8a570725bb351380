#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace zorps {

// One line of editable text. Typed characters come from the system's text input (started
// while the field has the focus); the caret moves with the arrow keys, Home and End, shift
// extends the selection, Ctrl+A/C/X/V select all, copy, cut and paste, Backspace and Delete
// erase, Enter submits. A pointer press places the caret, a drag selects. While focused the
// field keeps printable keys from the game. Theme (type "LineEdit"): style boxes normal and
// focus; font_size, font_color, font_placeholder_color, selection_color, caret_color.
class LineEdit : public Control {
public:
    explicit LineEdit(std::string name = {});

    const std::string& text() const { return _text; }
    // Replaces the text (cut to the length limit) without raising text_changed; the caret goes
    // to the end.
    void set_text(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    void set_placeholder(std::string p);
    // In characters; 0 means no limit.
    int max_length() const { return _max_length; }
    void set_max_length(int n);
    bool secret() const { return _secret; }
    void set_secret(bool on);
    bool editable() const { return _editable; }
    void set_editable(bool on);

    // Byte offsets into text(), always on character boundaries.
    std::size_t caret() const { return _caret; }
    void set_caret(std::size_t byte_index);
    bool has_selection() const { return _anchor != _caret; }
    std::string selected_text() const;
    void select_all();
    void deselect() { _anchor = _caret; }
    // Types `s` at the caret, over the selection.
    void insert_text(const std::string& s);

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    Vec2 get_minimum_size() const override;
    bool gui_input(const GuiEvent& event) override;
    bool can_take_focus() const override { return _editable && Control::can_take_focus(); }
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"LineEdit"}; }

private:
    std::string shown() const;
    double x_of(std::size_t byte_index) const;
    std::size_t index_at(double x) const;
    void erase_selection();
    void changed();
    bool handle_key(const InputEvent& e);
    // Keys the field answers, whose releases it keeps from the game too.
    static bool is_edit_key(const InputEvent& e);

    std::string _text;
    std::string _placeholder;
    int _max_length = 0;
    bool _secret = false;
    bool _editable = true;
    std::size_t _caret = 0;
    std::size_t _anchor = 0;
    double _scroll_x = 0.0;
    bool _selecting = false;
};

}  // namespace zorps
