#include "sim/match/match_frame_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "ai/zorp_ai.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/async_match.hpp"
#include "modes/campaign.hpp"
#include "modes/training_mode.hpp"
#include "net/online_match_bridge.hpp"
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
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

void MatchFrameLoop::process(double dt) {
    if (_mc._spawning._placing) {
        _mc._update_placement(dt);
        return;
    }
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    _mc._aiming._strike_input_grace = std::max(0.0, _mc._aiming._strike_input_grace - dt);
    _mc._aiming._homing_input_grace = std::max(0.0, _mc._aiming._homing_input_grace - dt);
    _mc._aiming._teleport_input_grace = std::max(0.0, _mc._aiming._teleport_input_grace - dt);

    if (ZorpActor* z = _mc._active_zorp()) {
        if (tm->state == TurnMachine::State::RETREAT) {
            if (_mc._firing._firer_locked) {
                z->strip_walk_control();
                z->input_enabled = false;
                z->charging = false;
                z->velocity.x = 0.0;
            } else if (_mc._is_online()) {
                const bool mine = _mc._simulates() && _mc._online_bridge && _mc._online_bridge->local_controls_team(z->team_id);
                z->input_enabled = mine;
                z->prefer_net_input = mine;
            } else {
                z->input_enabled = !_mc._team_is_ai(z->team_id);
            }
        } else if (tm->state == TurnMachine::State::SETTLE) {
            z->strip_walk_control();
        }
    }

    _death_cam_left = std::max(0.0, _death_cam_left - dt);
    _action_cam_left = std::max(0.0, _action_cam_left - dt);

    if (tm->sudden_death && _mc._simulates()) _mc._crate_drops._rise_water(dt);
    if (_mc._deaths._pending_elim_check) _mc._deaths._try_prompt_local_elimination();

    _hud_acc += dt;
    if (_hud_acc >= 0.1) {
        _hud_acc = 0.0;
        _mc._update_hud();
    }
}

void MatchFrameLoop::_focus_camera_on_active_zorp() { _request_camera_recenter(true); }

void MatchFrameLoop::_request_camera_recenter(bool snap) {
    _cam_follow_locked = true;
    _cam_drag_active = false;
    ZorpActor* z = _mc._active_zorp();
    if (z != nullptr && _mc._camera) _mc._camera->follow(z, 1.08, CameraFX::FollowMode::FULL, snap);
}

void MatchFrameLoop::_on_cancel_mark_pressed() {
    if (!(_mc._aiming._strike_targeting || _mc._aiming._homing_marking || _mc._aiming._homing_armed || _mc._aiming._teleport_targeting)) return;
    _mc._aiming._strike_targeting = _mc._aiming._homing_marking = _mc._aiming._homing_armed = _mc._aiming._teleport_targeting = false;
    if (MatchHUD* hud = _mc._hud.get()) hud->set_strike_targeting(false);
    if (AimReticle* r = _mc._reticle_node.get()) r->hide();
    if (ZorpActor* z = _mc._active_zorp();
        z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
        z->input_enabled = _mc._human_controls_active_zorp();
    _request_camera_recenter(false);
}

void MatchFrameLoop::arm_homing_target(Vec2 world_pos) {
    MatchAiming& aim = _mc._aiming;
    aim._homing_target = aim._clamp_aim(world_pos);
    aim.aim_reticle_world = aim._homing_target;
    aim._homing_armed = true;
    aim._homing_marking = false;
    aim._homing_input_grace = 0.0;
    if (AimReticle* r = _mc._reticle_node.get()) {
        r->set_style(AimReticle::Style::HOMING);
        r->set_position(aim.aim_reticle_world);
        r->show();
        r->queue_redraw();
    }
    if (MatchHUD* hud = _mc._hud.get()) hud->set_strike_targeting(false);
    if (ZorpActor* z = _mc._active_zorp();
        z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
        z->input_enabled = _mc._human_controls_active_zorp() || _mc._is_ai_turn_active();
    _request_camera_recenter(false);
}

bool MatchFrameLoop::should_hold_settle() { return _action_cam_left > 0.12 || _death_cam_left > 0.12; }

}  // namespace zorps
