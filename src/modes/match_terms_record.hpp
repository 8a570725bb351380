#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zorps {

// The rules the players of a match agree on, laid over its scheme. Fields in key order.
struct MatchTermsRecord {
    std::string scheme_id = "intermediate";
    double damage_scale = 1.0;
    double blast_scale = 1.15;
    int turn_time = 0;     // seconds; 0 keeps the scheme's
    int retreat_time = 0;  // seconds; 0 keeps the scheme's
    bool sudden_death = true;
    int zorp_health = 100;

    bool operator==(const MatchTermsRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const MatchTermsRecord& t);
void to_json(nlohmann::json& j, const MatchTermsRecord& t);
// Read as MatchTerms::normalize reads raw terms: nested "terms" win, values are clamped.
void from_json(const nlohmann::json& j, MatchTermsRecord& t);
void from_json(const nlohmann::ordered_json& j, MatchTermsRecord& t);

}  // namespace zorps
