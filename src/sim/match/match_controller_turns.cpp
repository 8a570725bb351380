/*
 * Answers the turn machine's events, deaths and weapon choices by changing the shared match state
 * and presenting the result. A turn start clears what the last turn left, decides who steers by
 * the kind of session (online, async or local), sets camera, weapon and banner, and schedules the
 * AI for a local computer team. Deaths use the attacker notes to credit kills and may push the
 * turn machine into settling. Weapon choices are remembered per team and fetched at that team's
 * next turn. The results and elimination handlers leave the match or resume it.
 */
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
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

// Changes ASCII letters only. In UTF-8 text, bytes from 0x80 up belong to multi-byte characters
// and must stay as they are, so "Zoé" becomes "ZOé". The unsigned cast is needed because toupper
// is undefined for negative values other than EOF.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A team without a name is shown by its number: id 3 gives "Team 3".
std::string team_label(const TeamRecord& team, int team_id) {
    if (!team.name.empty()) return team.name;
    char buf[32];
    std::snprintf(buf, sizeof buf, "Team %d", team_id);
    return buf;
}

// Walking, input and charging taken away; the creature stops sideways.
void lock_firer(ZorpActor& z) {
    z.strip_walk_control();
    z.input_enabled = false;
    z.charging = false;
    z.velocity.x = 0.0;
}

}  // namespace

// --- the turn machine's events -----------------------------------------------------------------

void MatchController::_on_turn_started(Node* node) {
    auto* z = dynamic_cast<ZorpActor*>(node);
    if (z == nullptr) return;
    const bool online = _is_online();
    const bool async = _is_async();
    // While replaying, the wind is not rolled again and the turn is not reported to the async
    // mode.
    const bool replaying = async && async_mode && async_mode->replaying;

    // 1. A fresh wind, rolled only where the match is simulated.
    if (!replaying && _simulates() && wind) wind->randomize_wind(_raw_scheme().wind_max);

    // 2-3. Nothing of the last turn carries over.
    const bool had_mark = _strike_targeting || _homing_marking || _homing_armed || _teleport_targeting;
    // had_mark was read before this line clears the flags, so the HUD and the reticle are told
    // only if marking was under way.
    _strike_targeting = _homing_marking = _homing_armed = _teleport_targeting = false;
    _pending_teleport_landing = NO_POINT;
    if (had_mark) {
        if (MatchHUD* hud = _hud.get()) hud->set_strike_targeting(false);
        if (AimReticle* r = _reticle_node.get()) r->hide();
    }
    // With no shots left and no shot weapon, _on_weapon_selected accepts a change of weapon again.
    _turn_shots_left = 0;
    _turn_shot_weapon.clear();
    // A lock left from the last turn would otherwise take away this creature's retreat.
    _firer_locked = false;
    _action_cam_left = 0.0;
    _death_cam_left = 0.0;
    _action_focus.reset();
    _follow_projectile.reset();
    _death_focus.reset();

    // 4.
    z->block_move_input();
    // A knocked or diving creature keeps its sideways speed, as zeroing it would cut that motion
    // short.
    if (!z->is_knocked() && !z->kamikaze_diving) z->velocity.x = 0.0;

    // 5. Who steers.
    bool remote = false;
    if (online) {
        // Online, input_enabled follows who simulates the match, not who owns the team. Ownership
        // goes into remote, which shapes the camera below.
        z->input_enabled = _simulates();
        z->prefer_net_input = _simulates();
        remote = !online_bridge || !online_bridge->local_controls_team(z->team_id);
    } else if (async) {
        // remote stays false in an async match, so the camera is set up as for a local turn even
        // when the other side steers.
        z->input_enabled = async_mode && async_mode->local_controls_team(z->team_id);
        if (async_mode && !replaying) async_mode->on_turn_started(z);
    } else {
        remote = _team_is_ai(z->team_id);
        z->input_enabled = !remote;
    }

    // 6. Camera.
    z->block_move_input();
    _cam_follow_locked = true;
    _cam_drag_active = false;
    if (CameraFX* cam = camera.get()) {
        cam->edge_scroll_enabled = !remote;
        cam->follow(z, remote ? 1.14 : 1.08, CameraFX::FollowMode::FULL, true);
        cam->punch_zoom(remote ? 1.22 : 1.14, 0.18);
    }

    // 7. Weapon.
    selected_weapon_id = _weapon_for_team(z->team_id);
    z->held_weapon_id = selected_weapon_id;
    z->aim_preview_charge = 0.55;
    z->queue_redraw();
    _sync_weapon_tip(selected_weapon_id);

    // 8. Banner.
    const TeamRecord team = _team_data(z->team_id);
    const Color banner_color = z->team_color.lightened(0.35);
    const std::string zorp_up = upper(z->zorp_name);
    // Worked out separately because remote does not cover async matches. In a local match each
    // team not run by the computer counts, so two people sharing one machine both see "YOUR
    // TURN!".
    const bool local_steers = online ? (online_bridge && online_bridge->local_controls_team(z->team_id))
                                     : (async ? (async_mode && async_mode->local_controls_team(z->team_id))
                                              : !_team_is_ai(z->team_id));
    if (!online && !async && _team_is_ai(z->team_id))
        _flash("CPU TURN \u00b7 " + zorp_up, 1.35, banner_color);
    else if (local_steers)
        _flash("YOUR TURN! \u00b7 " + zorp_up, 1.55, banner_color);
    else
        _flash(upper(team_label(team, z->team_id)) + " \u00b7 " + zorp_up, 1.1, banner_color);

    // 10.
    if (AudioBus* bus = services::audio_bus(*this)) {
        bus->cut_sticky_combat_sfx();
        bus->play_sfx("turn");
    }

    if (turn_machine) {
        char line[200];
        std::snprintf(line, sizeof line, "turn %d: %s of %s", turn_machine->turn_count, z->zorp_name.c_str(),
                      team_label(team, z->team_id).c_str());
        _log_info("turn", line);
    }

    // 11. A computer turn starts once the turn change has finished.
    if (!online && !async && _team_is_ai(z->team_id) && ai_controller) {
        // The team's own level counts only if the record really belongs to this team; otherwise
        // the game's level is used, or 3 without a game. The clamp holds the result to 1 to 5, so
        // 8 becomes 5.
        const Game* game = _game();
        const int level = std::clamp(team.id == z->team_id ? team.ai_difficulty : (game ? game->local_ai_difficulty : 3),
                                     1, 5);
        if (SceneTree* st = tree())
            st->call_deferred(*this, [this, ref = NodeRef<ZorpActor>(z), level] {
                // The creature or the AI controller may be gone when the deferred call runs, so
                // both are checked again here. The NodeRef is captured in place of a raw pointer
                // that could dangle.
                if (ZorpActor* zz = ref.get(); zz != nullptr && ai_controller) ai_controller->take_turn(this, zz, level);
            });
    }
}

