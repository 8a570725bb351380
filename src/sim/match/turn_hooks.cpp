/*
 * Carries out the controller's side of each turn change. The start hook clears what the last turn
 * left, hands over or withholds the controls, then sets camera, weapon, banner and sound, and
 * queues the computer's play last. The retreat hook either locks the firer or lets it walk, and
 * the end hook releases a live tool before it reports the turn's end. The hooks keep no state of
 * their own; all of it sits in the controller and its parts.
 */
#include "sim/match/turn_hooks.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

// Only bytes below 0x80 go through toupper, so the multi-byte UTF-8 sequences in a name stay
// intact and accented letters keep their case.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Walking, input and charging taken away; the creature stops sideways.
void lock_firer(ZorpActor& z) {
    z.strip_walk_control();
    z.release_input();
    z.velocity.x = 0.0;
}

}  // namespace

void TurnHooks::_on_turn_started(Node* node) {
    auto* z = dynamic_cast<ZorpActor*>(node);
    if (z == nullptr) return;
    // While a companion replays the turn no wind is rolled here, so this hook takes no draw from
    // _rng for it either.
    const bool replaying = _mc.companion() != nullptr && _mc.companion()->replays_turn();

    // A fresh wind, rolled only where the match is simulated.
    if (!replaying && _mc._decides_match() && _mc._wind) _mc._wind->randomize_wind(_mc._rng, _mc._raw_scheme().wind_max);

    // Nothing of the last turn carries over.
    if (_mc._aiming.clear_marks_for_turn()) {
        if (MatchView* hud = _mc.view()) hud->set_strike_targeting(false);
        if (AimReticle* r = _mc._reticle_node.get()) r->hide();
    }
    _mc._firing.reset_for_turn();
    _mc._frame_loop.reset_for_turn();

    // The new creature starts from a standstill.
    z->block_move_input();
    // A creature that is knocked or in KAMIKAZE mode keeps its sideways speed, since stopping it
    // here would cut that motion short.
    if (!z->is_knocked() && !z->in_mode(ZorpActor::Mode::KAMIKAZE)) z->velocity.x = 0.0;

    // Who steers: the team's intents drive the creature; the computer opponent switches its
    // creature's controls on itself.
    const Steering steering = _mc._steering.steering_of(z->team_id());
    const bool remote = steering == Steering::COMPUTER || steering == Steering::REMOTE;
    z->enable_input(_mc._steering.hands_controls(z->team_id()));

    // Camera.
    z->block_move_input();
    if (CameraFX* cam = _mc._camera.get()) {
        cam->edge_scroll_enabled = !remote;
        cam->follow(z, remote ? 1.14 : 1.08, CameraFX::FollowMode::FULL, true);
        cam->punch_zoom(remote ? 1.22 : 1.14, 0.18);
    }

    // Weapon.
    _mc._aiming.select_weapon(_mc._weapon_for_team(z->team_id()));
    z->hold_weapon(_mc._aiming.selected_weapon_id());
    z->show_charge(ZorpActor::RESTING_CHARGE);
    z->queue_redraw();
    _mc._sync_weapon_tip(_mc._aiming.selected_weapon_id());

    // Banner.
    const TeamRecord team = _mc._team_data(z->team_id());
    // Lightened once here because all three banner variants below share the colour.
    const Color banner_color = z->team_color().lightened(0.35);
    const std::string zorp_up = upper(z->zorp_name());
    if (steering == Steering::COMPUTER)
        _mc._flash("CPU TURN \u00b7 " + zorp_up, 1.35, banner_color);
    else if (steering == Steering::LOCAL)
        _mc._flash("YOUR TURN! \u00b7 " + zorp_up, 1.55, banner_color);
    else
        _mc._flash(upper(_mc._end._team_name(z->team_id())) + " \u00b7 " + zorp_up, 1.1, banner_color);

    _mc._crate_drops._say_by_chance(z, "ready", CrateDrops::READY_SPEECH_CHANCE);

    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->cut_sticky_combat_sfx();
        bus->play_sfx("turn");
    }

    if (_mc._turn_machine) {
        char line[200];
        // snprintf cuts the line at 199 characters plus the terminator, so long names shorten the
        // log line and cannot overrun the buffer.
        std::snprintf(line, sizeof line, "turn %d: %s of %s (%s)", _mc._turn_machine->turn_count, z->zorp_name().c_str(),
                      _mc._end._team_name(z->team_id()).c_str(), steering_name(steering));
        _mc._log_info("turn", line);
    }

    // A computer turn starts once the turn change has finished.
    if (steering == Steering::COMPUTER && _mc.opponent() != nullptr) {
        const Game* game = _mc._game();
        // The team's own difficulty counts only if the record found really carries this creature's
        // team id. Otherwise the game's local setting is used, or 3 without a game, and the result
        // is held to 1 to 5, so 7 plays as 5.
        const int level = std::clamp(team.id == z->team_id() ? team.ai_difficulty : (game ? game->local_ai_difficulty : 3),
                                     1, 5);
        // This hook runs inside the machine's turn_started signal, so the play is deferred. The
        // creature is held by NodeRef and the opponent is looked up again, because either may be
        // gone when the call runs.
        if (SceneTree* st = _mc.tree())
            st->call_deferred(_mc, [this, ref = NodeRef<ZorpActor>(z), level] {
                if (ZorpActor* zz = ref.get(); zz != nullptr)
                    if (MatchOpponent* opponent = _mc.opponent()) opponent->play_turn(*zz, level);
            });
    }
}

