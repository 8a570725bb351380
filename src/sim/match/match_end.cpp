/*
 * Turns a decided match into a results card and later leads the player away from it.
 * _on_match_over records the winner, gives the companion two chances to stop the usual ending,
 * then words the result and passes it to _present_match_results; complete_mission goes there
 * directly. Presenting happens once, guarded by _results_shown, and halts creatures, opponent and
 * turn machine before the view shows the card and match_ended goes out. The awards come from a
 * given list when there is one, otherwise from the creatures' own stats.
 */
#include "sim/match/match_end.hpp"

#include <cmath>
#include <cstdio>

#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

namespace {

// `pattern` must hold exactly one %s; a result longer than 255 bytes is cut.
std::string format(const char* pattern, const std::string& a) {
    char line[256];
    std::snprintf(line, sizeof line, pattern, a.c_str());
    return line;
}

}  // namespace

void MatchEnd::_on_match_over(int winner_id) {
    // Recorded before the early returns below, so the winner can be read even when the companion
    // takes over and no card is shown here.
    _match_winner_id = winner_id;
    const Game* game = _mc._game();
    char line[96];
    std::snprintf(line, sizeof line, "match_over winner=%d mode=%d", winner_id,
                  game != nullptr ? static_cast<int>(game->mode) : -1);
    _mc._log_info("match", line);
    _mc._deaths.clear_elimination();
    MatchCompanion* companion = _mc.companion();
    if (companion != nullptr && !companion->shows_results()) return;
    // The mode may take the match from here (an asynchronous match submits it, a replay ends in
    // the checkpoint after it).
    if (companion != nullptr && companion->take_match_over(winner_id)) return;

    const int local = _local_player_team_id();
    // The lower bound matters because the local team can be negative on a linked machine: a draw
    // of -1 would otherwise equal a local team of -1 and count as won.
    const bool player_won = winner_id >= 0 && winner_id == local;
    std::string title;
    std::string subtitle;
    if (winner_id < 0) {
        title = "DRAW";
        subtitle = "Everyone wiped out.";
    } else if (player_won) {
        title = "VICTORY";
        subtitle = format("%s wins the match!", _team_name(winner_id));
    } else {
        title = "DEFEAT";
        subtitle = format("%s wins the match.", _team_name(winner_id));
    }
    // The companion receives the usual subtitle and may hand back another; the title stays.
    if (companion != nullptr) subtitle = companion->results_subtitle(winner_id, player_won, subtitle);
    _present_match_results(winner_id, title, subtitle, player_won);
}

void MatchEnd::_present_match_results(int winner_id, const std::string& title, const std::string& subtitle,
                                      bool player_won) {
    if (_results_shown) return;
    // Set before the work below, so a call that comes back in from a listener finds the results
    // already presented.
    _results_shown = true;
    _match_winner_id = winner_id;
    _results = MatchResults{winner_id, title, subtitle, player_won, _build_match_awards()};

    AudioBus* bus = services::audio_bus(_mc);
    // Must come before the victory sounds, which it would otherwise cut off.
    if (bus != nullptr) bus->stop_all_sfx();
    // Input is released on each creature, but only one in the ACTIVE state is also deactivated.
    for (ZorpActor* z : _mc.creatures()) {
        z->release_input();
        if (z->state() == ZorpActor::State::ACTIVE) z->set_active(false);
    }
    if (MatchOpponent* opponent = _mc.opponent()) opponent->hold(true);
    if (TurnMachine* tm = _mc._turn_machine.get()) {
        tm->_pending_winner = TurnMachine::NO_RESULT;
        // Set by hand because a completed mission arrives here without the turn machine having
        // ended the match. The spray and the dive in the firing code break off when they see this
        // state.
        tm->state = TurnMachine::State::MATCH_OVER;
    }
    if (bus != nullptr) {
        if (player_won) {
            bus->play_music("victory");
            bus->play_sfx("victory_cheer");
            bus->play_sfx("bark_victory");
        } else {
            bus->play_music("defeat");
        }
    }
    if (MatchView* hud = _mc.view()) {
        hud->flash_banner(title, 2.2);
        hud->update_match(title, 0, 0.0, "", _mc._crate_drops._team_health_summary(), false);
        hud->show_results(title, subtitle, player_won, _results.awards);
    }
    std::string awards_line;
    for (const std::string& a : _results.awards) awards_line += (awards_line.empty() ? "" : "; ") + a;
    _mc._log_info("match", "results " + title + ": " + subtitle + (awards_line.empty() ? "" : " | " + awards_line));
    // Raised last, so a listener finds the results filled in and the turn machine already stopped.
    if (Game* game = _mc._game()) game->match_ended.emit(winner_id);
}

// Bypasses _on_match_over, so the companion is not asked whether to show results or to change the
// subtitle.
void MatchEnd::complete_mission(const std::string& text) {
    if (TurnMachine* tm = _mc._turn_machine.get())
        if (ZorpActor* z = tm->active_zorp_as<ZorpActor>()) z->set_active(false);
    _present_match_results(_local_player_team_id(), "VICTORY", text, true);
}

// The companion may handle leaving itself; failing that it may name a scene, and an empty name
// leads to the main menu.
void MatchEnd::_on_results_continue() {
    Game* game = _mc._game();
    if (game == nullptr) return;
    MatchCompanion* companion = _mc.companion();
    if (companion != nullptr && companion->take_results_continue()) return;
    const std::string exit = companion != nullptr ? companion->results_exit_scene() : std::string();
    if (exit.empty()) game->open_main_menu();
    else game->go_to(exit);
}