void MatchController::_on_retreat(double /*seconds*/) {
    ZorpActor* z = _active_zorp();
    if (z == nullptr) return;
    // A locked firer gets no retreat walk, and process repeats the lock on each frame of the
    // retreat.
    if (_firer_locked) {
        lock_firer(*z);
        _flash("LOCKED", 0.55);
    } else {
        _flash("RETREAT!", 0.55);
        z->block_move_input();
        if (!z->is_knocked()) z->velocity.x = 0.0;
        // Stricter than at the turn's start: online, the simulating side opens input only for a
        // team it controls locally.
        if (_is_online())
            z->input_enabled = _simulates() && online_bridge && online_bridge->local_controls_team(z->team_id);
        else
            z->input_enabled = !_team_is_ai(z->team_id);
        z->block_move_input();
    }
    _cam_follow_locked = true;
    if (CameraFX* cam = camera.get()) cam->follow(z, 1.08, CameraFX::FollowMode::FULL, true);
}

void MatchController::_on_sudden_death() {
    _flash("SUDDEN DEATH!", 2.0);
    _play_sfx("sudden_death");
    _play_sfx("explode", 0.7);
}

void MatchController::_on_turn_ended(Node* node) {
    if (AudioBus* bus = services::audio_bus(*this)) {
        bus->stop_sfx_key("explode");
        bus->stop_sfx_key("crate_land");
    }
    auto* z = dynamic_cast<ZorpActor*>(node);
    if (z != nullptr) z->strip_walk_control();
    ObjectiveData data;
    // Listeners get team -1 when the turn ended without a creature.
    data.team_id = z != nullptr ? z->team_id : -1;
    data.match = this;
    objective_updated.emit("turn_ended", data);
    if (_is_async() && async_mode && !async_mode->replaying) async_mode->on_turn_ended(z);
}

