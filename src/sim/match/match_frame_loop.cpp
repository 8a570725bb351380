/*
 * Chooses what the match camera shows on a drawn frame and runs the match rules that belong to the
 * physics tick. The hold, focus and drag methods only store state: timers, a focus, a point and
 * the follow lock. _update_camera_follow, called from process, reads that state and picks one view
 * by a fixed order. physics_step runs the hold timers down, and should_hold_settle reads them, so
 * a camera hold also lengthens a settle.
 */
#include "sim/match/match_frame_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/map_themes.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "sim/world/projectile.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

// _remote_shot is left alone here, so a remote shot still being shown keeps the camera until
// show_remote_shot is given an empty value. _action_cam_pos stays as well and serves as the
// resting point if a settle comes before a new action is noted.
void MatchFrameLoop::reset_for_turn() {
    _action_cam_left = 0.0;
    _death_cam_left = 0.0;
    _action_focus.reset();
    _follow_projectile.reset();
    _death_focus.reset();
    _cam_follow_locked = true;
    _cam_drag_active = false;
}

// A null focus keeps the earlier one and lengthens the time alone. A shorter request does not cut
// a longer hold: with 0.8 s left, asking for 0.5 s leaves 0.8 s.
void MatchFrameLoop::hold_action_camera(Node* focus, double seconds) {
    if (focus != nullptr) _action_focus = focus;
    _action_cam_left = std::max(_action_cam_left, seconds);
}

// The point is what the camera rests on when the focus is not a living creature. While a living
// creature is the focus, the aftermath view follows it and overwrites the point with its position.
void MatchFrameLoop::hold_action_camera_at(Node* focus, Vec2 at, double seconds) {
    hold_action_camera(focus, seconds);
    _action_cam_pos = at;
    _cam_follow_locked = true;
}

// The action hold of 2.2 s outlasts the death view of 2.0 s, so the camera lingers on the spot for
// a moment instead of jumping away. The position is copied now because the creature's node may be
// gone by then.
void MatchFrameLoop::hold_death_camera(ZorpActor& zorp) {
    _death_focus = &zorp;
    _death_cam_left = 2.0;
    _action_cam_pos = zorp.global_position();
    _action_cam_left = std::max(_action_cam_left, 2.2);
    _action_focus = &zorp;
    _follow_projectile.reset();
}

// The timers are untouched, so a running death or action hold takes the camera back on the next
// follow update and sets the lock again.
void MatchFrameLoop::let_camera_go() {
    _cam_follow_locked = false;
    _cam_drag_active = false;
}

bool MatchFrameLoop::handle_camera_drag(const InputEvent& event) {
    CameraFX* cam = _mc._camera.get();
    // A release ends a running drag wherever it lands: after a mark mode took the right button
    // or the frame step turned edge scrolling off, the drag would otherwise run on for ever.
    if (_cam_drag_active && event.type == InputEvent::Type::MouseButton && !event.pressed &&
        (event.button == 2 || event.button == 3)) {
        _cam_drag_active = false;
        return true;
    }
    if (cam == nullptr || !cam->edge_scroll_enabled) return false;
    if (event.type == InputEvent::Type::MouseButton) {
        // Button 2 drags in any mode, but button 3 is refused in a mark mode and stays free for
        // other handlers.
        if (!(event.button == 2 || (event.button == 3 && !_mc._aiming.in_mark_mode()))) return false;
        if (event.pressed) {
            _cam_drag_active = true;
            _cam_drag_last = event.position;
            _cam_follow_locked = false;
            cam->release_follow();
        } else {
            _cam_drag_active = false;
        }
        return true;
    }
    if (event.type == InputEvent::Type::MouseMotion && _cam_drag_active) {
        const Vec2 delta = event.position - _cam_drag_last;
        _cam_drag_last = event.position;
        // The minus sign makes the map move along with the pointer, and dividing by the zoom keeps
        // both at the same pace: 10 to the right at zoom 2 pans by -5. The floor of 0.01 prevents
        // a division by zero.
        cam->pan_by(delta * (-1.0 / std::max(cam->zoom(), 0.01)));
        _cam_follow_locked = false;
        return true;
    }
    return false;
}

