/*
 * Handles a creature's death and the moment the local team is wiped out while others still fight.
 * note_attacker records who last hit whom; a death uses up that record to credit the kill, informs
 * the turn machine, and flags the elimination check if the local team lost the creature. The check
 * waits until the turn and the cameras are quiet, then shows a card and holds the match until the
 * player chooses to watch or leave.
 */
#include "sim/match/match_deaths.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

void MatchDeaths::_on_zorp_died(ZorpActor* z) {
    if (z == nullptr) return;
    MatchFrameLoop& cam_state = _mc._frame_loop;
    cam_state.hold_death_camera(*z);

    z->note_death(_death_seq++);
    _mc._crate_drops._say(z, z->stats().drowned ? "drown" : "death");

    VFX::screen_flash(&_mc, 0.32);
    VFX::debris_scatter(&_mc, z->global_position(), 36.0, _mc._terrain.get());
    RandomSource& rng = cosmetic_random();
    _mc._play_sfx("death_pop", rng.randf_range(0.92, 1.05));
    _mc._play_sfx("hurt", rng.randf_range(0.85, 0.95));
    _mc._play_sfx("explode", rng.randf_range(0.7, 0.85));
    if (AudioBus* bus = services::audio_bus(_mc)) bus->duck_music(0.5, 0.8);
    if (CameraFX* cam = _mc._camera.get()) {
        cam->follow(z, 1.5, CameraFX::FollowMode::FULL, false);
        cam->punch_zoom(1.6, 0.5);
        cam->shake(16.0);
    }

    // A teammate's kill is credited too; one's own is not.
    if (const auto it = _last_attackers.find(z->handle()); it != _last_attackers.end()) {
        // Copied before the erase, which invalidates the iterator. Removing the entry means one
        // note credits only one death.
        const AttackerNote note = it->second;
        _last_attackers.erase(it);
        if (ZorpActor* killer = note.zorp.get(); killer != nullptr && killer != z) killer->count_kill();
        if (note.team_id != z->team_id()) {
            MatchController::ObjectiveData data;
            data.source_team_id = note.team_id;
            data.match = &_mc;
            // Listeners may free the creature or end the match during the emit, so z must not be
            // used again before the check below has passed.
            const NodeRef<ZorpActor> victim = z;
            _mc.objective_updated.emit("enemy_killed", data);
            // A mission met by this kill has ended the match.
            if (!victim || _mc._end.results_shown()) return;
        }
    }

    if (TurnMachine* tm = _mc._turn_machine.get()) {
        tm->apply_damage(z, 0.0);
        const TurnMachine::State s = tm->state;
        // If the dead creature had the turn, its firing is held and an ACTIVE or RETREAT turn goes
        // into settling. For another creature an ACTIVE turn goes on, while RETREAT and SETTLE
        // begin settling with the default time.
        if (tm->active_zorp.get() == z) {
            _mc._firing.hold_firer();
            if (s == TurnMachine::State::ACTIVE || s == TurnMachine::State::RETREAT)
                tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        } else if (s == TurnMachine::State::RETREAT || s == TurnMachine::State::SETTLE) {
            tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        }
    }
    if (z->team_id() == _mc._end._local_player_team_id()) _pending_elim_check = true;
}

void MatchDeaths::note_attacker(ZorpActor* target, int team_id, ZorpActor* source) {
    if (target == nullptr || team_id < 0) return;
    // Notes whose target node is gone are swept out on each new hit, which keeps the map from
    // filling up with freed creatures.
    std::erase_if(_last_attackers, [](const auto& entry) { return entry.first->node == nullptr; });
    AttackerNote& note = _last_attackers[target->handle()];
    note.team_id = team_id;
    if (source != nullptr) note.zorp = source;
}

int MatchDeaths::last_attacker_team(const ZorpActor& zorp) const {
    const auto it = _last_attackers.find(zorp.handle());
    return it != _last_attackers.end() ? it->second.team_id : -1;
}

// --- elimination -------------------------------------------------------------------------------