// A linked companion's answer stands even when it is -1, while an unlinked one with -1 is passed
// over. Then the first team not played by the computer counts, and 0 when there is none.
int MatchEnd::_local_player_team_id() const {
    // Linked machines say it even when this one plays no team (a spectator, the server).
    if (const MatchCompanion* companion = _mc.companion();
        companion != nullptr && (companion->links_machines() || companion->local_team() >= 0))
        return companion->local_team();
    for (const TeamRecord& team : _mc._teams.match_teams())
        if (!team.is_ai) return team.id;
    return 0;
}

std::string MatchEnd::_team_name(int team_id) const {
    for (const TeamRecord& team : _mc._teams.match_teams())
        if (team.id == team_id) {
            if (!team.name.empty()) return team.name;
            // The first team with this id ends the search, named or not; team 3 without a name
            // becomes "Team 3".
            break;
        }
    char line[32];
    std::snprintf(line, sizeof line, "Team %d", team_id);
    return line;
}

// --- awards ------------------------------------------------------------------------------------

std::vector<std::string> MatchEnd::_build_match_awards() const {
    // A given list counts even when it is empty: the card then has no awards and nothing is
    // computed.
    if (_given_awards) return *_given_awards;
    std::vector<Node*> creatures;
    if (const SceneTree* st = _mc.tree()) creatures = st->nodes_in_group("zorps");
    return compute_match_awards(creatures);
}

// One pass keeps the best creature so far for each award. A full tie stays with the earlier
// creature, so the order of the list can decide an award.
std::vector<std::string> MatchEnd::compute_match_awards(const std::vector<Node*>& creatures) {
    std::vector<const ZorpActor*> zorps;
    for (const Node* n : creatures)
        if (const auto* z = dynamic_cast<const ZorpActor*>(n)) zorps.push_back(z);
    std::vector<std::string> out;
    if (zorps.empty()) return out;

    // Damage sums closer than this count as equal, but only for "Most useless"; the other awards
    // compare exactly.
    constexpr double TIE = 0.00001;
    const ZorpActor* killer = nullptr;
    const ZorpActor* damager = nullptr;
    const ZorpActor* useless = nullptr;
    const ZorpActor* bag = nullptr;
    const ZorpActor* first_dead = nullptr;
    const ZorpActor* swimmer = nullptr;
    // An earlier death number; a creature without one never beats one that has it.
    const auto died_sooner = [](const ZorpActor* z, const ZorpActor* than) {
        if (than == nullptr) return true;
        if (z->stats().death_index < 0) return false;
        // Death number 3 beats 5, and 5 beats a creature that has none (-1).
        return than->stats().death_index < 0 || z->stats().death_index < than->stats().death_index;
    };
    for (const ZorpActor* z : zorps) {
        // At least one kill is required. Of two creatures with 2 kills each, the one that dealt
        // more damage wins.
        if (z->stats().kills > 0 &&
            (killer == nullptr || z->stats().kills > killer->stats().kills ||
             (z->stats().kills == killer->stats().kills && z->stats().damage_dealt > killer->stats().damage_dealt)))
            killer = z;
        if (damager == nullptr || z->stats().damage_dealt > damager->stats().damage_dealt) damager = z;
        // Least damage dealt, then fewest kills, then most damage taken: of two that dealt 0 and
        // killed nobody, the one that took 70 beats the one that took 40.
        if (useless == nullptr) {
            useless = z;
        } else if (std::abs(z->stats().damage_dealt - useless->stats().damage_dealt) > TIE) {
            if (z->stats().damage_dealt < useless->stats().damage_dealt) useless = z;
        } else if (z->stats().kills != useless->stats().kills) {
            if (z->stats().kills < useless->stats().kills) useless = z;
        } else if (z->stats().damage_taken > useless->stats().damage_taken) {
            useless = z;
        }
        if (bag == nullptr || z->stats().damage_taken > bag->stats().damage_taken) bag = z;
        // The check for a death number is needed here because died_sooner accepts anyone while the
        // award has no holder.
        if (z->stats().death_index >= 0 && died_sooner(z, first_dead)) first_dead = z;
        if (z->stats().drowned && died_sooner(z, swimmer)) swimmer = z;
    }

    const auto whole = [](double v) { return static_cast<long>(std::lround(v)); };
    char line[256];
    if (killer != nullptr) {
        std::snprintf(line, sizeof line, "Biggest killer: %s (%d)", killer->zorp_name().c_str(), killer->stats().kills);
        out.emplace_back(line);
    }
    // The bound applies before rounding: 0.9 gets no line although it would print as 1. The
    // pointer is set because the list is not empty.
    if (damager->stats().damage_dealt >= 1.0) {
        std::snprintf(line, sizeof line, "Most damage: %s (%ld)", damager->zorp_name().c_str(),
                      whole(damager->stats().damage_dealt));
        out.emplace_back(line);
    }
    std::snprintf(line, sizeof line, "Most useless: %s (%ld dmg)", useless->zorp_name().c_str(),
                  whole(useless->stats().damage_dealt));
    out.emplace_back(line);
    // One creature is not named both useless and punching bag; the award is then dropped, not
    // passed to the runner-up.
    if (bag->stats().damage_taken >= 1.0 && bag != useless) {
        std::snprintf(line, sizeof line, "Punching bag: %s (%ld taken)", bag->zorp_name().c_str(),
                      whole(bag->stats().damage_taken));
        out.emplace_back(line);
    }
    if (first_dead != nullptr) out.push_back("First to die: " + first_dead->zorp_name());
    if (swimmer != nullptr) out.push_back("Went for a swim: " + swimmer->zorp_name());
    return out;
}

}  // namespace zorps
