#pragma once

#include "modes/match_terms_record.hpp"
#include "services/scheme_record.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zorps {

class Schemes;
class Settings;

// The damage and blast scales of a power preset.
struct PowerScales {
    double damage_scale = 1.0;
    double blast_scale = 1.15;

    bool operator==(const PowerScales&) const = default;
};

// Stateless operations on match terms: making them from the settings or a match
// configuration, clamping them, showing them and laying them over a scheme.
class MatchTerms {
public:
    struct PowerPreset {
        std::string_view name;
        double damage_scale;
        double blast_scale;
    };
    static constexpr std::array<PowerPreset, 4> POWER_PRESETS = {{
        {"Soft", 0.85, 1.0},
        {"Standard", 1.0, 1.15},
        {"Heavy", 1.15, 1.3},
        {"Brutal", 1.3, 1.45},
    }};

    MatchTerms() = delete;

    static MatchTermsRecord defaults();
    // The defaults with the settings' scheme and scales, normalised.
    static MatchTermsRecord from_settings(const Settings& settings);

    // Raw terms: the seven keys at the top level, then again under "terms" (which win); other
    // keys dropped, values of the wrong type logged and left at their default; then clamped.
    static MatchTermsRecord normalize(const nlohmann::json& raw);
    static MatchTermsRecord normalize(const nlohmann::ordered_json& raw);
    // Clamps a record already made.
    static MatchTermsRecord normalize(const MatchTermsRecord& terms);

    // The terms of a match configuration: its nested "terms" copied over its top level.
    static MatchTermsRecord merge_from_config(const nlohmann::json& config);
    static MatchTermsRecord merge_from_config(const nlohmann::ordered_json& config);

    // "Intermediate · dmg×1.00 · blast×1.15 · 45s/5s · HP 100 · SD"
    static std::string summary(const MatchTermsRecord& terms, const Schemes& schemes);

    // A copy of `scheme` with the terms laid over it: times when above 0, sudden death and
    // health always, plus the two scales.
    static SchemeRecord apply_to_scheme(const SchemeRecord& scheme, const MatchTermsRecord& terms);

    static std::vector<std::string> power_preset_names();
    // "Standard" for a name that is not a preset.
    static PowerScales preset_values(std::string_view name);
    // The index of the preset nearest these scales (smallest sum of the two differences); on a
    // tie the earlier preset.
    static int nearest_preset_index(double damage_scale, double blast_scale);
};

}  // namespace zorps
