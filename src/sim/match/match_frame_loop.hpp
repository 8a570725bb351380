#pragma once

#include <algorithm>
#include <optional>

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class Node2D;
class ZorpActor;
struct InputEvent;
struct PlayerIntent;

// The controller's frame step and the camera direction it keeps, and the rules it runs on the
// physics tick (who may move in the retreat and the settle, rising water, the camera holds that
// keep a settle open, the elimination card).
class MatchFrameLoop {
public:
    explicit MatchFrameLoop(MatchController& mc) : _mc(mc) {}

    // The drawn frame: local input, the camera, the HUD. Decides nothing of the match.
    void process(double dt);
    void physics_step(double dt);
    void _focus_camera_on_active_zorp();
    void _request_camera_recenter(bool snap = true);
    void _on_cancel_mark_pressed();
    // Locks the mark the next homing shell steers to (a player's confirmed mark or the computer
    // opponent's pick) and hands the active creature its controls back.
    void arm_homing_target(Vec2 world_pos);
    bool should_hold_settle();

    void clear_homing_targeting();
    // What the camera looks at this frame.
    void _update_camera_follow();
    ZorpActor* _best_flying_zorp() const;
    Node2D* _best_walker_to_follow() const;
    // The camera goes back to the creature once its player walks or jumps.
    void _maybe_lock_camera_from_zorp_input(const PlayerIntent& in);
    // Whether the camera keeps to the active creature (off for a pan, a girder or a look around).
    void lock_camera_follow(bool locked) { _cam_follow_locked = locked; }
    // A new turn: the camera keeps to its creature, no action or death shot is held, nothing
    // else is followed and no drag runs.
    void reset_for_turn();
    // The camera stays on the action (on `focus` when given) for at least `seconds`.
    void hold_action_camera(Node* focus, double seconds);
    // The same on the point `at`; the camera keeps to the active creature afterwards.
    void hold_action_camera_at(Node* focus, Vec2 at, double seconds);
    // A creature died: the camera shows where, the shell it followed no longer.
    void hold_death_camera(ZorpActor& zorp);
    // A mark or a pan takes the camera: it follows nobody and no drag runs on.
    void let_camera_go();
    // The middle or right button drags the camera (the right one outside a mark); true when
    // the event was spent on it.
    bool handle_camera_drag(const InputEvent& event);
    // What the other parts ask of the camera's direction: a shot to follow (null: none), the
    // follow held on the creature, and the action the camera dwells on after a hit, for
    // `seconds` (set) or at least that long (extend).
    void follow_shot(Node* shot) { _follow_projectile = NodeRef<Node>(shot); }
    void lock_follow() { _cam_follow_locked = true; }
    void set_action_point(Vec2 at) { _action_cam_pos = at; }
    void set_action_focus(Node* focus) { _action_focus = NodeRef<Node>(focus); }
    void set_action_time(double seconds) { _action_cam_left = seconds; }
    void extend_action_time(double seconds) { _action_cam_left = std::max(_action_cam_left, seconds); }
    void show_remote_shot(std::optional<Vec2> at) { _remote_shot = at; }

    // The part's state, read by the hub, the other parts and the tests.
    bool cam_drag_active() const { return _cam_drag_active; }
    const NodeRef<Node>& follow_projectile() const { return _follow_projectile; }
    double death_cam_left() const { return _death_cam_left; }
    double action_cam_left() const { return _action_cam_left; }
    const NodeRef<Node>& action_focus() const { return _action_focus; }
    Vec2 action_cam_pos() const { return _action_cam_pos; }

private:
    friend struct testing::MatchProbe;
    bool _cam_follow_locked = true;
    bool _cam_drag_active = false;
    Vec2 _cam_drag_last;
    NodeRef<Node> _follow_projectile;
    double _death_cam_left = 0.0;
    double _action_cam_left = 0.0;
    NodeRef<ZorpActor> _death_focus;
    NodeRef<Node> _action_focus;
    Vec2 _action_cam_pos;
    // A client's drawing of the server's shell in flight.
    std::optional<Vec2> _remote_shot;
    double _hud_acc = 0.0;
    MatchController& _mc;
};

}  // namespace zorps
