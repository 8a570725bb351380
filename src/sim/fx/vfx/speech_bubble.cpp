/*
 * Draws a text on a rounded panel and drifts the node upward by 8 units a second. The panel is
 * sized from the measured text on each draw, so the two stay matched.
 */
#include "sim/fx/vfx/speech_bubble.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/text_renderer.hpp"

namespace zorps::vfx {

namespace {

std::vector<Vec2> rounded_rect(Rect2 r, double radius) {
    std::vector<Vec2> pts;
    // At most half of either side, or neighbouring corners would overlap: a 40 by 10 panel gets
    // radius 5 instead of 8.
    radius = std::min({radius, r.size.x * 0.5, r.size.y * 0.5});
    const Vec2 corners[4] = {{r.end().x - radius, r.position.y + radius},
                             {r.end().x - radius, r.end().y - radius},
                             {r.position.x + radius, r.end().y - radius},
                             {r.position.x + radius, r.position.y + radius}};
    // Each corner adds a quarter turn of five points, starting at the top right, so the 20 points
    // run in order around the outline.
    for (int k = 0; k < 4; ++k) {
        const double start = -std::numbers::pi / 2.0 + k * std::numbers::pi / 2.0;
        for (int s = 0; s <= 4; ++s) {
            const double a = start + (std::numbers::pi / 2.0) * s / 4.0;
            pts.push_back(corners[k] + Vec2{det_math::det_cos(a), det_math::det_sin(a)} * radius);
        }
    }
    return pts;
}

}  // namespace

SpeechBubble::SpeechBubble(std::string text) : EffectNode("SpeechBubble", 2.85, 60), _text(std::move(text)) {}

void SpeechBubble::step(double dt) { set_position(position() + Vec2{0.0, -8.0 * dt}); }

void SpeechBubble::draw(Canvas& c) {
    const Vec2 text_size = TextRenderer::shared().measure(_text, 14);
    const Vec2 corner{-40.0, -24.0};
    // The added 16 by 8 is twice the text offset below, which leaves equal margins on opposite
    // sides.
    const Rect2 panel{corner, text_size + Vec2{16.0, 8.0}};
    c.draw_polygon(rounded_rect(panel, 8.0), {1.0, 1.0, 0.92, 0.95});
    TextStyle style;
    style.size = 14;
    style.color = {0.1, 0.1, 0.1, 1.0};
    c.draw_text(corner + Vec2{8.0, 4.0}, _text, style);
}

}  // namespace zorps::vfx
