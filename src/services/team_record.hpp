#pragma once

#include "services/look_record.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace zorps {

// A roster team. Fields in the order records are made and written.
struct TeamRecord {
    int id = 0;
    std::string name;
    int color_index = 0;  // into the six team colours, taken mod 6
    std::vector<std::string> zorp_names;
    std::map<std::string, LookRecord> zorp_looks;  // creature name -> look
    bool is_ai = false;
    int ai_difficulty = 3;
    std::string special_weapon;
    std::string grave = "cross";
    std::string flag = "default";
    std::string fanfare = "default";
    std::string speech_bank = "british_lab";
    int alliance_color = 0;

    bool operator==(const TeamRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const TeamRecord& team);
void to_json(nlohmann::json& j, const TeamRecord& team);
// Keys that are missing or of the wrong type (logged) keep the record's default; a look that
// is not an object is skipped.
void from_json(const nlohmann::json& j, TeamRecord& team);
void from_json(const nlohmann::ordered_json& j, TeamRecord& team);

}  // namespace zorps
