/*
 * Shows part of a larger child by placing it at the negated scroll offset inside a clipped
 * rectangle. Wheel, drag and focus changes all end in set_scroll(), which limits the offset to
 * max_scroll(); the layout repeats that limit when sizes change. The range is worked out anew from
 * the child's minimum size and the container's size each time, so nothing cached can go stale. A
 * drag lives in _dragging from the press, or from a touch taken over, until the pointer is
 * released.
 */
#include "engine/ui/scroll_container.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/keys.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/gui_system.hpp"

namespace zorps {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::STOP);
}

void ScrollContainer::set_horizontal_enabled(bool on) {
    _h_on = on;
    queue_layout();
}

void ScrollContainer::set_vertical_enabled(bool on) {
    _v_on = on;
    queue_layout();
}

Control* ScrollContainer::content() const {
    const std::vector<Control*> kids = visible_control_children();
    return kids.empty() ? nullptr : kids.front();
}

Vec2 ScrollContainer::content_size() const {
    const Control* c = content();
    if (c == nullptr) return {};
    const Vec2 m = c->combined_minimum_size();
    Vec2 s = m;
    // Along an axis that does not scroll, or where the child asks to fill, it is at least as
    // large as the window.
    if (!_h_on || (c->size_flags_horizontal() & size_flags::FILL)) s.x = std::max(m.x, size().x);
    if (!_v_on || (c->size_flags_vertical() & size_flags::FILL)) s.y = std::max(m.y, size().y);
    // An axis that does not scroll gets exactly the window's length, even below the child's
    // minimum, so content and window agree there.
    if (!_h_on) s.x = size().x;
    if (!_v_on) s.y = size().y;
    return s;
}

Vec2 ScrollContainer::max_scroll() const {
    const Vec2 cs = content_size();
    return {_h_on ? std::max(0.0, cs.x - size().x) : 0.0, _v_on ? std::max(0.0, cs.y - size().y) : 0.0};
}

void ScrollContainer::set_scroll(Vec2 s) {
    const Vec2 m = max_scroll();
    s = {std::clamp(s.x, 0.0, m.x), std::clamp(s.y, 0.0, m.y)};
    if (s == _scroll) return;
    _scroll = s;
    // Scrolling down by 100 puts the child at y = -100.
    if (Control* c = content()) c->Node2D::set_position(_scroll * -1.0);
    queue_redraw();
}

Vec2 ScrollContainer::get_minimum_size() const {
    const Control* c = content();
    if (c == nullptr) return {};
    const Vec2 m = c->combined_minimum_size();
    // A scrolling axis asks for no room, so a parent can make the container smaller than its
    // content; the other axis must still hold the child's minimum.
    return {_h_on ? 0.0 : m.x, _v_on ? 0.0 : m.y};
}

void ScrollContainer::layout_children() {
    Control* c = content();
    if (c == nullptr) return;
    const Vec2 cs = content_size();
    const Vec2 m = max_scroll();
    // A larger window or smaller content can leave the old offset out of range: content 500 in a
    // window of 200 scrolls to 300, but once the window is 400 only 100 is left.
    _scroll = {std::clamp(_scroll.x, 0.0, m.x), std::clamp(_scroll.y, 0.0, m.y)};
    fit_child_in_rect(*c, Rect2{_scroll * -1.0, cs}, true, true);
    queue_redraw();
}

void ScrollContainer::draw(Canvas& canvas) {
    const Vec2 cs = content_size();
    const Vec2 m = max_scroll();
    const Color bar = get_theme_color("scroll_bar_color");
    if (m.y > 0.0) {
        // The bar's share of the window is the window's share of the content, but at least 24
        // long. A window of 200 over 800 gives 50; the bar then travels 150 while the scroll goes
        // from 0 to 600, so scroll 300 puts it at 75.
        const double h = std::max(24.0, size().y * size().y / cs.y);
        const double y = (size().y - h) * (_scroll.y / m.y);
        canvas.draw_rect(Rect2{size().x - 6.0, y, 4.0, h}, bar);
    }
    if (m.x > 0.0) {
        const double w = std::max(24.0, size().x * size().x / cs.x);
        const double x = (size().x - w) * (_scroll.x / m.x);
        canvas.draw_rect(Rect2{x, size().y - 6.0, w, 4.0}, bar);
    }
}

bool ScrollContainer::gui_input(const GuiEvent& event) {
    switch (event.kind) {
        case GuiEvent::Kind::WHEEL: {
            const Vec2 m = max_scroll();
            if (m == Vec2{}) return false;
            const bool shift = event.raw && (event.raw->key_modifiers & (key::MOD_SHIFT)) != 0;
            Vec2 d{-event.wheel.x * WHEEL_STEP, -event.wheel.y * WHEEL_STEP};
            // Turns a vertical wheel step sideways with shift held or when there is nothing to
            // scroll vertically, unless the wheel already moves sideways.
            if ((shift || m.y <= 0.0) && d.x == 0.0) d = {d.y, 0.0};
            set_scroll(_scroll + d);
            // The event counts as handled even at the end of the range, where the offset no longer
            // changes.
            return true;
        }
        case GuiEvent::Kind::POINTER_DOWN:
            if (event.button != 1 || max_scroll() == Vec2{}) return false;
            _dragging = true;
            return true;
        case GuiEvent::Kind::POINTER_MOVE:
            if (!_dragging) return false;
            // Subtracting makes the content follow the pointer: moving down by 10 lowers the
            // scroll by 10.
            set_scroll(_scroll - event.relative);
            return true;
        case GuiEvent::Kind::POINTER_UP:
            if (!_dragging) return false;
            _dragging = false;
            return true;
        case GuiEvent::Kind::KEY:
            return false;
    }
    return false;
}

bool ScrollContainer::wants_pointer_drag(const GuiEvent& event) {
    if (!event.touch || max_scroll() == Vec2{}) return false;
    // The start distance in this area's units, in canvas pixels.
    const double scale = global_transform().scale().x;
    // Positions are in canvas pixels, so the threshold is scaled to match: at scale 2 a finger
    // must move 20 of them.
    if ((event.canvas_position - event.press_origin).length() < TOUCH_DRAG_START * scale) return false;
    // From here on gui_input() treats the pointer's moves as a drag, though it never saw the
    // press.
    _dragging = true;
    return true;
}

void ScrollContainer::descendant_focused(Control& focused) {
    if (!is_ancestor_of(&focused)) return;
    // Maps the focused control into this container's space, however deep it is nested, so its
    // corners compare directly with the window.
    const Transform2D to_me = global_transform().affine_inverse() * focused.global_transform();
    const Vec2 a = to_me.xform({});
    const Vec2 b = to_me.xform(focused.size());
    Vec2 s = _scroll;
    if (a.x < 0.0) s.x += a.x;
    else if (b.x > size().x) s.x += std::min(b.x - size().x, a.x);
    if (a.y < 0.0) s.y += a.y;
    else if (b.y > size().y) s.y += std::min(b.y - size().y, a.y);
    set_scroll(s);
}

}  // namespace zorps
