/*
 * Writes match terms as JSON in their listed field order, and reads them by handing the whole
 * value to MatchTerms::normalize.
 */
#include "modes/match_terms_record.hpp"

#include "modes/match_terms.hpp"
#include "services/record_json.hpp"

namespace zorps {

void to_json(nlohmann::ordered_json& j, const MatchTermsRecord& t) {
    j = record_json::write_fields(t, [](auto& r, auto&& visit) { match_terms_fields(r, visit); });
}

void to_json(nlohmann::json& j, const MatchTermsRecord& t) {
    nlohmann::ordered_json o;
    to_json(o, t);
    // Plain nlohmann::json sorts its keys, so the field order survives only in the ordered writer.
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, MatchTermsRecord& t) { t = MatchTerms::normalize(j); }
void from_json(const nlohmann::ordered_json& j, MatchTermsRecord& t) { t = MatchTerms::normalize(j); }

}  // namespace zorps
