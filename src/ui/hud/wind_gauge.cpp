/*
 * Turns a signed wind force into a small plate of pips, arrow and text. set_wind works out all the
 * display values once and stores them; draw only reads them, so a change shows after the redraw it
 * queues.
 */
#include "ui/hud/wind_gauge.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/canvas.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

namespace {

constexpr int TEXT_SIZE = 16;
constexpr double PIP_W = 10.0;
constexpr double PIP_H = 8.0;
constexpr double PIP_STEP = 14.0;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

WindGauge::WindGauge() : Control("WindGauge") {
    set_mouse_filter(MouseFilter::IGNORE);
    set_custom_minimum_size(SIZE);
}

// The sign picks the arrow and the strength gives the percentage. A calm wind gets the dash but
// keeps its number: -0.05 reads 5%.
std::string WindGauge::wind_text(double wind_force) {
    const double strength = std::fabs(wind_force);
    const char* dir = strength < CALM_BELOW ? "\u2014" : (wind_force >= 0.0 ? "\u2192" : "\u2190");
    char buf[48];
    std::snprintf(buf, sizeof buf, "WIND %s %.0f%%", dir, strength * 100.0);
    return buf;
}

int WindGauge::pips_for(double wind_force) {
    const double strength = std::fabs(wind_force);
    if (strength < CALM_BELOW) return 0;
    // Rounds up, so a wind just past calm lights one pip: 0.45 * 5 = 2.25 lights three. Strengths
    // above 1 stay at five.
    return std::clamp(static_cast<int>(std::ceil(strength * PIPS)), 1, PIPS);
}

void WindGauge::set_wind(double wind_force) {
    // NaN or infinity is shown as calm, before it can reach the arithmetic or the cast to int.
    if (!std::isfinite(wind_force)) wind_force = 0.0;
    const double strength = std::fabs(wind_force);
    const bool calm = strength < CALM_BELOW;
    const double s = std::clamp(strength, 0.0, 1.0);
    _scale = {lerp(0.75, 1.35, s), lerp(0.75, 1.2, s)};
    _mirrored = wind_force < 0.0;
    // Opacity grows with the wind and is full from 0.45 on; 0.2 gives 0.75.
    _alpha = calm ? 0.35 : std::clamp(0.55 + strength, 0.55, 1.0);
    _color = calm ? CALM_ARROW : WINDY_ARROW;
    _text = wind_text(wind_force);
    _lit = pips_for(wind_force);
    queue_redraw();
}

void WindGauge::draw(Canvas& canvas) {
    const Rect2 r{{}, size()};
    StyleBoxFlat::make({0.03, 0.07, 0.05, 0.82}, {0.35, 0.75, 0.45, 0.6}, 2.0, 8.0)->draw(canvas, r);

    // The pips run along the top, the arrow in the middle, the text at the bottom.
    const double pips_w = PIP_STEP * (PIPS - 1) + PIP_W;
    // Five pips span 14 * 4 + 10 = 66, so on a plate 148 wide they start at 41.
    const double px = std::floor((r.size.x - pips_w) * 0.5);
    for (int i = 0; i < PIPS; ++i)
        canvas.draw_rect(Rect2{px + i * PIP_STEP, 5.0, PIP_W, PIP_H}, i < _lit ? PIP_LIT : PIP_DIM);

    const Vec2 c{r.size.x * 0.5, 22.0};
    const double hw = 22.0 * _scale.x, hh = 5.0 * _scale.y, head = 9.0 * _scale.y;
    // Mirroring flips x around the centre, so one list of points serves both directions.
    const double m = _mirrored ? -1.0 : 1.0;
    auto p = [&](double x, double y) { return Vec2{c.x + m * x, c.y + y}; };
    const std::vector<Vec2> arrow{p(-hw, -hh), p(hw * 0.35, -hh), p(hw * 0.35, -head), p(hw, 0.0),
                                  p(hw * 0.35, head),  p(hw * 0.35, hh), p(-hw, hh)};
    canvas.draw_polygon(arrow, _color.with_alpha(_alpha));

    // Empty until the first set_wind; the plate, pips and arrow are drawn even so.
    if (_text.empty()) return;
    TextStyle style;
    style.size = TEXT_SIZE;
    style.color = {0.92, 1.0, 0.92, 1.0};
    style.shadow = true;
    style.shadow_color = {0.0, 0.0, 0.0, 0.7};
    const Vec2 t = TextLayout::measure(_text, TEXT_SIZE);
    canvas.draw_text({std::floor((r.size.x - t.x) * 0.5), r.size.y - t.y - 2.0}, _text, style);
}

}  // namespace zorps
