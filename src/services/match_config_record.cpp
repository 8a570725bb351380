/*
 * Converts a match configuration to and from JSON through one key list used in both directions, so
 * a field added there is both written and read.
 */
#include "services/match_config_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

namespace {

constexpr std::string_view TAG = "match";
constexpr std::string_view WHAT = "match configuration";

// Every key of a match configuration, in file order.
template <typename Record, typename Visit>
void fields(Record& config, Visit&& visit) {
    visit("seed", config.seed);
    visit("scheme_id", config.scheme_id);
    visit("map_theme", config.map_theme);
    visit("layout_id", config.layout_id);
    visit("weather", config.weather);
    visit("teams", config.teams);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const MatchConfigRecord& config) {
    // Writing is offered for the ordered json type only, since the plain one would sort the keys.
    j = record_json::write_fields(config, [](auto& r, auto&& visit) { fields(r, visit); });
}

void from_json(const nlohmann::json& j, MatchConfigRecord& config) {
    record_json::read_fields(j, config, [](auto& r, auto&& visit) { fields(r, visit); }, TAG, WHAT);
}

}  // namespace zorps
