/*
 * Sways, pulses and bobs a control with sine waves of different speeds. `process` does nothing to
 * the control until `capture_base` has run, and then sets each value from the captured base and
 * the elapsed time, so errors do not build up from frame to frame. When the control is gone, the
 * driver queues its own removal.
 */
#include "ui/brand_float_driver.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/box_container.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/grid_container.hpp"

namespace zorps {

BrandFloatDriver::BrandFloatDriver(Control& target, double strength)
    : Node(NAME), _target(&target), _strength(std::clamp(strength, MIN_STRENGTH, MAX_STRENGTH)) {}

void BrandFloatDriver::update_pivot(Control& target) const {
    // Before layout the width may still be near zero, so the minimum size stands in; if that is no
    // wider than 1 px, the old pivot stays.
    Vec2 size = target.size();
    if (size.x < 2.0) size = target.combined_minimum_size();
    if (size.x <= 1.0) return;
    target.set_pivot_offset(size * 0.5);
}

void BrandFloatDriver::capture_base() {
    Control* target = _target.get();
    if (target == nullptr) return;
    _base_position = target->position();
    for (int i = 0; i < 4; ++i) _base_offsets[i] = target->offset(static_cast<Side>(i));
    // A control that is stretched or anchored away from the top left is moved by its offsets,
    // others by position.
    _by_offsets = target->anchor(Side::LEFT) != target->anchor(Side::RIGHT) ||
                  target->anchor(Side::TOP) != target->anchor(Side::BOTTOM) || target->anchor(Side::LEFT) > 0.0 ||
                  target->anchor(Side::TOP) > 0.0;
    update_pivot(*target);
    _captured = true;
}

void BrandFloatDriver::process(double dt) {
    Control* target = _target.get();
    if (target == nullptr) {
        queue_free();
        return;
    }
    if (!_captured) return;
    _t += dt;
    const double s = _strength;
    // At strength 1 the bob is 5.5 px either way, with a period of about 4 s.
    const double bob = 5.5 * s * std::sin(1.55 * _t);
    const double drift = 2.0 * s * std::sin(0.7 * _t);
    // At strength 1 the scale stays between 0.988 and 1.03.
    const double zoom = 1.0 + 0.018 * s * std::fabs(std::sin(3.1 * _t)) + 0.012 * s * std::sin(1.05 * _t);
    const double sway = 2.2 * s * std::sin(0.85 * _t) * std::numbers::pi / 180.0;

    update_pivot(*target);
    target->set_scale({zoom, zoom});
    target->set_rotation(sway);
    // Containers place their children themselves: moving one would fight the layout.
    Node* parent = target->parent();
    if (dynamic_cast<BoxContainer*>(parent) || dynamic_cast<GridContainer*>(parent)) return;
    if (_by_offsets) {
        // Opposite sides shift by the same amount, so the size does not change.
        target->set_offsets(_base_offsets[0] + drift, _base_offsets[1] + bob, _base_offsets[2] + drift,
                            _base_offsets[3] + bob);
    } else {
        target->set_position(_base_position + Vec2{drift, bob});
    }
}

}  // namespace zorps
