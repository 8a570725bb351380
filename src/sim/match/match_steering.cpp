/*
 * Decides for each team who steers it, draws one player intent per step from the matching source
 * and turns it into placement, aiming, marking, weapon or camera actions. Control enters at step,
 * which goes to the placement path while creatures are placed by hand and otherwise to the acting
 * creature. There marks see the intent before skip and fire do, and whatever spends it stops the
 * rest. The steering table set by choose is shared by the source lookup and by the tests of who
 * may act; sources are registered apart from it and survive a new choice.
 */
#include "sim/match/match_steering.hpp"

#include <algorithm>

#include "services/game.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"

namespace zorps {

// Rebuilds the table from scratch. Linked machines outrank replay, and both outrank the team's
// computer flag: with links, teams 0 and 1 and local_team 1, team 0 becomes REMOTE and team 1
// LOCAL even if either is marked as computer. A negative local_team matches no team, so under
// links or replay none is LOCAL.
void MatchSteering::choose(int local_team) {
    const MatchCompanion* companion = _mc.companion();
    const bool remote = companion != nullptr && companion->links_machines();
    const bool replay = companion != nullptr && companion->replays_others();
    _steering.clear();
    for (const TeamRecord& team : _mc._teams.match_teams()) {
        Steering s = team.is_ai ? Steering::COMPUTER : Steering::LOCAL;
        const bool local = local_team >= 0 && local_team == team.id;
        if (remote) s = local ? Steering::LOCAL : Steering::REMOTE;
        else if (replay) s = local ? Steering::LOCAL : Steering::REPLAY;
        _steering[team.id] = s;
    }
    std::string line = "steering:";
    for (const auto& [id, s] : _steering) line += " " + std::to_string(id) + "=" + steering_name(s);
    _mc._log_info("match", line);
}

Steering MatchSteering::steering_of(int team_id) const {
    const auto it = _steering.find(team_id);
    if (it != _steering.end()) return it->second;
    // Teams the start-up has not seen (a test's small stage) steer as their record says.
    return _mc._teams._team_is_ai(team_id) ? Steering::COMPUTER : Steering::LOCAL;
}

bool MatchSteering::local_input_drives(int team_id) const {
    if (steering_of(team_id) != Steering::LOCAL) return false;
    const MatchCompanion* companion = _mc.companion();
    return companion == nullptr || companion->hands_turn(team_id);
}

// Local teams need both the companion's consent and a deciding machine. Remote and replayed teams
// need only the latter, because their intents are applied where the match is decided.
bool MatchSteering::hands_controls(int team_id) const {
    switch (steering_of(team_id)) {
        case Steering::COMPUTER: return false;
        case Steering::LOCAL: return local_input_drives(team_id) && _mc._decides_match();
        case Steering::REMOTE:
        case Steering::REPLAY: return _mc._decides_match();
    }
    return false;
}

// Replaces whatever was registered for this kind. The kept flag is stored beside the keeper, so a
// source registered without one stays distinct from a source that depends on a node.
void MatchSteering::set_source(Steering kind, IntentSource* source, Node* keeper) {
    Kept& k = _sources[static_cast<int>(kind)];
    k.source = source;
    k.kept = keeper != nullptr;
    k.keeper = keeper;
}

// A team's own source outranks the one for its steering kind; null removes it and brings that one
// back. No keeper is taken here, so forget_source must run before the source is destroyed.
void MatchSteering::set_team_source(int team_id, IntentSource* source) {
    if (source == nullptr) _team_sources.erase(team_id);
    else _team_sources[team_id] = source;
}

// One source may stand under several kinds and teams, so both tables are searched to the end.
void MatchSteering::forget_source(IntentSource* source) {
    for (Kept& k : _sources)
        if (k.source == source) k = Kept{};
    std::erase_if(_team_sources, [source](const auto& kv) { return kv.second == source; });
}

// Remote and replayed teams fall back to the fed queue when no source is registered. Other kinds
// without a source yield an empty intent, which presses nothing.
PlayerIntent MatchSteering::_next(int team_id) {
    IntentSource* source = nullptr;
    if (const auto it = _team_sources.find(team_id); it != _team_sources.end()) {
        source = it->second;
    } else {
        const Steering s = steering_of(team_id);
        source = _sources[static_cast<int>(s)].get();
        if (source == nullptr && (s == Steering::REMOTE || s == Steering::REPLAY)) source = &_fed;
    }
    return source != nullptr ? source->next_intent(team_id) : PlayerIntent{};
}

void MatchSteering::step(double dt) {
    MatchAiming& aim = _mc._aiming;
    aim.tick_mark_graces(dt);
    if (_mc._spawning.placing()) {
        _apply_placement(dt);
        return;
    }
    // A hold the turn clock cut off ends with the turn, power bar and all.
    const TurnMachine* tm = _mc._turn_machine.get();
    // Runs before the test for an active creature, so a charge is dropped even when nobody is left
    // to act.
    if (_mc._input.charging() && (tm == nullptr || tm->state != TurnMachine::State::ACTIVE)) _mc._input._drop_charge();
    ZorpActor* z = _mc.active_creature();
    if (z == nullptr || !_mc._turn_machine) {
        _last = {};
        return;
    }
    PlayerIntent in = _next(z->team_id());
    // Keys pressed while the service holds the turn elsewhere are dropped, not kept for later.
    if (steering_of(z->team_id()) == Steering::LOCAL && !local_input_drives(z->team_id())) in = PlayerIntent{};
    _intent_taken.emit(z->team_id(), in);
    // A client shows what the server sends; its own intents only travel.
    if (!_mc._decides_match()) return;
    _last = in;
    z->take_intent(in);
    _apply(*z, in, dt);
}

// The team comes from the queue entry whose turn it is to be placed, not from an active creature.
// An index at or past the queue's end does nothing.
void MatchSteering::_apply_placement(double /*dt*/) {
    MatchSpawning& sp = _mc._spawning;
    if (sp.place_index() >= static_cast<int>(sp.place_queue().size())) return;
    const int team = sp.place_queue()[static_cast<std::size_t>(sp.place_index())].team_id();
    const PlayerIntent in = _next(team);
    _intent_taken.emit(team, in);
    if (in.mark && in.aim_point_set) sp._place_at(in.aim_point);
    else if (in.fire_pressed && !_mc._is_pointer_over_blocking_ui())
        sp._place_at(_mc._screen_to_world(_mc._pointer_screen()));
}

void MatchSteering::_apply(ZorpActor& z, const PlayerIntent& in, double dt) {
    TurnMachine& tm = *_mc._turn_machine;
    // Both flags are snapshots from before the weapon change, so the branches below agree with
    // each other even if a call moves the turn machine on. The SETTLE test at the end reads the
    // live state.
    const bool active = tm.state == TurnMachine::State::ACTIVE;
    const bool retreat = tm.state == TurnMachine::State::RETREAT;
    MatchAiming& aim = _mc._aiming;

    if (!in.weapon.empty() && (active || retreat)) _mc._on_weapon_selected(in.weapon);
    _apply_aim_point(in, dt);

    if (active) {
        // A true result means the intent is used up, so a skip that leaves a mark does not also
        // end the turn, and a fire press that confirms one does not also shoot.
        bool spent = _apply_marks(in);
        if (!spent && in.skip) {
            _mc._input._record_skip(z);
            tm.skip_turn();
            spent = true;
        }
        if (!spent && !aim.in_mark_mode()) {
            if (aim.homing_armed() && aim.is_homing_weapon()) {
                aim.point_reticle_at_homing_target();
                aim.show_aim_reticle(true, false, true);
            }
            _mc._input._handle_weapon_input(in, dt);
        }
    }
    if ((active || retreat) && steering_of(z.team_id()) == Steering::LOCAL)
        _mc._frame_loop._maybe_lock_camera_from_zorp_input(in);
    if (tm.state == TurnMachine::State::SETTLE && in.fire_pressed) _mc._input.try_detonate_walkers();
}

// A given point is applied before the stick, so the stick moves the reticle on from there.
// Deflections up to 0.2 count as rest. Full deflection over a step of 1/60 second moves the
// reticle 7 units.
void MatchSteering::_apply_aim_point(const PlayerIntent& in, double dt) {
    MatchAiming& aim = _mc._aiming;
    const bool tool = _mc._world.active_tool() != nullptr;
    if (in.aim_point_set && (aim.in_mark_mode() || tool)) aim.point_reticle_at(in.aim_point);
    if (in.aim_stick.length() <= 0.2) return;
    if (aim.in_mark_mode() || tool) {
        aim.move_aim_reticle(in.aim_stick * (420.0 * dt));
        aim.show_aim_reticle(true, aim.strike_targeting(), aim.homing_marking() || aim.homing_armed());
        return;
    }
    // Outside a mark the stick looks around, as the pointer at the screen's edge does.
    CameraFX* cam = _mc._camera.get();
    if (cam != nullptr && cam->edge_scroll_enabled) {
        _mc._frame_loop.lock_camera_follow(false);
        // Dividing by the zoom keeps the speed on screen even: a 1/60 second step at full
        // deflection pans 8 units at zoom 1 and 16 at zoom 0.5. The floor of 0.01 prevents
        // division by zero.
        cam->pan_by(in.aim_stick * (480.0 * dt / std::max(cam->zoom(), 0.01)));
    }
}

bool MatchSteering::_apply_marks(const PlayerIntent& in) {
    MatchAiming& aim = _mc._aiming;
    MatchFrameLoop& frame = _mc._frame_loop;
    const auto point_at = [&] { aim.point_reticle_at(in.aim_point); };
    const auto keep_in_view = [&](bool strike, bool homing) {
        aim.get_aim_world_position();
        aim.show_aim_reticle(true, strike, homing);
        if (CameraFX* cam = _mc._camera.get()) cam->keep_point_on_screen(aim.aim_reticle_world(), 110.0);
    };

    // Strike and teleport marks: a click confirms at its point, fire at the reticle, after the
    // grace; the other button, the cancel key or skip leaves the mark at any time.
    const auto point_mark = [&](bool strike, double grace, void (MatchAiming::*confirm)(),
                                void (MatchAiming::*cancel)()) {
        keep_in_view(strike, false);
        const bool ready = grace <= 0.0;
        // A click during the grace falls through to the leaving test, and a click that is ready
        // wins over a cancel in the same intent. The reticle moves first because the confirm call
        // receives no point.
        if (in.mark && in.aim_point_set && ready) {
            point_at();
            (aim.*confirm)();
        } else if (in.unmark || in.cancel || in.skip) {
            (aim.*cancel)();
        } else if (in.fire_pressed && ready) {
            (aim.*confirm)();
        }
        return true;
    };
    if (aim.strike_targeting())
        return point_mark(true, aim.strike_input_grace(), &MatchAiming::confirm_strike_targeting,
                          &MatchAiming::cancel_strike_targeting);
    if (aim.teleport_targeting())
        return point_mark(false, aim.teleport_input_grace(), &MatchAiming::confirm_teleport_targeting,
                          &MatchAiming::cancel_teleport_targeting);
    // During a charge the homing mark stays out of the way, and the intent goes on to the weapon.
    if (!aim.is_homing_weapon() || _mc._input.charging()) return false;
    if (aim.homing_marking()) keep_in_view(false, true);
    const bool on = aim.homing_marking() || aim.homing_armed();
    if (in.mark && in.aim_point_set) {
        if (aim.homing_marking() && aim.homing_input_grace() <= 0.0) {
            point_at();
            aim.confirm_homing_mark();
            return true;
        }
        if (aim.homing_armed() && !aim.homing_marking()) {
            // One click moves a locked mark to the clicked point.
            aim.begin_homing_marking();
            aim.skip_homing_grace();
            point_at();
            aim.confirm_homing_mark();
            return true;
        }
    }
    // Unlike the strike mark, this button does not leave marking: it drops the old target and
    // starts a new mark.
    if (in.unmark && on) {
        frame.clear_homing_targeting();
        aim.begin_homing_marking();
        return true;
    }
    // Skip is spent on clearing the target, so the turn goes on. Only cancel sets the controls
    // again, and hands_controls keeps them from a computer team.
    if ((in.cancel || in.skip) && on) {
        frame.clear_homing_targeting();
        if (in.cancel && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
            if (ZorpActor* z = _mc.active_creature()) z->enable_input(hands_controls(z->team_id()));
        frame._request_camera_recenter(false);
        return true;
    }
    // Also returns true during the grace, so an early click or fire press is swallowed instead of
    // reaching the weapon.
    if (aim.homing_marking()) {
        if (in.fire_pressed && aim.homing_input_grace() <= 0.0) aim.confirm_homing_mark();
        return true;
    }
    return false;
}

}  // namespace zorps
