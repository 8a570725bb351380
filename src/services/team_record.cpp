#include "services/team_record.hpp"

#include "engine/core/log.hpp"
#include "services/record_json.hpp"

namespace zorps {

namespace {

constexpr std::string_view TAG = "teams";
constexpr std::string_view WHAT = "team record";

template <typename Json>
void read_looks(const Json& j, TeamRecord& team) {
    const auto it = j.find("zorp_looks");
    if (it == j.end()) return;
    if (!it->is_object()) {
        record_json::log_wrong_type(TAG, WHAT, "zorp_looks", it->type_name(), "an object");
        return;
    }
    for (auto kv = it->begin(); kv != it->end(); ++kv) {
        if (!kv.value().is_object()) {
            engine_log(LogLevel::Warning, TAG, "team record: look of \"" + kv.key() + "\" is not an object; skipped");
            continue;
        }
        team.zorp_looks[kv.key()] = kv.value().template get<LookRecord>();
    }
}

template <typename Json>
void read_team(const Json& j, TeamRecord& team) {
    using record_json::read;
    team = TeamRecord{};
    if (!j.is_object()) return;
    read(j, "id", team.id, TAG, WHAT);
    read(j, "name", team.name, TAG, WHAT);
    read(j, "color_index", team.color_index, TAG, WHAT);
    read(j, "zorp_names", team.zorp_names, TAG, WHAT);
    read_looks(j, team);
    read(j, "is_ai", team.is_ai, TAG, WHAT);
    read(j, "ai_difficulty", team.ai_difficulty, TAG, WHAT);
    read(j, "special_weapon", team.special_weapon, TAG, WHAT);
    read(j, "grave", team.grave, TAG, WHAT);
    read(j, "flag", team.flag, TAG, WHAT);
    read(j, "fanfare", team.fanfare, TAG, WHAT);
    read(j, "speech_bank", team.speech_bank, TAG, WHAT);
    read(j, "alliance_color", team.alliance_color, TAG, WHAT);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const TeamRecord& team) {
    j = nlohmann::ordered_json::object();
    j["id"] = team.id;
    j["name"] = team.name;
    j["color_index"] = team.color_index;
    j["zorp_names"] = team.zorp_names;
    nlohmann::ordered_json looks = nlohmann::ordered_json::object();
    for (const auto& [name, look] : team.zorp_looks) {
        nlohmann::ordered_json l;
        to_json(l, look);
        looks[name] = std::move(l);
    }
    j["zorp_looks"] = std::move(looks);
    j["is_ai"] = team.is_ai;
    j["ai_difficulty"] = team.ai_difficulty;
    j["special_weapon"] = team.special_weapon;
    j["grave"] = team.grave;
    j["flag"] = team.flag;
    j["fanfare"] = team.fanfare;
    j["speech_bank"] = team.speech_bank;
    j["alliance_color"] = team.alliance_color;
}

void to_json(nlohmann::json& j, const TeamRecord& team) {
    nlohmann::ordered_json o;
    to_json(o, team);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, TeamRecord& team) { read_team(j, team); }
void from_json(const nlohmann::ordered_json& j, TeamRecord& team) { read_team(j, team); }

}  // namespace zorps
