#pragma once

#include <optional>

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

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

private:
    MatchController& _mc;
};

}  // namespace zorps
