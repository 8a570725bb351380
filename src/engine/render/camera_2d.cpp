/*
 * Turns the camera's global position into a view transform. The position is clamped to the limits,
 * optionally trailed by the per-frame smoothing step, then combined with offset and zoom. Outside
 * a tree the design size stands in for the viewport, so the calculations still work.
 */
#include "engine/render/camera_2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

void Camera2D::set_limits(int left, int top, int right, int bottom) {
    _limit_left = left;
    _limit_top = top;
    _limit_right = right;
    _limit_bottom = bottom;
}

void Camera2D::set_smoothing_enabled(bool on) {
    if (on && !_smoothing) {
        // Resume trailing from what is on screen now, not from a stale point.
        _smoothed = clamped_target();
        _smoothed_valid = true;
    }
    _smoothing = on;
}

void Camera2D::reset_smoothing() {
    _smoothed = clamped_target();
    _smoothed_valid = true;
}

void Camera2D::make_current() {
    if (SceneTree* t = tree()) Viewport::of(*t).set_current_camera(this);
}

bool Camera2D::is_current() const {
    if (SceneTree* t = tree()) return Viewport::of(*t).current_camera() == this;
    return false;
}

Vec2 Camera2D::viewport_size() const {
    if (SceneTree* t = tree()) return Viewport::of(*t).size();
    return {Viewport::DESIGN_WIDTH, Viewport::DESIGN_HEIGHT};
}

Vec2 Camera2D::pointer_position() const {
    if (SceneTree* t = tree()) return Viewport::of(*t).pointer_position();
    return {};
}

Vec2 Camera2D::clamp_center(Vec2 c) const {
    const double z = std::max(_zoom, 0.01);
    // Half the view in world units: a 1280-wide viewport at zoom 2 gives 320, so limits 0 to 1000
    // hold the centre between 320 and 680.
    const Vec2 half = viewport_size() / (2.0 * z);
    auto axis = [](double v, double lo, double hi, double h) {
        // Limits narrower than the view centre it: 0 to 500 with half 320 gives 250. This also
        // keeps the clamp below from getting a low bound above its high one.
        if (hi - lo <= 2.0 * h) return (lo + hi) * 0.5;
        return std::clamp(v, lo + h, hi - h);
    };
    return {axis(c.x, _limit_left, _limit_right, half.x), axis(c.y, _limit_top, _limit_bottom, half.y)};
}

Vec2 Camera2D::clamped_target() const { return clamp_center(global_position()); }

Vec2 Camera2D::screen_center() const {
    // Clamped again because limits, zoom or viewport size may have changed since the last
    // smoothing step.
    if (_smoothing && _smoothed_valid) return clamp_center(_smoothed);
    return clamped_target();
}

void Camera2D::update_smoothing(double dt) {
    const Vec2 target = clamped_target();
    if (!_smoothing || !_smoothed_valid) {
        _smoothed = target;
        _smoothed_valid = true;
        return;
    }
    // Exponential decay makes the trailing independent of frame rate: speed 5 and dt 0.1 cover
    // about 39% of the distance, and two steps of 0.05 cover the same.
    const double f = 1.0 - std::exp(-_smoothing_speed * std::max(dt, 0.0));
    _smoothed = clamp_center(_smoothed.lerp(target, f));
}

Transform2D Camera2D::view_transform() const {
    const double z = std::max(_zoom, 0.01);
    const Vec2 c = screen_center() + _offset;
    const Vec2 half = viewport_size() * 0.5;
    // Places c at the middle of the viewport, since c * z + half - c * z is half. The offset joins
    // after clamping, so the limits do not hold it back.
    return Transform2D{{z, 0.0}, {0.0, z}, half - c * z};
}

Vec2 Camera2D::screen_to_world(Vec2 screen) const { return view_transform().affine_inverse().xform(screen); }

void Camera2D::enter_tree() {
    // Forgets the old trail, so the next update starts at the target instead of gliding from an
    // earlier place.
    _smoothed_valid = false;
    if (SceneTree* t = tree()) {
        Viewport& vp = Viewport::of(*t);
        if (!vp.current_camera()) vp.set_current_camera(this);
    }
}

void Camera2D::exit_tree() {
    if (SceneTree* t = tree()) {
        Viewport& vp = Viewport::of(*t);
        // Clears the viewport's pointer to a camera that is leaving, but leaves another current
        // camera alone.
        if (vp.current_camera() == this) vp.set_current_camera(nullptr);
    }
}

}  // namespace zorps
