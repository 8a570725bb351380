#pragma once

#include <string>
#include <vector>

namespace zorps {

// The part of a match team the turn order is built from: its "id" and "zorp_names".
struct TurnTeam {
    int id = 0;
    std::vector<std::string> zorp_names;

    bool operator==(const TurnTeam&) const = default;
};

}  // namespace zorps
