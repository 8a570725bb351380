#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/task.hpp"
#include "services/match_config_record.hpp"
#include "services/team_record.hpp"

namespace zorps {

// What the rules core asks of the companion of its match (an online session's machine, a
// campaign mission, a training lesson, a ladder rank, an asynchronous match's driver): who steers
// the teams and the few things a mode decides. It hears everything else from the match's events.
// One at most per match, chosen once and made at the start of the start-up by the maker the
// program registers (MadeFace<MatchCompanion>::set_maker); it is a node under the match and ends
// with it. Every mode's match has one (a local match's answers its menu's questions); without
// one, the teams' records say who steers (local keys or the computer).
class MatchCompanion {
public:
    virtual ~MatchCompanion() = default;

    // Runs before the seeds. False: the match cannot be played and the companion has already
    // left it; the start-up stops.
    virtual Task<bool> prepare() { co_return true; }
    // The teams the menu fielded (a local match's slots, the computer on all but the first),
    // empty for the roster's first teams.
    virtual std::vector<TeamRecord> menu_teams() { return {}; }
    // The mode's teams and scheme in place of the menu's `teams` (the player's first). False:
    // the mode has none of its own and the teams of a local match are fielded.
    virtual bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) = 0;
    // True when begin_match() starts the turns itself instead of the start-up.
    virtual bool starts_turns() const { return false; }
    // The last step of the start-up.
    virtual Task<void> begin_match() { co_return; }
    // The team this machine's player plays, -1 when the teams say it.
    virtual int local_team() const { return -1; }
    // Whether the local user may play the team's turn now (an asynchronous match hands it only
    // while the service gives this player the turn).
    virtual bool hands_turn(int team_id) const {
        (void)team_id;
        return true;
    }
    // This machine's rules decide the match. False: it shows what another machine decided (an
    // online client follows the server) and its own intents only travel.
    virtual bool decides_match() const { return true; }
    // Other machines play this match: the link to them is made once the creatures stand, and
    // every team but the local player's is steered from there.
    virtual bool links_machines() const { return false; }
    // The team that opens as the mode's record fixes it (-1: the order as listed), none when the
    // order is drawn.
    virtual std::optional<int> opening_team() const { return std::nullopt; }
    // A recorded turn plays back: it brings its own wind.
    virtual bool replays_turn() const { return false; }
    // The match is over. True: the companion takes it from here and no results are shown.
    virtual bool take_match_over(int winner_id) {
        (void)winner_id;
        return false;
    }
    // The teams other than the local player's replay what their players recorded.
    virtual bool replays_others() const { return false; }
    // The world is built from the match's shared configuration alone: no pre-baked map, no
    // fresh seed of this machine's.
    virtual bool builds_shared_world() const { return false; }
    // The configuration every machine of the match builds the same world from (seed, theme,
    // layout, weather), none when this machine draws its own.
    virtual std::optional<MatchConfigRecord> shared_config() const { return std::nullopt; }
    // The arena kind the layout is drawn from ("any": all), as a local match's menu picks it.
    virtual std::string arena_filter() const { return "any"; }
    // A match of three or more teams on any arena may be moved onto islands.
    virtual bool may_draw_islands() const { return false; }
    // The menu's "pick" lets the players place their creatures by hand.
    virtual bool places_by_hand() const { return false; }
    // A checkpoint to restore: the match is already under way.
    virtual bool resumes_checkpoint() const { return false; }
    // How the `team_count` teams stand at the start, empty for the menu's choice.
    virtual std::string spawn_mode(std::size_t team_count) const {
        (void)team_count;
        return {};
    }
    // The first word of the match's banner, empty for the usual one.
    virtual std::string banner_head() const { return {}; }
    // The theme is drawn at random whatever the menu chose (a mission's map).
    virtual bool draws_theme() const { return false; }
    // The layout is drawn among the safe ones (a lesson, a campaign's first mission). May draw
    // from the match's `rng`, as part of the layout's draws.
    virtual bool wants_safe_layout(RandomNumberGenerator& rng) {
        (void)rng;
        return false;
    }
    // The local player may be shown the elimination card in a match of three or more teams.
    virtual bool offers_elimination_card() const { return true; }
    // The match shows its results when it ends (a lesson has none: its player leaves through
    // the pause action).
    virtual bool shows_results() const { return true; }
    // The results' continue. True: the companion leads on from here (an online match leaves its
    // session for the lobby).
    virtual bool take_results_continue() { return false; }
    // The player leaves through the pause menu: the companion lets go of what it holds (an
    // online match leaves its session).
    virtual void leave() {}
    // The screen the results' continue leads to, empty for the main menu.
    virtual std::string results_exit_scene() const { return {}; }
    // The line under the results' title, in the mode's words.
    virtual std::string results_subtitle(int winner_id, bool player_won, const std::string& subtitle) {
        (void)winner_id;
        (void)player_won;
        return subtitle;
    }
};

}  // namespace zorps
