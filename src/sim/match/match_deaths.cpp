#include "sim/match/match_deaths.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/zorp_ai.hpp"
#include "modes/async_match.hpp"
#include "net/online_match_bridge.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

void MatchDeaths::_on_zorp_died(ZorpActor* z) {
    if (z == nullptr) return;
    _mc._frame_loop._death_focus = z;
    _mc._frame_loop._death_cam_left = 2.0;
    _mc._frame_loop._action_cam_pos = z->position();
    _mc._frame_loop._action_cam_left = std::max(_mc._frame_loop._action_cam_left, 2.2);
    _mc._frame_loop._action_focus = z;
    _mc._frame_loop._follow_projectile.reset();
    z->match_death_index = _death_seq++;
    if (CameraFX* cam = _mc._camera.get()) {
        cam->follow(z, 1.5, CameraFX::FollowMode::FULL, false);
        cam->punch_zoom(1.6, 0.5);
        cam->shake(16.0);
    }
    if (const auto it = _last_attackers.find(z->handle()); it != _last_attackers.end()) {
        const AttackerNote note = it->second;
        _last_attackers.erase(it);
        if (ZorpActor* killer = note.zorp.get(); killer != nullptr && killer != z) ++killer->match_kills;
        if (note.team_id != z->team_id) {
            MatchController::ObjectiveData data;
            data.source_team_id = note.team_id;
            data.match = &_mc;
            _mc.objective_updated.emit("enemy_killed", data);
        }
    }
    if (TurnMachine* tm = _mc._turn_machine.get()) {
        tm->apply_damage(z, 0.0);
        const TurnMachine::State s = tm->state;
        if (tm->active_zorp.get() == z) {
            _mc._firing._firer_locked = true;
            if (s == TurnMachine::State::ACTIVE || s == TurnMachine::State::RETREAT)
                tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        } else if (s == TurnMachine::State::RETREAT || s == TurnMachine::State::SETTLE) {
            tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        }
    }
    if (!_mc._teams.match_teams.empty() && z->team_id == _mc._teams.match_teams.front().id && !_mc._team_is_ai(z->team_id))
        _pending_elim_check = true;
}

void MatchDeaths::note_attacker(ZorpActor* target, int team_id, ZorpActor* source) {
    if (target == nullptr || team_id < 0) return;
    std::erase_if(_last_attackers, [](const auto& entry) { return entry.first->node == nullptr; });
    AttackerNote& note = _last_attackers[target->handle()];
    note.team_id = team_id;
    if (source != nullptr) note.zorp = source;
}

int MatchDeaths::last_attacker_team(const ZorpActor& zorp) const {
    const auto it = _last_attackers.find(zorp.handle());
    return it != _last_attackers.end() ? it->second.team_id : -1;
}

void MatchDeaths::_on_elimination_watch() {
    if (!_elimination_hold) return;
    _elimination_hold = false;
    if (_mc._turn_machine) _mc._turn_machine->set_process(true);
    if (_mc._ai_controller) _mc._ai_controller->set_process(true);
    _mc._flash("SPECTATING", 1.6);
}

void MatchDeaths::_on_elimination_leave() {
    _elimination_hold = false;
    _mc._on_results_continue();
}

}  // namespace zorps
