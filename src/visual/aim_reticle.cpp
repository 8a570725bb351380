/*
 * Draws the aim mark from plain lines, rings and discs around the node's own origin. A style
 * change asks for one redraw, while the homing style asks for one every visible frame because its
 * glow follows the clock.
 */
#include "visual/aim_reticle.hpp"

#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

// Starts hidden, so nothing shows until its owner calls for it.
AimReticle::AimReticle(std::string name) : Node2D(std::move(name)) {
    set_z_index(50);
    hide();
}

// Change the style through here: writing the public field directly queues no redraw, so the old
// mark could stay on screen.
void AimReticle::set_style(Style new_style) {
    style = new_style;
    queue_redraw();
}

// Swings between 0.10 and 1.00, starts at 0.55 and repeats about every 785 ms (2 pi / 0.008).
double AimReticle::pulse_at_msec(double msec) { return 0.55 + 0.45 * std::sin(0.008 * msec); }

void AimReticle::process(double /*dt*/) {
    if (visible() && style == Style::HOMING) queue_redraw();
}

void AimReticle::draw(Canvas& c) {
    switch (style) {
        case Style::CROSS:
            c.draw_ring({0, 0}, 14, {1, 0.9, 0.2, 0.9}, 24, 2);
            c.draw_line({-18, 0}, {18, 0}, {1, 1, 1, 0.75}, 1.2);
            c.draw_line({0, -18}, {0, 18}, {1, 1, 1, 0.75}, 1.2);
            c.draw_circle({0, 0}, 2.5, {1, 0.85, 0.2, 0.95});
            break;
        case Style::STRIKE: {
            // The three long lines stop 18 short of the aim point, just inside the ring of radius
            // 20, which leaves the centre clear.
            c.draw_line({0, -900}, {0, -18}, {1, 0.85, 0.2, 0.35}, 2);
            c.draw_line({-10, -900}, {-10, -18}, {1, 0.55, 0.1, 0.12}, 1);
            c.draw_line({10, -900}, {10, -18}, {1, 0.55, 0.1, 0.12}, 1);
            c.draw_circle({0, 0}, 22, {1, 0.35, 0.1, 0.12});
            c.draw_ring({0, 0}, 20, {1, 0.55, 0.15, 0.95}, 28, 2.5);
            c.draw_ring({0, 0}, 8, {1, 0.95, 0.4, 0.9}, 20, 1.5);
            const Color tick{1, 1, 1, 0.85};
            c.draw_line({-10, 0}, {-26, 0}, tick, 1.5);
            c.draw_line({10, 0}, {26, 0}, tick, 1.5);
            c.draw_line({0, -10}, {0, -26}, tick, 1.5);
            c.draw_line({0, 10}, {0, 26}, tick, 1.5);
            c.draw_circle({0, 0}, 2.8, {1, 0.9, 0.25, 1});
            break;
        }
        case Style::HOMING: {
            // Outside a tree the clock reads 0, which gives a steady pulse of 0.55.
            const double msec = tree() ? static_cast<double>(tree()->now_msec()) : 0.0;
            const double p = pulse_at_msec(msec);
            // Only this disc pulses; its alpha runs from 0.008 to 0.08.
            c.draw_circle({0, 0}, 26, {1, 0.2, 0.35, 0.08 * p});
            c.draw_ring({0, 0}, 22, {1, 0.35, 0.55, 0.95}, 32, 2.4);
            c.draw_ring({0, 0}, 10, {1, 0.85, 0.4, 0.85}, 20, 1.6);
            c.draw_line({-18, -18}, {18, 18}, {1, 0.25, 0.4, 0.95}, 3);
            c.draw_line({18, -18}, {-18, 18}, {1, 0.25, 0.4, 0.95}, 3);
            const Color tick{1, 1, 1, 0.8};
            c.draw_line({-14, 0}, {-30, 0}, tick, 1.4);
            c.draw_line({14, 0}, {30, 0}, tick, 1.4);
            c.draw_line({0, -14}, {0, -30}, tick, 1.4);
            c.draw_line({0, 14}, {0, 30}, tick, 1.4);
            c.draw_circle({0, 0}, 3, {1, 0.9, 0.35, 1});
            break;
        }
    }
}

}  // namespace zorps
