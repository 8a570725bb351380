/*
 * Converts a team record to and from JSON, in both the ordered and the plain nlohmann type.
 * Writing and reading walk one shared field list, so a key added there is handled in both
 * directions.
 */
#include "services/team_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

namespace {

constexpr std::string_view TAG = "teams";
constexpr std::string_view WHAT = "team record";

// Every key of a team record, in file order.
template <typename Record, typename Visit>
void fields(Record& team, Visit&& visit) {
    // These names are the file format: after renaming one, older files would load that field as
    // its default.
    visit("id", team.id);
    visit("name", team.name);
    visit("color_index", team.color_index);
    visit("zorp_names", team.zorp_names);
    visit("zorp_looks", team.zorp_looks);
    visit("is_ai", team.is_ai);
    visit("ai_difficulty", team.ai_difficulty);
    visit("special_weapon", team.special_weapon);
    visit("grave", team.grave);
    visit("flag", team.flag);
    visit("fanfare", team.fanfare);
    visit("speech_bank", team.speech_bank);
    visit("alliance_color", team.alliance_color);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const TeamRecord& team) {
    // The lambda is generic so that the same list serves a const record here and a mutable one
    // when reading.
    j = record_json::write_fields(team, [](auto& r, auto&& visit) { fields(r, visit); });
}

void to_json(nlohmann::json& j, const TeamRecord& team) {
    nlohmann::ordered_json o;
    to_json(o, team);
    // Plain json sorts its keys, so the field order is lost here; files that need it must use the
    // ordered overload.
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, TeamRecord& team) {
    record_json::read_fields(j, team, [](auto& r, auto&& visit) { fields(r, visit); }, TAG, WHAT);
}
void from_json(const nlohmann::ordered_json& j, TeamRecord& team) {
    record_json::read_fields(j, team, [](auto& r, auto&& visit) { fields(r, visit); }, TAG, WHAT);
}

}  // namespace zorps
