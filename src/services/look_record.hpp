#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zorps {

// A creature's look: which of the three sprite sets, and its accessories ("none" for none).
struct LookRecord {
    int body_id = 1;
    std::string eyes = "none";
    std::string mouth = "none";
    std::string hat = "none";

    bool operator==(const LookRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const LookRecord& look);
void to_json(nlohmann::json& j, const LookRecord& look);
// Missing keys keep their defaults; a value of the wrong type is logged and its default kept.
void from_json(const nlohmann::json& j, LookRecord& look);
void from_json(const nlohmann::ordered_json& j, LookRecord& look);

}  // namespace zorps
