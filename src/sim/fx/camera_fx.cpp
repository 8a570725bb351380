/*
 * Each frame, turns the current follow, pan and zoom requests into a camera position, zoom and
 * shake offset. The public calls mostly record a target, mode or goal; process() then runs in a
 * fixed order: snap countdown, edge scroll, follow with lead, zoom easing, shake, view bounds.
 * Manual movement drops the followed node, since process() would otherwise pull the view straight
 * back to it. configure_limits() supplies the world size; until it runs, _enforce_view_bounds()
 * does nothing and the scout clamps use the default size.
 */
#include "sim/fx/camera_fx.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/character_body_2d.hpp"

namespace zorps {

namespace {

// Clamp that tolerates an empty range (a world narrower than its padding): the middle wins.
double clamp_range(double v, double lo, double hi) {
    // std::clamp is undefined when hi is below lo. A world 100 wide with padding 80 gives the
    // range 80 to 20, so the result is 50.
    if (hi < lo) return (lo + hi) * 0.5;
    return std::clamp(v, lo, hi);
}

// Share of the remaining gap to close in dt. The exponential makes two half steps equal one full
// step, so easing does not depend on the frame rate; rate 4 at 1/60 s closes about 6.4%.
double blend(double dt, double rate) { return 1.0 - det_math::det_exp(-rate * dt); }

// Bodies carry their own velocity; other nodes may publish one as metadata, and a node with
// neither counts as still.
Vec2 velocity_of(const Node2D& node) {
    if (const auto* body = dynamic_cast<const CharacterBody2D*>(&node)) return body->velocity;
    return node.get_meta<Vec2>("velocity", Vec2{});
}

// Shells are flying shots other than the idol and energy balls, which also wait as fuses.
bool is_shell(const Node2D& node) { return node.is_in_group("projectiles") && !node.is_in_group("fuses"); }
bool is_creature(const Node2D& node) { return node.is_in_group("zorps"); }

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool MOBILE = true;
#else
constexpr bool MOBILE = false;
#endif

}  // namespace

CameraFX::CameraFX(std::string name) : Camera2D(std::move(name)) { mobile_build = MOBILE; }

void CameraFX::ready() {
    set_smoothing_enabled(true);
    set_smoothing_speed(6.5);
    set_zoom(DEFAULT_ZOOM);
    make_current();
}

Vec2 CameraFX::_clamp_scout(Vec2 p) const {
    return {clamp_range(p.x, 80.0, _world_size.x - 80.0),
            clamp_range(p.y, SCOUT_MIN_Y, _world_size.y - SCOUT_MAX_Y_PAD)};
}

void CameraFX::_set_playfield_limits() {
    const int w = static_cast<int>(_world_size.x), h = static_cast<int>(_world_size.y);
    set_limits(-1600, -1800, w + 1600, h + 900);
}

void CameraFX::_set_shot_limits() {
    const int w = static_cast<int>(_world_size.x), h = static_cast<int>(_world_size.y);
    set_limits(-2800, -2250, w + 2800, h + 1215);
}

// The size must be stored first, because the limits and the bounds read it, and the flag must be
// set before _enforce_view_bounds(), which returns early without it.
void CameraFX::configure_limits(int width, int height) {
    _world_size = {static_cast<double>(width), static_cast<double>(height)};
    _set_playfield_limits();
    _limits_configured = true;
    _enforce_view_bounds();
}

void CameraFX::follow(Node2D* node, double zoom_amount, FollowMode mode, bool snap) {
    // Compared before the fields are overwritten. Repeating the same follow call then keeps the
    // horizontal anchor and, without a snap, the smoothing speed.
    const bool changed = mode != follow_mode || node != follow_target.get();
    follow_target = NodeRef<Node2D>(node);
    follow_mode = mode;
    _apply_zoom_request(zoom_amount);
    _edge_panning = false;
    _lead = {};
    if (_limits_configured) {
        if (mode == FollowMode::SHOT) _set_shot_limits();
        else _set_playfield_limits();
    }
    // Anchoring at the camera's present height keeps the view from jumping vertically when
    // horizontal following starts.
    if (mode == FollowMode::HORIZONTAL && changed) _horizontal_anchor_y = position().y;
    // Smoothing stays off while process() counts down three frames, then comes back on there.
    // _follow_point() relies on the mode and anchor set above.
    if (snap && node) {
        set_smoothing_enabled(false);
        set_position(_follow_point(node->global_position()));
        _snap_frames = 3;
        set_smoothing_speed(9.0);
    } else if (changed) {
        set_smoothing_speed(7.5);
    }
}

void CameraFX::look_at_world(Vec2 point, double zoom_amount, bool snap) {
    follow_target = nullptr;
    follow_mode = FollowMode::FULL;
    if (_limits_configured) _set_playfield_limits();
    _apply_zoom_request(zoom_amount);
    _edge_panning = false;
    set_position(_clamp_scout(point));
    if (snap) {
        set_smoothing_enabled(false);
        _snap_frames = 3;
    }
}

void CameraFX::release_follow() {
    follow_target = nullptr;
    _lead = {};
    if (_limits_configured) _set_playfield_limits();
}

// Moves the view by hand: drops the target, cancels a running snap and returns to FULL mode before
// the bounds are applied, as their padding depends on the mode. The anchor is read last so that it
// holds the bounded height.
void CameraFX::pan_by(Vec2 delta_world) {
    follow_target = nullptr;
    follow_mode = FollowMode::FULL;
    if (_limits_configured) _set_playfield_limits();
    _edge_panning = true;
    _snap_frames = 0;
    set_smoothing_enabled(true);
    set_position(_clamp_scout(position() + delta_world));
    _enforce_view_bounds();
    _horizontal_anchor_y = position().y;
}

// Pans by the least distance that brings the point inside the margin, and leaves following
// untouched if it is already there. With a view 1280 wide at zoom 1, the camera at x 0 and margin
// 90, the right edge is 550, so a point at 600 pans by 50.
void CameraFX::keep_point_on_screen(Vec2 point, double margin) {
    const Vec2 half = viewport_size() / 2.0 / std::max(zoom(), 0.01);
    const Vec2 lo = position() - half + Vec2{margin, margin};
    const Vec2 hi = position() + half - Vec2{margin, margin};
    auto nudge = [](double v, double a, double b) {
        if (v < a) return v - a;
        if (v > b) return v - b;
        return 0.0;
    };
    const Vec2 d{nudge(point.x, lo.x, hi.x), nudge(point.y, lo.y, hi.y)};
    if (d.x != 0.0 || d.y != 0.0) pan_by(d);
}

// Shakes do not add up: a request for 4 while 9 is left keeps 9.
void CameraFX::shake(double amount) { _shake_amount = std::max(_shake_amount, amount); }

// process() aims at the punch zoom only while the timer is above the hold, the first half of the
// duration, then eases back to _target_zoom. A 0.12 s punch turns back at 0.06 s.
void CameraFX::punch_zoom(double amount, double duration) {
    _punch_zoom = amount;
    _punch_timer = duration;
    _punch_hold = duration / 2.0;
}

// A locked player zoom wins over the request. Otherwise the request also becomes user_zoom, so
// later zoom steps start from it.
void CameraFX::_apply_zoom_request(double amount) {
    if (user_zoom_locked) {
        _target_zoom = user_zoom;
        return;
    }
    user_zoom = amount;
    _target_zoom = amount;
}

// Steps multiply, so each feels alike at any zoom: two steps from 1.06 give about 1.38. A
// near-zero step returns early and so does not lock the zoom.
void CameraFX::adjust_user_zoom(double steps) {
    if (std::abs(steps) < 1e-6) return;
    const double before = user_zoom;
    user_zoom = std::clamp(user_zoom * det_math::det_pow(1.14, steps), ZOOM_MIN, ZOOM_MAX);
    user_zoom_locked = true;
    _target_zoom = user_zoom;
    _nudge_for_zoom_change(before, user_zoom);
}

void CameraFX::set_user_zoom(double amount) {
    const double before = user_zoom;
    user_zoom = std::clamp(amount, ZOOM_MIN, ZOOM_MAX);
    user_zoom_locked = true;
    _target_zoom = user_zoom;
    _nudge_for_zoom_change(before, user_zoom);
}

void CameraFX::clear_user_zoom(double default_amount) {
    user_zoom = std::clamp(default_amount, ZOOM_MIN, ZOOM_MAX);
    user_zoom_locked = false;
    _target_zoom = user_zoom;
}

// Zooming out also raises the camera, by 160 units per unit of zoom: 1.06 to 0.86 lifts it 32.
// Zooming in leaves the position alone.
void CameraFX::_nudge_for_zoom_change(double before, double after) {
    if (!(after < before - 0.001)) return;
    Vec2 p = position();
    p.y = clamp_range(p.y - (before - after) * 160.0, SCOUT_MIN_Y, _world_size.y - SCOUT_MAX_Y_PAD);
    set_position(p);
}

// Grows from 0 at zoom 1 to -150 at ZOOM_MIN, since 0.62 is 1 - 0.38; zoom 0.69 gives -75.
double CameraFX::_zoom_out_y_bias() const {
    const double z = user_zoom_locked ? user_zoom : zoom();
    if (z >= 1.0) return 0.0;
    return -150.0 * std::clamp((1.0 - z) / 0.62, 0.0, 1.0);
}

Vec2 CameraFX::_follow_point(Vec2 p) {
    const Vec2 look = p + Vec2{0.0, _zoom_out_y_bias()};
    const double w = _world_size.x, h = _world_size.y;
    switch (follow_mode) {
        case FollowMode::SHOT:
            return {clamp_range(look.x, -1400.0, w + 1400.0), clamp_range(look.y, -1600.0, h + 500.0)};
        case FollowMode::FULL:
            return _clamp_scout(look);
        case FollowMode::HORIZONTAL: {
            double y = _horizontal_anchor_y;
            // Not a pure query: a target below the anchor is followed at once while the anchor
            // sinks 35% of the gap per call. Anchor 360 with the target at 460 returns 460 and
            // leaves 395; a target above the anchor does not lift the view.
            if (look.y > _horizontal_anchor_y) {
                y = look.y;
                _horizontal_anchor_y += (look.y - _horizontal_anchor_y) * 0.35;
            }
            return _clamp_scout({look.x, y});
        }
    }
    return look;
}

// Eases the lead toward a goal that stays zero for slow or other targets, so it fades out
// smoothly. A shell at 1000 across asks for 180 and is held to 160; a creature at 300 gets 36.
void CameraFX::_update_lead(double dt) {
    Vec2 goal;
    if (const Node2D* t = follow_target.get()) {
        const Vec2 v = velocity_of(*t);
        if (follow_mode == FollowMode::SHOT && is_shell(*t)) {
            goal = {std::clamp(v.x * 0.18, -160.0, 160.0), std::clamp(v.y * 0.18, -90.0, 140.0)};
        }
        if (is_creature(*t) && v.length() > 220.0) goal = v * 0.12;
    }
    _lead += (goal - _lead) * blend(dt, 8.0);
}

bool CameraFX::_apply_edge_scroll(double dt) {
    if (pointer_over_blocking_control && pointer_over_blocking_control()) return false;
    const Vec2 p = pointer_position();
    const Vec2 s = viewport_size();
    // A pointer slightly outside the window still scrolls; farther out it is taken as having left.
    if (p.x < -8.0 || p.y < -8.0 || p.x > s.x + 8.0 || p.y > s.y + 8.0) return false;
    const double band = edge_margin * (mobile_build ? 2.2 : 1.0);
    Vec2 dir;
    if (p.x <= band) dir.x = -1.0;
    else if (p.x >= s.x - band) dir.x = 1.0;
    if (p.y <= band) dir.y = -1.0;
    else if (p.y >= s.y - band) dir.y = 1.0;
    if (dir.x == 0.0 && dir.y == 0.0) {
        _edge_panning = false;
        return false;
    }
    _edge_panning = true;
    // One speed across the whole band: the screen speed is the same at any zoom.
    pan_by(dir.normalized() * (edge_speed * dt / std::max(zoom(), 0.01)));
    return true;
}

// Half the visible world size shrinks the allowed range. A view 1280 wide at zoom 0.38 has
// half-width about 1684, so a 3600 world allows x from 84 to 3516. If the view exceeds the padded
// world, a fixed resting point replaces the clamp.
void CameraFX::_enforce_view_bounds() {
    if (!_limits_configured) return;
    const Vec2 half = viewport_size() / 2.0 / std::max(zoom(), 0.01);
    const bool shot = follow_mode == FollowMode::SHOT;
    const double pad_x = CONTENT_PAD_X * (shot ? 1.75 : 1.0);
    const double pad_top = CONTENT_PAD_TOP * (shot ? 1.25 : 1.0);
    const double pad_bot = CONTENT_PAD_BOT * (shot ? 1.35 : 1.0);
    const double w = _world_size.x, h = _world_size.y;
    Vec2 p = position();
    const double x_lo = -pad_x + half.x, x_hi = w + pad_x - half.x;
    p.x = x_lo > x_hi ? w / 2.0 : std::clamp(p.x, x_lo, x_hi);
    const double y_lo = -pad_top + half.y, y_hi = h + pad_bot - half.y;
    p.y = y_lo > y_hi ? 0.42 * h : std::clamp(p.y, y_lo, y_hi);
    set_position(p);
}

void CameraFX::process(double dt) {
    Node2D* target = follow_target.get();
    if (_snap_frames > 0) {
        --_snap_frames;
        if (target) set_position(_follow_point(target->global_position()));
        if (_snap_frames == 0) {
            set_smoothing_enabled(true);
            set_smoothing_speed(6.5);
        }
    }
    bool scrolled = false;
    if (edge_scroll_enabled && _snap_frames == 0) scrolled = _apply_edge_scroll(dt);
    target = follow_target.get();  // edge scrolling drops the target
    if (!scrolled && target) {
        _update_lead(dt);
        set_position(_follow_point(target->global_position() + _lead));
    }

    double goal = _target_zoom;
    if (_punch_timer > 0.0) {
        _punch_timer = std::max(0.0, _punch_timer - dt);
        if (_punch_timer > _punch_hold) goal = _punch_zoom;
    }
    set_zoom(zoom() + (goal - zoom()) * blend(dt, 4.0));

    // Shake goes into the offset, not the position, so it never accumulates in the camera's path.
    // It decays by 28 per second, so 10 lasts about 0.36 s; the leftover offset then eases to
    // zero.
    if (_shake_amount > 0.0) {
        RandomSource& rng = cosmetic_random();
        const double a = _shake_amount;
        const double ox = rng.randf_range(-a, a);
        const double oy = rng.randf_range(-a, a);
        set_offset({ox, oy});
        _shake_amount = std::max(0.0, _shake_amount - 28.0 * dt);
    } else {
        set_offset(offset() * (1.0 - blend(dt, 10.0)));
    }
    // Runs last because the visible area depends on the zoom just set.
    _enforce_view_bounds();
}

}  // namespace zorps
