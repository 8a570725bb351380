#pragma once

#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps {

class Viewport;

// A 2D camera: its global position is the point it aims at; the shown centre trails that point
// while smoothing is on and never lets the view leave the limits. Zoom is one uniform factor:
// the view covers (viewport size / zoom) world units.
class Camera2D : public Node2D {
public:
    static constexpr int NO_LIMIT = 10000000;

    using Node2D::Node2D;

    double zoom() const { return _zoom; }
    void set_zoom(double z) { _zoom = z; }
    // Added to the shown centre when drawing; not part of the centre itself.
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }

    int limit_left() const { return _limit_left; }
    int limit_top() const { return _limit_top; }
    int limit_right() const { return _limit_right; }
    int limit_bottom() const { return _limit_bottom; }
    void set_limits(int left, int top, int right, int bottom);

    bool smoothing_enabled() const { return _smoothing; }
    void set_smoothing_enabled(bool on);
    double smoothing_speed() const { return _smoothing_speed; }
    void set_smoothing_speed(double s) { _smoothing_speed = s; }
    // Puts the shown centre on the aimed point at once.
    void reset_smoothing();

    void make_current();
    bool is_current() const;

    // The centre of the shown view in world units (without the offset).
    Vec2 screen_center() const;
    // The aimed point clamped so the view stays inside the limits.
    Vec2 clamped_target() const;
    // Viewport size in canvas pixels (1280 x 720 without a tree).
    Vec2 viewport_size() const;
    Vec2 pointer_position() const;
    Vec2 screen_to_world(Vec2 screen) const;
    // World units to canvas pixels for this camera's current view.
    Transform2D view_transform() const;

    // Advances the smoothing by dt; the viewport calls it once a frame for the current camera,
    // whether or not the camera's own process() runs.
    void update_smoothing(double dt);

    void enter_tree() override;
    void exit_tree() override;

private:
    Vec2 clamp_center(Vec2 c) const;

    double _zoom = 1.0;
    Vec2 _offset;
    int _limit_left = -NO_LIMIT;
    int _limit_top = -NO_LIMIT;
    int _limit_right = NO_LIMIT;
    int _limit_bottom = NO_LIMIT;
    bool _smoothing = false;
    double _smoothing_speed = 5.0;
    Vec2 _smoothed;
    bool _smoothed_valid = false;
};

}  // namespace zorps
