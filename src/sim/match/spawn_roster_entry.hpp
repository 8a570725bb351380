#pragma once

#include <string>

#include "services/team_record.hpp"

namespace zorps {

// One creature still to be spawned at match start.
struct SpawnRosterEntry {
    // The match team itself (an entry of the controller's match_teams, which stays put once the
    // mode has chosen it), not a copy.
    const TeamRecord* team = nullptr;
    std::string zorp_name = "Zorp";
    // Position of the name in its team's zorp_names, from 0.
    int name_i = 0;
    bool is_ai = false;
    // Right-hand side of a classic sides spawn: a computer team, or a team whose id is 2 or odd.
    bool on_right = false;

    int team_id() const { return team != nullptr ? team->id : 0; }
};

}  // namespace zorps
