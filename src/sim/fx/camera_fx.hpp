#pragma once

#include <functional>

#include "engine/render/camera_2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

// The one camera of a match. It follows one match object, rests on a world point or is panned
// by hand; keeps the view inside padded world limits; eases its zoom toward the last request
// unless the player locked a zoom; leads fast targets; adds shake and short zoom punches.
// It holds no game state: nothing of it travels to peers or into saved data.
class CameraFX : public Camera2D {
public:
    enum class FollowMode { FULL = 0, HORIZONTAL = 1, SHOT = 2 };

    static constexpr double ZOOM_MIN = 0.38;
    static constexpr double ZOOM_MAX = 1.9;
    static constexpr double DEFAULT_ZOOM = 1.06;
    static constexpr double SCOUT_MIN_Y = -420.0;
    static constexpr double SCOUT_MAX_Y_PAD = 80.0;
    static constexpr double CONTENT_PAD_X = 1600.0;
    static constexpr double CONTENT_PAD_TOP = 1800.0;
    static constexpr double CONTENT_PAD_BOT = 900.0;

    explicit CameraFX(std::string name = "CameraFX");

    NodeRef<Node2D> follow_target;
    FollowMode follow_mode = FollowMode::FULL;
    bool edge_scroll_enabled = true;
    double edge_margin = 36.0;
    double edge_speed = 520.0;
    double user_zoom = DEFAULT_ZOOM;
    bool user_zoom_locked = false;

    // True when the interface control under the pointer must not let the view edge-scroll
    // (buttons, progress bars, the weapon panel's entries). Set by whoever owns the HUD.
    std::function<bool()> pointer_over_blocking_control;
    // Mobile builds widen the edge band.
    bool mobile_build = false;

    bool edge_panning() const { return _edge_panning; }

    void configure_limits(int width, int height);
    void follow(Node2D* node, double zoom_amount = DEFAULT_ZOOM, FollowMode mode = FollowMode::FULL,
                bool snap = false);
    void look_at_world(Vec2 point, double zoom_amount = DEFAULT_ZOOM, bool snap = false);
    void release_follow();
    void pan_by(Vec2 delta_world);
    void keep_point_on_screen(Vec2 point, double margin = 90.0);
    void shake(double amount = 10.0);
    void punch_zoom(double amount = 1.12, double duration = 0.12);
    void set_zoom_target(double amount) { _apply_zoom_request(amount); }
    void adjust_user_zoom(double steps);
    void set_user_zoom(double amount);
    void clear_user_zoom(double default_amount = DEFAULT_ZOOM);

    void ready() override;
    void process(double dt) override;

    // Read-outs for the HUD and tests.
    double target_zoom() const { return _target_zoom; }
    double shake_amount() const { return _shake_amount; }
    Vec2 lead() const { return _lead; }
    int snap_frames() const { return _snap_frames; }
    bool limits_configured() const { return _limits_configured; }
    Vec2 world_size() const { return _world_size; }

    Vec2 _follow_point(Vec2 p);
    void _update_lead(double dt);
    double _zoom_out_y_bias() const;
    bool _apply_edge_scroll(double dt);
    void _enforce_view_bounds();
    void _apply_zoom_request(double amount);
    void _nudge_for_zoom_change(double before, double after);

private:
    void _set_playfield_limits();
    void _set_shot_limits();
    Vec2 _clamp_scout(Vec2 p) const;

    bool _edge_panning = false;
    double _shake_amount = 0.0;
    double _target_zoom = DEFAULT_ZOOM;
    double _punch_zoom = DEFAULT_ZOOM;
    double _punch_timer = 0.0;
    double _punch_hold = 0.0;
    bool _limits_configured = false;
    Vec2 _world_size{3600.0, 900.0};
    double _horizontal_anchor_y = 360.0;
    int _snap_frames = 0;
    Vec2 _lead;
};

}  // namespace zorps