void MatchFrameLoop::process(double dt) {
    // While creatures are being placed, neither the camera choice nor the HUD refresh below runs.
    if (_mc._spawning.placing()) {
        _mc._update_placement(dt);
        return;
    }
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    _update_camera_follow();

    _hud_acc += dt;
    // The HUD is refreshed about ten times a second rather than on each frame. The surplus is
    // dropped: with frames of 0.03 s it refreshes on the fourth, at 0.12, and counts from zero
    // again.
    if (_hud_acc >= 0.1) {
        _hud_acc = 0.0;
        _mc._update_hud();
    }

}

void MatchFrameLoop::physics_step(double dt) {
    // Placement stops the whole step, so the camera holds do not run down during it either.
    if (_mc._spawning.placing()) return;
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    MatchAiming& aim = _mc._aiming;
    if (ZorpActor* z = _mc.active_creature()) {
        // Runs on each tick of the retreat, so a mark opened late is closed again on the next one.
        if (tm->state == TurnMachine::State::RETREAT) {
            aim.cancel_strike_targeting();
            clear_homing_targeting();
            aim.cancel_teleport_targeting();
            // The firer lock comes before the steering: a creature held after its shot gets no
            // input back, even if this side's hands control its team.
            if (_mc._firing.firer_locked()) _mc._lock_firer(z);
            else z->enable_input(_mc._steering.hands_controls(z->team_id()));
        } else if (tm->state == TurnMachine::State::SETTLE) {
            z->strip_walk_control();
        }
    }

    // Water rises only in sudden death and only on the controller that decides the match.
    if (tm->sudden_death && _mc._decides_match()) _mc._crate_drops._rise_water(dt);
    // The camera's holds keep a settle open, so they run down with the rules.
    _death_cam_left = std::max(0.0, _death_cam_left - dt);
    _action_cam_left = std::max(0.0, _action_cam_left - dt);
    // Asked again on each tick for as long as the check is pending, since one attempt may not be
    // enough to settle it.
    if (_mc._deaths.pending_elim_check()) _mc._deaths._try_prompt_local_elimination();
}

// In a mark mode the camera belongs to the marking, so walking does not pull it back. Sideways
// speed above 24 counts like a key press, which also covers a creature that is moving without
// input.
void MatchFrameLoop::_maybe_lock_camera_from_zorp_input(const PlayerIntent& in) {
    if (_mc._aiming.in_mark_mode()) return;
    if (in.move_axis != 0.0 || in.jump || in.backflip) {
        _cam_follow_locked = true;
        return;
    }
    if (const ZorpActor* z = _mc.active_creature(); z != nullptr && std::abs(z->velocity.x) > 24.0) _cam_follow_locked = true;
}

// --- the camera choice ---------------------------------------------------------------------------

ZorpActor* MatchFrameLoop::_best_flying_zorp() const {
    ZorpActor* best = nullptr;
    // The starting score is a threshold: a creature must score above 35 to take the camera.
    // Closeness to the water adds 80, so one sinking at speed 30 scores 110 and beats one flying
    // at 100. On a tie the first in the list stays.
    double best_score = 35.0;
    for (ZorpActor* z : _mc._living_zorps()) {
        if (!z->is_physically_busy()) continue;
        double score = z->velocity.length();
        if (z->global_position().y > z->water_line_y() - 24.0) score += 80.0;
        if (score > best_score) {
            best_score = score;
            best = z;
        }
    }
    return best;
}

// Takes the first usable member of the group, with no ranking between several walkers. Those
// queued for deletion are passed over, so the camera does not latch on to a node about to vanish.
Node2D* MatchFrameLoop::_best_walker_to_follow() const {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return nullptr;
    for (Node* n : st->nodes_in_group("walkers"))
        if (auto* w = dynamic_cast<Node2D*>(n); w != nullptr && !w->is_queued_for_deletion()) return w;
    return nullptr;
}