void MatchController::_on_match_over(int winner_id) {
    // Winner and flags are stored before the early returns, so an async match or a repeated call
    // still updates them.
    match_winner_id = winner_id;
    _elimination_hold = false;
    _pending_elim_check = false;
    char line[64];
    std::snprintf(line, sizeof line, "match over winner=%d", winner_id);
    _log_info("match", line);
    // An async match stops here, with no title, music or match_ended signal from this method.
    if (_is_async()) return;
    if (_results_shown) return;
    _results_shown = true;
    const bool player_won = winner_id >= 0 && !_team_is_ai(winner_id);
    // A negative winner such as -1 is a draw. It plays the defeat track, since player_won is
    // false.
    const std::string title = winner_id < 0 ? "DRAW" : (player_won ? "VICTORY" : "DEFEAT");
    if (AudioBus* bus = services::audio_bus(*this)) {
        bus->stop_all_sfx();
        bus->play_music(player_won ? "victory" : "defeat");
    }
    // From here on the zoom handlers and _update_hud return early, as they test for this state.
    if (turn_machine) turn_machine->state = TurnMachine::State::MATCH_OVER;
    for (ZorpActor* z : _all_zorps()) z->release_input();
    _flash(title, 4.0);
    if (Game* game = _game()) game->match_ended.emit(winner_id);
}

void MatchController::_on_zorp_died(ZorpActor* z) {
    if (z == nullptr) return;
    _death_focus = z;
    _death_cam_left = 2.0;
    _action_cam_pos = z->position();
    // Holds the action camera for at least 2.2 s without shortening a longer hold: 1.0 left
    // becomes 2.2, while 3.0 stays 3.0.
    _action_cam_left = std::max(_action_cam_left, 2.2);
    _action_focus = z;
    _follow_projectile.reset();
    z->match_death_index = _death_seq++;
    if (CameraFX* cam = camera.get()) {
        cam->follow(z, 1.5, CameraFX::FollowMode::FULL, false);
        cam->punch_zoom(1.6, 0.5);
        cam->shake(16.0);
    }
    // The killer's count rises even for a teammate's death, but not when the creature killed
    // itself. The objective below is stricter and needs an attacker from another team.
    if (const auto it = _last_attacker_zorp.find(z); it != _last_attacker_zorp.end())
        if (ZorpActor* killer = it->second.get(); killer != nullptr && killer != z) ++killer->match_kills;
    if (const auto it = _last_attacker_team.find(z); it != _last_attacker_team.end() && it->second != z->team_id) {
        ObjectiveData data;
        data.source_team_id = it->second;
        data.match = this;
        objective_updated.emit("enemy_killed", data);
    }
    if (TurnMachine* tm = turn_machine.get()) {
        tm->apply_damage(z, 0.0);
        // Read after apply_damage, so a state change made by that call is taken into account.
        const TurnMachine::State s = tm->state;
        // The active creature's death moves an ACTIVE or RETREAT turn into settling. Another
        // creature's death lets an ACTIVE turn run on, but in RETREAT or SETTLE it begins settling
        // with the default time.
        if (tm->active_zorp.get() == z) {
            _firer_locked = true;
            if (s == TurnMachine::State::ACTIVE || s == TurnMachine::State::RETREAT)
                tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        } else if (s == TurnMachine::State::RETREAT || s == TurnMachine::State::SETTLE) {
            tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
        }
    }
    // Only the first team is watched, and only if the computer does not run it. Nothing is shown
    // yet; this just raises a flag.
    if (!match_teams.empty() && z->team_id == match_teams.front().id && !_team_is_ai(z->team_id))
        _pending_elim_check = true;
}

// --- weapons of a team -------------------------------------------------------------------------

