#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/team_record.hpp"

namespace zorps {

// What every machine of a shared match (online, asynchronous) builds the same match from. Fields
// in key order; a missing key keeps its default, which leaves the choice to this machine.
struct MatchConfigRecord {
    std::optional<std::uint64_t> seed;
    std::optional<std::string> scheme_id;
    std::optional<std::string> map_theme;
    std::string layout_id;  // empty: drawn from the seed
    std::string weather;    // empty: the scheme's or a drawn one
    std::vector<TeamRecord> teams;

    bool operator==(const MatchConfigRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const MatchConfigRecord& config);
// Keys of the wrong type (logged) keep the record's default; teams that are not objects are
// skipped. Anything but an object gives the defaults.
void from_json(const nlohmann::json& j, MatchConfigRecord& config);

}  // namespace zorps
