#pragma once

#include <string>
#include <vector>

#include "services/scheme_record.hpp"
#include "services/team_record.hpp"
#include "sim/match/spawn_roster_entry.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// The match's teams, its scheme with the match terms, and who steers in each mode.
class MatchTeams {
public:
    explicit MatchTeams(MatchController& mc) : _mc(mc) {}

    void _configure_mode();
    bool _team_is_ai(int team_id) const;
    // This machine's keys steer the active creature.
    bool _human_controls_active_zorp() const;
    // A player's intents steer it (this machine's, a peer's or a replay's), not the computer.
    bool _player_controls_active_zorp() const;
    bool _is_ai_turn_active() const;
    ZorpActor* _active_zorp() const;
    // This machine's rules decide the match, as its companion answers (all but an online client).
    bool _decides_match() const;
    // The match team with that id, an empty record when none.
    TeamRecord _team_data(int team_id) const;
    std::string _resolve_spawn_mode() const;
    std::vector<SpawnRosterEntry> _build_spawn_roster() const;
    // The raw scheme of scheme_id (no match terms).
    SchemeRecord _raw_scheme() const;
    SchemeRecord _resolved_scheme();
    // The part's state, read by the hub, the other parts and the tests.
    const std::vector<TeamRecord>& match_teams() const { return _match_teams; }

private:
    friend struct testing::MatchProbe;
    std::vector<TeamRecord> _match_teams;
    MatchController& _mc;
};

}  // namespace zorps
