/*
 * Reads, clamps and applies the adjustable rules of a match. JSON from either nlohmann type passes
 * through shared templates into a record, and the clamping overload of normalize is the last step
 * for raw terms and settings alike. summary and apply_to_scheme clamp again, so they accept a
 * record built by hand. A turn or retreat time of 0 stands for the scheme's own time.
 */
#include "modes/match_terms.hpp"

#include "services/record_json.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorps {

namespace {

constexpr std::string_view TAG = "terms";
constexpr std::string_view WHAT = "match terms";

template <typename Json>
void read_keys(const Json& obj, MatchTermsRecord& t) {
    record_json::read_fields_over(obj, t, [](auto& r, auto&& visit) { match_terms_fields(r, visit); }, TAG, WHAT);
}

template <typename Json>
MatchTermsRecord normalize_raw(const Json& raw) {
    MatchTermsRecord t;
    if (!raw.is_object()) return t;
    read_keys(raw, t);
    if (const auto it = raw.find("terms"); it != raw.end() && it->is_object()) read_keys(*it, t);
    return MatchTerms::normalize(t);
}

template <typename Json>
MatchTermsRecord merge_config(const Json& config) {
    if (!config.is_object()) return MatchTerms::defaults();
    // Works on a copy because the input is const. The copy keeps its "terms" key, so normalize_raw
    // reads the nested values a second time and finds the same ones.
    Json merged = config;
    if (const auto it = config.find("terms"); it != config.end() && it->is_object()) {
        for (auto kv = it->begin(); kv != it->end(); ++kv) merged[kv.key()] = kv.value();
    }
    return normalize_raw(merged);
}

double clamp_scale(double v, double fallback) {
    // NaN has to be caught first: every ordered comparison with it is false, so std::clamp would
    // hand it back unchanged. Infinities do clamp, to 0.5 or 2.0.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, 0.5, 2.0);
}

}  // namespace

MatchTermsRecord MatchTerms::defaults() { return MatchTermsRecord{}; }

MatchTermsRecord MatchTerms::from_settings(const Settings& settings) {
    MatchTermsRecord t;
    t.scheme_id = settings.default_scheme_id;
    t.damage_scale = settings.default_damage_scale;
    t.blast_scale = settings.default_blast_scale;
    return normalize(t);
}

MatchTermsRecord MatchTerms::normalize(const nlohmann::json& raw) { return normalize_raw(raw); }
MatchTermsRecord MatchTerms::normalize(const nlohmann::ordered_json& raw) { return normalize_raw(raw); }

MatchTermsRecord MatchTerms::normalize(const MatchTermsRecord& terms) {
    const MatchTermsRecord d;
    MatchTermsRecord t = terms;
    t.damage_scale = clamp_scale(t.damage_scale, d.damage_scale);
    t.blast_scale = clamp_scale(t.blast_scale, d.blast_scale);
    // Negative times become 0, which later keeps the scheme's time.
    t.turn_time = std::max(0, t.turn_time);
    t.retreat_time = std::max(0, t.retreat_time);
    t.zorp_health = std::clamp(t.zorp_health, 50, 200);
    return t;
}

MatchTermsRecord MatchTerms::merge_from_config(const nlohmann::json& config) { return merge_config(config); }
MatchTermsRecord MatchTerms::merge_from_config(const nlohmann::ordered_json& config) {
    return merge_config(config);
}

std::string MatchTerms::summary(const MatchTermsRecord& terms, const Schemes& schemes) {
    const MatchTermsRecord t = normalize(terms);
    const SchemeRecord scheme = schemes.get_scheme(t.scheme_id);
    // Shows the time that will be played: terms of 0 over a scheme of 45 print 45s, terms of 30
    // print 30s.
    const int turn = t.turn_time > 0 ? t.turn_time : scheme.turn_time;
    const int retreat = t.retreat_time > 0 ? t.retreat_time : scheme.retreat_time;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s \u00b7 dmg\u00d7%.2f \u00b7 blast\u00d7%.2f \u00b7 %ds/%ds \u00b7 HP %d%s",
                  scheme.display_name.c_str(), t.damage_scale, t.blast_scale, turn, retreat, t.zorp_health,
                  t.sudden_death ? " \u00b7 SD" : "");
    return buf;
}

SchemeRecord MatchTerms::apply_to_scheme(const SchemeRecord& scheme, const MatchTermsRecord& terms) {
    const MatchTermsRecord t = normalize(terms);
    SchemeRecord s = scheme;
    if (t.turn_time > 0) s.turn_time = t.turn_time;
    if (t.retreat_time > 0) s.retreat_time = t.retreat_time;
    // Unlike the times, these have no value meaning "keep the scheme's", so the copy loses the
    // scheme's own.
    s.sudden_death = t.sudden_death;
    s.health = t.zorp_health;
    s.damage_scale = t.damage_scale;
    s.blast_scale = t.blast_scale;
    return s;
}

std::vector<std::string> MatchTerms::power_preset_names() {
    std::vector<std::string> names;
    for (const auto& p : POWER_PRESETS) names.emplace_back(p.name);
    return names;
}

PowerScales MatchTerms::preset_values(std::string_view name) {
    for (const auto& p : POWER_PRESETS) {
        if (p.name == name) return {p.damage_scale, p.blast_scale};
    }
    // The same pair as the Standard entry, written out here, so a change to that table row needs
    // one here too.
    return {1.0, 1.15};
}

int MatchTerms::nearest_preset_index(double damage_scale, double blast_scale) {
    int index = 0;
    double best = 0.0;
    for (int i = 0; i < static_cast<int>(POWER_PRESETS.size()); ++i) {
        const auto& p = POWER_PRESETS[static_cast<std::size_t>(i)];
        // Scales 1.1 and 1.25 differ from Standard by 0.1 + 0.1 = 0.2 and from Heavy by 0.05 +
        // 0.05 = 0.1, so index 2 wins. The 1e-9 margin keeps rounding noise from deciding a tie
        // for the later preset.
        const double error = std::abs(p.damage_scale - damage_scale) + std::abs(p.blast_scale - blast_scale);
        // A later preset wins only when clearly nearer, so a tie keeps the first.
        if (i == 0 || error < best - 1e-9) {
            best = error;
            index = i;
        }
    }
    return index;
}

}  // namespace zorps
