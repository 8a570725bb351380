/*
 * Maps a pointer's x position or the ui_left and ui_right actions to the value held by Range, and
 * paints the track, the filled part and the round grabber from it. A press starts a drag, moves
 * update the value while the drag lasts, and the release ends it. Input and drawing inset the
 * grabber's travel by its radius at both ends, so the two must change together.
 */
#include "engine/ui/h_slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/style_box.hpp"

namespace zorps {

namespace {
constexpr double GRABBER_R = 9.0;
}

HSlider::HSlider(std::string name) : Range(std::move(name)) { set_focus_mode(FocusMode::ALL); }

// At width 118 the usable travel is 100, so x = 59 gives ratio 0.5. The floor of 1.0 avoids
// dividing by zero or a negative width on a very narrow slider.
void HSlider::follow(double x) {
    const double usable = std::max(1.0, size().x - 2.0 * GRABBER_R);
    set_ratio(std::clamp((x - GRABBER_R) / usable, 0.0, 1.0));
}

bool HSlider::gui_input(const GuiEvent& event) {
    switch (event.kind) {
        case GuiEvent::Kind::POINTER_DOWN:
            if (event.button != 1 || !_editable) return false;
            _dragging = true;
            follow(event.position.x);
            return true;
        case GuiEvent::Kind::POINTER_MOVE:
            if (!_dragging) return false;
            follow(event.position.x);
            return true;
        case GuiEvent::Kind::POINTER_UP:
            if (!_dragging) return false;
            _dragging = false;
            return true;
        case GuiEvent::Kind::WHEEL:
            return false;
        case GuiEvent::Kind::KEY: {
            GuiSystem* g = gui();
            if (!g || !event.raw || !_editable) return false;
            // Without a step, a key press moves a twentieth of the range: 5 for a range of 0 to
            // 100.
            const double s = step() > 0.0 ? step() : (max_value() - min_value()) / 20.0;
            if (g->event_is_action_pressed(*event.raw, "ui_left", true)) {
                set_value(value() - s);
                return true;
            }
            if (g->event_is_action_pressed(*event.raw, "ui_right", true)) {
                set_value(value() + s);
                return true;
            }
            return false;
        }
    }
    return false;
}

void HSlider::draw(Canvas& canvas) {
    const double cy = std::floor(size().y * 0.5);
    const Rect2 track{GRABBER_R * 0.5, cy - 3.0, std::max(0.0, size().x - GRABBER_R), 6.0};
    if (const auto box = get_theme_stylebox("slider")) box->draw(canvas, track);
    // The inverse of follow(): at width 118, ratio 0.5 puts the centre back at 59.
    const double gx = GRABBER_R + (size().x - 2.0 * GRABBER_R) * ratio();
    if (const auto area = get_theme_stylebox("grabber_area"))
        area->draw(canvas, Rect2{track.position, {std::max(0.0, gx - track.position.x), track.size.y}});
    canvas.draw_circle({gx, cy}, GRABBER_R, get_theme_color("grabber_color"), 20);
    if (has_focus())
        if (const auto f = get_theme_stylebox("focus")) f->draw(canvas, Rect2{{}, size()});
}

}  // namespace zorps