int MatchDeaths::_team_living_count(int team_id) const {
    // Turn-exempt creatures do not count, so a team with only those left is treated as wiped out.
    int n = 0;
    for (const ZorpActor* z : _mc._living_zorps())
        if (z->team_id() == team_id && !z->is_turn_exempt()) ++n;
    return n;
}

int MatchDeaths::_surviving_team_count_except(int team_id) const {
    // A set, so that teams are counted and not creatures: survivors from teams 2, 2 and 3 give 2.
    std::set<int> teams;
    for (const ZorpActor* z : _mc._living_zorps())
        if (z->team_id() != team_id && !z->is_turn_exempt()) teams.insert(z->team_id());
    return static_cast<int>(teams.size());
}

void MatchDeaths::_try_prompt_local_elimination() {
    // drop lowers the flag, so the check rests until another death raises it. A plain return
    // leaves the flag up and the check can be tried again later.
    const auto drop = [this] { _pending_elim_check = false; };
    if (_local_elim_prompted || _mc._end.results_shown() || _elimination_hold) return drop();
    const MatchCompanion* companion = _mc.companion();
    if (companion != nullptr && !companion->offers_elimination_card()) return drop();
    // With two teams the loss of one leaves a single survivor, so there would be nothing to watch.
    if (_mc._teams.match_teams().size() < 3) return drop();
    const TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    if (tm->_pending_winner != TurnMachine::NO_RESULT || tm->state == TurnMachine::State::MATCH_OVER) return drop();
    // Settling, retreating and a running death or action camera only postpone the card.
    if (tm->state == TurnMachine::State::SETTLE || tm->state == TurnMachine::State::RETREAT) return;
    if (_mc._frame_loop.death_cam_left() > 0.05 || _mc._frame_loop.action_cam_left() > 0.05) return;
    const int local = _mc._end._local_player_team_id();
    if (_team_living_count(local) > 0) return drop();
    // With two other teams alive the card comes; with one or none the match is already decided.
    if (_surviving_team_count_except(local) <= 1) return drop();
    drop();
    _show_local_elimination_card();
}

void MatchDeaths::_show_local_elimination_card() {
    // This flag blocks a second card, while _elimination_hold lasts only until the player answers.
    _local_elim_prompted = true;
    _elimination_hold = true;
    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->stop_all_sfx();
        bus->play_music("defeat");
    }
    if (TurnMachine* tm = _mc._turn_machine.get()) {
        // Stopping the physics step halts the turn machine while the card is up, and releasing the
        // active creature's input takes it out of the player's hands.
        tm->set_physics_process(false);
        if (ZorpActor* z = tm->active_zorp_as<ZorpActor>()) {
            z->release_input();
        }
    }
    if (MatchOpponent* opponent = _mc.opponent()) opponent->hold(true);
    const std::string team = _mc._end._team_name(_mc._end._local_player_team_id());
    _mc._flash("ELIMINATED", 2.0);
    if (MatchView* hud = _mc.view())
        hud->show_elimination("YOUR TEAM IS OUT", team + " has been wiped. Acknowledge your defeat \u2014 then watch the "
                                                         "free-for-all, or leave.");
    _mc._log_info("match", team + " has been wiped; the others play on");
}

void MatchDeaths::_on_elimination_watch() {
    // Only a held match can be resumed, so a repeated press changes nothing.
    if (!_elimination_hold) return;
    _elimination_hold = false;
    // An online client's turn machine and computer opponent stay off: the server plays on.
    if (_mc._decides_match()) {
        if (TurnMachine* tm = _mc._turn_machine.get()) tm->set_physics_process(true);
        if (MatchOpponent* opponent = _mc.opponent()) opponent->hold(false);
    }
    if (MatchView* hud = _mc.view()) hud->hide_elimination();
    _mc._flash("SPECTATING", 1.6);
}

void MatchDeaths::_on_elimination_leave() {
    // The turn machine and the opponent stay stopped here, as the match is being left.
    _elimination_hold = false;
    _mc._end._on_results_continue();
}

}  // namespace zorps