// The first case that applies wins and returns: dying creature, shell, remote shot, walker, flying
// creature, aftermath, strike marking, then the active creature. Moving a case changes what the
// player sees when two happen at once. The cases down to the aftermath also set the follow lock,
// so the camera comes back to the creature afterwards.
void MatchFrameLoop::_update_camera_follow() {
    CameraFX* cam = _mc._camera.get();
    TurnMachine* tm = _mc._turn_machine.get();
    // Where nobody watches, choosing what the camera shows is wasted work.
    if (cam == nullptr || tm == nullptr || match_util::shown_nowhere(_mc)) return;
    const MatchAiming& aim = _mc._aiming;
    Projectile* shell = _mc._best_projectile_to_follow();
    ZorpActor* flying = _best_flying_zorp();
    const bool ai_turn = _mc._is_ai_turn_active();
    const TurnMachine::State state = tm->state;
    const bool settle = state == TurnMachine::State::SETTLE;
    const bool aftermath = _action_cam_left > 0.0 || settle;
    const bool playing = state == TurnMachine::State::ACTIVE || state == TurnMachine::State::RETREAT;
    const bool marking = aim.strike_targeting() || aim.homing_marking();
    // The player may look around only when nothing needs showing, and then either while marking or
    // while a human controls the active creature in an active or retreat state.
    const bool scouting = !ai_turn && shell == nullptr && flying == nullptr && !aftermath && _death_cam_left <= 0.0 &&
                          (marking || playing) && (marking || _mc._human_controls_active_zorp());
    // This flag gates more than edge scrolling: handle_camera_drag starts no drag while it is off.
    cam->edge_scroll_enabled = scouting && !settle;
    if (scouting && cam->edge_panning() && !settle) _cam_follow_locked = false;

    // If the dying creature's reference gives null while time is left, the choice simply moves on
    // to the cases below.
    if (ZorpActor* dying = _death_focus.get(); _death_cam_left > 0.0 && dying != nullptr) {
        _follow_projectile.reset();
        _cam_follow_locked = true;
        cam->follow(dying, 1.45, CameraFX::FollowMode::FULL);
        return;
    }
    if (shell != nullptr) {
        _follow_projectile = NodeRef<Node>(shell);
        _cam_follow_locked = true;
        cam->follow(shell, 0.98, CameraFX::FollowMode::SHOT);
        return;
    }
    _follow_projectile.reset();
    // A remote shot has a position but no node here, so the camera looks at a point. Dropping the
    // old focus lets the aftermath rest where the shot was last seen instead of returning to an
    // earlier creature.
    if (_remote_shot) {
        _action_focus.reset();
        _action_cam_pos = *_remote_shot;
        _cam_follow_locked = true;
        cam->look_at_world(*_remote_shot, 0.98);
        return;
    }
    if (Node2D* walker = _best_walker_to_follow()) {
        _cam_follow_locked = true;
        // Noted on each frame, so the place is still known once the walker is gone.
        _action_cam_pos = walker->global_position();
        cam->follow(walker, 1.05, CameraFX::FollowMode::FULL);
        return;
    }
    if (flying != nullptr) {
        _action_focus = NodeRef<Node>(flying);
        _action_cam_pos = flying->global_position();
        _cam_follow_locked = true;
        cam->follow(flying, 1.18, CameraFX::FollowMode::FULL);
        return;
    }
    if (aftermath) {
        _cam_follow_locked = true;
        auto* focus = dynamic_cast<ZorpActor*>(_action_focus.get());
        // A living focus is followed while the hold runs or while it still moves. Its position is
        // stored along the way, so when it comes to rest in a settle the view stays there.
        if (focus != nullptr && focus->is_alive() && (focus->is_physically_busy() || _action_cam_left > 0.0)) {
            _action_cam_pos = focus->global_position();
            cam->follow(focus, 1.14, CameraFX::FollowMode::FULL);
        } else {
            cam->look_at_world(_action_cam_pos, 1.05);
        }
        return;
    }
    if (aim.strike_targeting()) {
        cam->release_follow();
        // A zoom the player has locked is respected; otherwise the view widens for picking a
        // target.
        if (!cam->user_zoom_locked) cam->set_zoom_target(0.72);
        return;
    }
    if (ZorpActor* z = _mc.active_creature(); z != nullptr && playing) {
        // On a computer's turn the follow lock is ignored. On a human's turn an unlocked camera
        // stays where the pan left it.
        if (ai_turn || _cam_follow_locked) {
            cam->follow(z, ai_turn ? 1.12 : 1.06, CameraFX::FollowMode::FULL);
        } else {
            cam->release_follow();
        }
    }
}

