#include "modes/match_terms_record.hpp"

#include "modes/match_terms.hpp"

namespace zorps {

void to_json(nlohmann::ordered_json& j, const MatchTermsRecord& t) {
    j = nlohmann::ordered_json::object();
    j["scheme_id"] = t.scheme_id;
    j["damage_scale"] = t.damage_scale;
    j["blast_scale"] = t.blast_scale;
    j["turn_time"] = t.turn_time;
    j["retreat_time"] = t.retreat_time;
    j["sudden_death"] = t.sudden_death;
    j["zorp_health"] = t.zorp_health;
}

void to_json(nlohmann::json& j, const MatchTermsRecord& t) {
    nlohmann::ordered_json o;
    to_json(o, t);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, MatchTermsRecord& t) { t = MatchTerms::normalize(j); }
void from_json(const nlohmann::ordered_json& j, MatchTermsRecord& t) { t = MatchTerms::normalize(j); }

}  // namespace zorps
