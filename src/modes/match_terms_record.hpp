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

// Every key of the terms, in file order, for both writing and reading (raw terms are read
// through it too, see MatchTerms::normalize).
template <typename Record, typename Visit>
void match_terms_fields(Record& t, Visit&& visit) {
    visit("scheme_id", t.scheme_id);
    visit("damage_scale", t.damage_scale);
    visit("blast_scale", t.blast_scale);
    visit("turn_time", t.turn_time);
    visit("retreat_time", t.retreat_time);
    visit("sudden_death", t.sudden_death);
    visit("zorp_health", t.zorp_health);
}

void to_json(nlohmann::ordered_json& j, const MatchTermsRecord& t);
void to_json(nlohmann::json& j, const MatchTermsRecord& t);
// Read as MatchTerms::normalize reads raw terms: nested "terms" win, values are clamped.
void from_json(const nlohmann::json& j, MatchTermsRecord& t);
void from_json(const nlohmann::ordered_json& j, MatchTermsRecord& t);

}  // namespace zorps