// --- homing ----------------------------------------------------------------------------------------

void MatchFrameLoop::arm_homing_target(Vec2 world_pos) {
    MatchAiming& aim = _mc._aiming;
    aim.arm_homing(world_pos);
    aim.show_aim_reticle(true, false, true);
    if (MatchView* hud = _mc.view()) hud->set_strike_targeting(false);
    // Input is handed back only in the active state; in the retreat physics_step decides it on
    // each tick. The computer's turn is included because its creature must be able to act on the
    // mark as well.
    if (ZorpActor* z = _mc.active_creature();
        z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
        z->enable_input(_mc._steering.hands_controls(z->team_id()) || _mc._is_ai_turn_active());
    _request_camera_recenter(false);
}

void MatchFrameLoop::clear_homing_targeting() {
    // With nothing to disarm, the reticle and HUD stay as they are. That matters because the
    // retreat calls this on each tick.
    if (!_mc._aiming.disarm_homing()) return;
    if (AimReticle* r = _mc._reticle_node.get()) r->hide();
    if (MatchView* hud = _mc.view()) hud->set_strike_targeting(false);
}

void MatchFrameLoop::_focus_camera_on_active_zorp() {
    if (!_mc._aiming.in_mark_mode()) {
        _request_camera_recenter(true);
        return;
    }
    // In a mark mode the camera glances at the creature without locking on to it, so the player
    // can pan on towards a target.
    _cam_follow_locked = false;
    _cam_drag_active = false;
    CameraFX* cam = _mc._camera.get();
    const ZorpActor* z = _mc.active_creature();
    if (cam == nullptr || z == nullptr) return;
    cam->look_at_world(z->global_position(), 0.92, true);
    cam->set_zoom_target(0.78);
}

void MatchFrameLoop::_request_camera_recenter(bool snap) {
    // The lock is set even without a creature or camera, so a later follow update can do the
    // recentring.
    _cam_follow_locked = true;
    _cam_drag_active = false;
    ZorpActor* z = _mc.active_creature();
    if (z != nullptr && _mc._turn_machine && _mc._camera) _mc._camera->follow(z, 1.08, CameraFX::FollowMode::FULL, snap);
}

void MatchFrameLoop::_on_cancel_mark_pressed() {
    MatchAiming& aim = _mc._aiming;
    if (aim.strike_targeting()) {
        // One press cancels one mode. For homing that includes a mark already confirmed, not just
        // one still being picked.
        aim.cancel_strike_targeting();
    } else if (aim.homing_marking() || aim.homing_armed()) {
        clear_homing_targeting();
        if (ZorpActor* z = _mc.active_creature();
            z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
            z->enable_input(_mc._steering.hands_controls(z->team_id()));
        _request_camera_recenter(false);
    } else if (aim.teleport_targeting()) {
        aim.cancel_teleport_targeting();
    }
}

bool MatchFrameLoop::should_hold_settle() { return _action_cam_left > 0.12 || _death_cam_left > 0.12; }

}  // namespace zorps
