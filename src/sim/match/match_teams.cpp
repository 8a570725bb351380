/*
 * Settles which teams and which scheme the next match uses, and answers questions about the
 * creature whose turn it is. _configure_mode comes first: it fills _match_teams, the list that the
 * lookups by id, the spawn mode and the spawn roster read. Who steers is worked out from two
 * sources, the active creature of the turn machine and the steering of its team, and the answer is
 * no when there is no such creature. The scheme is built in two steps, the stored record and then
 * the match terms laid over it.
 */
#include "sim/match/match_teams.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "modes/match_terms.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"

namespace zorps {

namespace {

constexpr const char* NAME_WORDS[6] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};

// The first `count` characters of UTF-8 text (never half a character).
std::string first_chars(const std::string& text, int count) {
    std::size_t i = 0;
    int chars = 0;
    while (i < text.size() && chars < count) {
        // A lead byte and the continuation bytes after it (10xxxxxx) count as one character: in
        // "Zoé" the last letter takes two bytes, so three characters end at byte 4.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return text.substr(0, i);
}

// A team fields exactly `count` creatures: its first names, then made-up ones.
void fit_zorp_names(TeamRecord& team, int count) {
    if (static_cast<int>(team.zorp_names.size()) > count) {
        team.zorp_names.resize(static_cast<std::size_t>(count));
        return;
    }
    // With 4 wanted, a team "Martians" that has two names gains "Mart Alpha" and "Mart Beta": the
    // words start from the first one whatever names are already there, and come round again after
    // six.
    const std::string stem = first_chars(team.name.empty() ? std::string("Team") : team.name, 4);
    for (int word = 0; static_cast<int>(team.zorp_names.size()) < count; ++word)
        team.zorp_names.push_back(stem + " " + NAME_WORDS[word % 6]);
}

// Copies at most n records, fewer when the roster is shorter; no roster gives an empty list.
std::vector<TeamRecord> first_roster_teams(const Teams* teams, int n) {
    std::vector<TeamRecord> out;
    if (teams == nullptr) return out;
    for (int i = 0; i < n && i < static_cast<int>(teams->teams.size()); ++i) out.push_back(teams->teams[i]);
    return out;
}

}  // namespace

void MatchTeams::_configure_mode() {
    Game* game = _mc._game();
    Teams* roster = services::teams(_mc);
    // Must run before the companion is asked for, since the menu's teams and the mode's shaping
    // below both come from it. It may still be null, and then the local rules apply.
    _mc._companion.make(_mc);
    MatchCompanion* companion = _mc.companion();

    // The teams the menu fielded (a local match's slots), else the first roster teams.
    _match_teams = companion != nullptr ? companion->menu_teams() : std::vector<TeamRecord>{};
    if (_match_teams.empty()) {
        // The roster is topped up before it is copied, so that a short one can still fill the
        // match.
        if (roster) roster->ensure_min_teams(Teams::MAX_MATCH_TEAMS);
        _match_teams = first_roster_teams(roster, Teams::MAX_MATCH_TEAMS);
    }

    // Scheme of the next match; the terms' scheme wins and is written back.
    if (game) {
        _mc.scheme_id = game->current_scheme_id;
        // With "A" current and terms that name "B", both scheme_id and the game's current scheme
        // end as "B"; terms with an empty scheme name keep "A".
        if (game->match_terms) {
            if (!game->match_terms->scheme_id.empty()) _mc.scheme_id = game->match_terms->scheme_id;
            game->current_scheme_id = _mc.scheme_id;
        }
    }

    // The mode's own teams and scheme (an online match's shared configuration, an asynchronous
    // match's record).
    if (companion != nullptr && companion->shape_teams(_match_teams, _mc.scheme_id)) return;

    // Stopping here also keeps front() below from running on an empty list.
    if (_match_teams.empty()) {
        _mc._log_warn("match", "configure_mode produced zero teams \u2014 aborting start");
        return;
    }

    // A local match.
    const int per_team = _match_teams.size() >= 3 ? 3 : 4;
    // Two teams field 4 creatures each, 8 in all; three teams field 3 each, 9 in all.
    for (TeamRecord& team : _match_teams) fit_zorp_names(team, per_team);
    // The first team goes to a person whatever its record says. Teams shaped by the companion have
    // returned above, so neither this nor the name fitting touches them.
    _match_teams.front().is_ai = false;
}

// An id that no match team has counts as not played by the computer.
bool MatchTeams::_team_is_ai(int team_id) const {
    for (const TeamRecord& t : _match_teams)
        if (t.id == team_id) return t.is_ai;
    return false;
}

bool MatchTeams::_human_controls_active_zorp() const {
    const ZorpActor* z = _active_zorp();
    return z != nullptr && _mc._steering.local_input_drives(z->team_id());
}

bool MatchTeams::_player_controls_active_zorp() const {
    const ZorpActor* z = _active_zorp();
    return z != nullptr && _mc._steering.steering_of(z->team_id()) != Steering::COMPUTER;
}

bool MatchTeams::_is_ai_turn_active() const {
    const ZorpActor* z = _active_zorp();
    if (z == nullptr) return false;
    const TurnMachine::State s = _mc._turn_machine->state;
    if (s != TurnMachine::State::ACTIVE && s != TurnMachine::State::RETREAT) return false;
    // A replay plays the recorded player's intents, tools included; nobody runs them for it.
    const Steering steering = _mc._steering.steering_of(z->team_id());
    // True for a remote peer's team as well, not just for the computer's.
    return steering == Steering::COMPUTER || steering == Steering::REMOTE;
}

// A creature queued for deletion still has a pointer, but counts as none here, so callers don't
// act on one that is about to go.
ZorpActor* MatchTeams::_active_zorp() const {
    if (!_mc._turn_machine) return nullptr;
    ZorpActor* z = _mc._turn_machine->active_zorp_as<ZorpActor>();
    return z != nullptr && !z->is_queued_for_deletion() ? z : nullptr;
}

bool MatchTeams::_decides_match() const {
    const MatchCompanion* companion = _mc.companion();
    return companion == nullptr || companion->decides_match();
}

TeamRecord MatchTeams::_team_data(int team_id) const {
    for (const TeamRecord& t : _match_teams)
        if (t.id == team_id) return t;
    return {};
}

// The first answer wins: the companion's own mode, then the game's setting if it is a listed one
// ("random" becomes "scatter"), then "sides".
std::string MatchTeams::_resolve_spawn_mode() const {
    const Game* game = _mc._game();
    if (game == nullptr) return "sides";
    if (const MatchCompanion* companion = _mc.companion()) {
        std::string own = companion->spawn_mode(_match_teams.size());
        if (!own.empty()) return own;
    }
    if (game->spawn_mode == "random") return "scatter";
    for (std::string_view m : Game::SPAWN_MODES)
        if (game->spawn_mode == m) return std::string(m);
    return "sides";
}

// Each entry points into _match_teams, so a roster is good only until that list is rebuilt or
// resized. A team without names still gets one entry.
std::vector<SpawnRosterEntry> MatchTeams::_build_spawn_roster() const {
    std::vector<SpawnRosterEntry> roster;
    for (const TeamRecord& team : _match_teams) {
        static const std::vector<std::string> ONE_ZORP{"Zorp"};
        const std::vector<std::string>& names = team.zorp_names.empty() ? ONE_ZORP : team.zorp_names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            SpawnRosterEntry e;
            e.team = &team;
            e.zorp_name = names[i];
            e.name_i = static_cast<int>(i);
            e.is_ai = team.is_ai;
            // Of teams 0 to 4 steered by people, only 0 and 4 stay on the left; a computer team
            // goes right whatever its id.
            e.on_right = team.is_ai || team.id == 2 || team.id % 2 != 0;
            roster.push_back(std::move(e));
        }
    }
    return roster;
}

SchemeRecord MatchTeams::_raw_scheme() const {
    if (const Schemes* schemes = services::schemes(_mc)) return schemes->get_scheme(_mc.scheme_id);
    return SchemeRecord{};
}

SchemeRecord MatchTeams::_resolved_scheme() {
    Game* game = _mc._game();
    MatchTermsRecord terms = MatchTerms::defaults();
    if (game != nullptr) {
        // The terms are taken from the settings once and kept in the game, so later calls use the
        // same terms even if the settings change meanwhile. Without a game the defaults apply and
        // nothing is kept.
        if (!game->match_terms) {
            const Settings* settings = services::settings(_mc);
            game->match_terms = settings ? MatchTerms::from_settings(*settings) : MatchTerms::defaults();
        }
        terms = *game->match_terms;
    }
    return MatchTerms::apply_to_scheme(_raw_scheme(), terms);
}

}  // namespace zorps