void MatchController::_on_weapon_selected(const std::string& weapon_id) {
    const Weapons* weapons = services::weapons(*this);
    // A series of shots must be finished with the weapon that began it. With 2 shots left, picking
    // another weapon puts the old one back and flashes a line ending in "(2 LEFT)"; the team's
    // remembered weapon does not change.
    if (_turn_shots_left > 0 && !_turn_shot_weapon.empty() && weapon_id != _turn_shot_weapon) {
        selected_weapon_id = _turn_shot_weapon;
        const WeaponRecord rec = weapons ? weapons->get_weapon(_turn_shot_weapon) : WeaponRecord{};
        char line[160];
        std::snprintf(line, sizeof line, "FINISH %s (%d LEFT)",
                      rec.display_name.empty() ? "SHOTS" : rec.display_name.c_str(), _turn_shots_left);
        _flash(line, 0.9);
        return;
    }
    selected_weapon_id = weapon_id;
    if (ZorpActor* z = _active_zorp()) {
        _remember_team_weapon(z->team_id, weapon_id);
        z->held_weapon_id = weapon_id;
        // While a shot is being charged the preview value is left alone, so a change of weapon
        // does not make it jump to 0.55.
        if (!_charging) z->aim_preview_charge = 0.55;
        z->queue_redraw();
    }
    _sync_weapon_tip(weapon_id);
    // A tool still out from the previous choice is removed, and the reference is dropped so it is
    // not queued for freeing twice.
    if (_active_tool) {
        _active_tool->queue_free();
        _active_tool.reset();
    }
}

void MatchController::_remember_team_weapon(int team_id, const std::string& weapon_id) {
    if (team_id < 0 || weapon_id.empty()) return;
    _selected_weapon_by_team[team_id] = weapon_id;
}

// Prefers the remembered weapon if the team can still use it, then the first usable fallback in
// list order, which is remembered in its place. If none is usable, the last return still names a
// weapon, but without checking or remembering it.
std::string MatchController::_weapon_for_team(int team_id) {
    if (const auto it = _selected_weapon_by_team.find(team_id);
        it != _selected_weapon_by_team.end() && weapon_runtime.can_use(team_id, it->second))
        return it->second;
    for (const char* id : FALLBACK_WEAPONS) {
        if (weapon_runtime.can_use(team_id, id)) {
            _remember_team_weapon(team_id, id);
            return id;
        }
    }
    return "spore_bazooka";
}

void MatchController::_sync_weapon_tip(const std::string& weapon_id) {
    MatchHUD* hud = _hud.get();
    if (hud == nullptr) return;
    const Weapons* weapons = services::weapons(*this);
    const WeaponRecord rec = weapons ? weapons->get_weapon(weapon_id) : WeaponRecord{};
    // The id serves as the name when there is no weapon service or the record has no display name.
    hud->set_weapon_tip(rec.notes, rec.display_name.empty() ? weapon_id : rec.display_name);
}

int MatchController::_ammo_for_panel(const std::string& weapon_id) const {
    // With no active creature the panel shows the first team's stock, or asks for team 0 when
    // there are no teams.
    if (const ZorpActor* z = _active_zorp()) return weapon_runtime.get_ammo(z->team_id, weapon_id);
    return weapon_runtime.get_ammo(match_teams.empty() ? 0 : match_teams.front().id, weapon_id);
}

void MatchController::note_attacker(ZorpActor* target, int team_id, ZorpActor* source) {
    // A negative team means no attacker to credit, and earlier notes stay. A later valid hit
    // overwrites the team, so the last team to hit is the one a death is credited to.
    if (target == nullptr || team_id < 0) return;
    _last_attacker_team[target] = team_id;
    if (source != nullptr) _last_attacker_zorp[target] = source;
}

// --- leaving the match -------------------------------------------------------------------------

void MatchController::_on_results_continue() {
    Game* game = _game();
    if (game == nullptr) return;
    // Tested before the mode, so an online match returns to the lobby whichever mode it was played
    // in.
    if (game->is_online) {
        game->clear_online_session();
        game->open_lobby();
        return;
    }
    switch (game->mode) {
        case Game::Mode::CAMPAIGN: game->go_to("scenes/menus/campaign_select"); break;
        case Game::Mode::DEATHMATCH: game->go_to("scenes/menus/deathmatch_select"); break;
        case Game::Mode::TRAINING: game->go_to("scenes/menus/training_select"); break;
        case Game::Mode::ASYNC: game->go_to("scenes/menus/async_select"); break;
        default: game->open_main_menu(); break;
    }
}

void MatchController::_on_elimination_watch() {
    // Clearing the hold below makes a second press do nothing.
    if (!_elimination_hold) return;
    _elimination_hold = false;
    if (turn_machine) turn_machine->set_process(true);
    if (ai_controller) ai_controller->set_process(true);
    _flash("SPECTATING", 1.6);
}

void MatchController::_on_elimination_leave() {
    // The turn machine and the AI are not switched back on, since the match is being left.
    _elimination_hold = false;
    _on_results_continue();
}

}  // namespace zorps
