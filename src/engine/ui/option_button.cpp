/*
 * Keeps a list of items and shows the chosen one as the button's own text. A press copies the
 * items into the child popup and opens it below the button; the popup answers with an index into
 * the same list, which becomes the new selection before item_selected is raised. An index outside
 * the list reads as empty text, id -1 or no selection.
 */
#include "engine/ui/option_button.hpp"

#include "engine/render/canvas.hpp"
#include "engine/ui/popup_list.hpp"
#include "engine/ui/style_box.hpp"

namespace zorps {

namespace {
constexpr double ARROW_ROOM = 22.0;
}

OptionButton::OptionButton(std::string name) : Button({}, std::move(name)) {
    set_alignment(HAlign::LEFT);
    _popup = emplace_child<PopupList>();
    // The selection changes before the signal goes out, so a listener that reads selected() finds
    // the new item. The button also takes the focus, which the open list had given to one of its
    // rows.
    _popup->item_chosen.connect(handle(), [this](int index) {
        select(index);
        grab_focus();
        item_selected.emit(index);
    });
}

void OptionButton::add_item(std::string text, int id) {
    // A negative id is replaced by the item's index: the size is read before push_back runs, so
    // the first item gets 0.
    _items.push_back(Item{std::move(text), id < 0 ? static_cast<int>(_items.size()) : id, false});
    // While nothing is selected, adding an item selects item 0, without a signal.
    if (_selected < 0) select(0);
    queue_layout();
}

void OptionButton::clear() {
    _items.clear();
    select(-1);
}

std::string OptionButton::item_text(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<std::size_t>(index)].text : std::string();
}

int OptionButton::item_id(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<std::size_t>(index)].id : -1;
}

void OptionButton::set_item_disabled(int index, bool on) {
    if (index >= 0 && index < item_count()) _items[static_cast<std::size_t>(index)].disabled = on;
}

void OptionButton::select(int index) {
    _selected = index >= 0 && index < item_count() ? index : -1;
    set_text(item_text(_selected));
}

bool OptionButton::is_open() const { return _popup->visible(); }

void OptionButton::on_pressed() {
    if (_items.empty()) return;
    if (is_open()) {
        _popup->close();
        return;
    }
    std::vector<std::string> texts;
    std::vector<bool> disabled;
    for (const Item& it : _items) {
        texts.push_back(it.text);
        disabled.push_back(it.disabled);
    }
    // The popup works on copies made here, so items added or disabled while it is open show at the
    // next opening.
    _popup->set_items(texts, disabled);
    _popup->open({0.0, size().y + 2.0}, size().x, _selected);
}

Vec2 OptionButton::get_minimum_size() const {
    Vec2 m = Button::get_minimum_size();
    // Wide enough for the longest item, whichever is shown.
    const int fs = get_theme_font_size("font_size");
    double widest = 0.0;
    for (const Item& it : _items) widest = std::max(widest, TextLayout::measure(it.text, fs).x);
    const double shown = text().empty() ? 0.0 : TextLayout::measure(text(), fs).x;
    // Trades the shown text's width for the widest item's, so the width need not change with the
    // choice: 40 shown and 100 widest add 60, plus the arrow's 22.
    m.x += std::max(0.0, widest - shown) + ARROW_ROOM;
    return m;
}

void OptionButton::draw(Canvas& canvas) {
    Button::draw(canvas);
    const Color c = get_theme_color("arrow_color");
    const double cx = size().x - 14.0, cy = size().y * 0.5;
    canvas.draw_polygon({{cx - 6.0, cy - 3.0}, {cx + 6.0, cy - 3.0}, {cx, cy + 4.0}}, c);
}

}  // namespace zorps