void TurnHooks::_on_retreat(double /*seconds*/) {
    ZorpActor* z = _mc.active_creature();
    if (z == nullptr) return;
    // A locked firer spends the retreat standing still with its input off; any other creature gets
    // its controls back if its team is steered from here.
    if (_mc._firing.firer_locked()) {
        lock_firer(*z);
        _mc._flash("LOCKED", 0.55);
    } else {
        _mc._flash("RETREAT!", 0.55);
        z->block_move_input();
        if (!z->is_knocked()) z->velocity.x = 0.0;
        z->enable_input(_mc._steering.hands_controls(z->team_id()));
        z->block_move_input();
    }
    // Both branches end with the camera held on the creature, whether or not it may walk.
    _mc._frame_loop.lock_camera_follow(true);
    if (CameraFX* cam = _mc._camera.get()) cam->follow(z, 1.08, CameraFX::FollowMode::FULL, true);
}

void TurnHooks::_on_sudden_death() {
    _mc._flash("SUDDEN DEATH!", 2.0);
    _mc._play_sfx("sudden_death");
    _mc._play_sfx("explode", 0.7);
}

void TurnHooks::_on_turn_ended(Node* node) {
    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->stop_sfx_key("explode");
        bus->stop_sfx_key("crate_land");
    }
    // A tool still live belongs to the turn that ended: the next team's keys must never drive it,
    // and its own end must never settle the next turn.
    _mc._world.release_tool(false);
    auto* z = dynamic_cast<ZorpActor*>(node);
    // The node may be null or no ZorpActor; the end is still reported then, with team id -1.
    if (z != nullptr) z->strip_walk_control();
    MatchController::ObjectiveData data;
    data.team_id = z != nullptr ? z->team_id() : -1;
    data.match = &_mc;
    // Held by NodeRef because the objective listeners run before the second signal and could
    // remove the creature; get() is read afresh when turn_ended goes out.
    const NodeRef<ZorpActor> ended = z;
    _mc.objective_updated.emit("turn_ended", data);
    // A mission met at this turn's end has closed the match.
    if (_mc._end.results_shown()) return;
    _mc._crate_drops._maybe_drop_crate();
    _mc.events.turn_ended.emit(ended.get());
}

}  // namespace zorps
