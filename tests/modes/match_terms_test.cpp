/*
 * Checks the adjustable rules of a match: how they are read from loose JSON or from the settings,
 * clamped, laid over a scheme and shown as one line of text. A turn or retreat time of 0 means
 * that the scheme's own time applies, which is why most expected records hold zeros there. The
 * records are written as brace lists in the order scheme, damage, blast, turn time, retreat time,
 * sudden death, health, so a change of field order breaks them.
 */
#include "modes/match_terms.hpp"

#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/weapons.hpp"

#include <gtest/gtest.h>

namespace zorps {
namespace {

class MatchTermsTest : public ::testing::Test {
protected:
    Weapons weapons;
    // Must stay below weapons: members are built in the order of their declaration, and this one
    // takes weapons as its argument.
    Schemes schemes{weapons};
};

TEST_F(MatchTermsTest, SummaryOfTheDefaults) {
    // The default terms hold no times of their own, so 45s/5s comes from the intermediate scheme.
    EXPECT_EQ(MatchTerms::summary(MatchTerms::defaults(), schemes),
              "Intermediate · dmg×1.00 · blast×1.15 · 45s/5s · HP 100 · SD");
}

TEST_F(MatchTermsTest, SummaryTakesTheSchemeTimesAndPreset) {
    MatchTermsRecord t;
    t.scheme_id = "beginner";
    const PowerScales soft = MatchTerms::preset_values("Soft");
    t.damage_scale = soft.damage_scale;
    t.blast_scale = soft.blast_scale;
    t.sudden_death = false;
    EXPECT_EQ(MatchTerms::summary(t, schemes), "Beginner · dmg×0.85 · blast×1.00 · 60s/8s · HP 100");

    // An unknown scheme falls back to intermediate for both the name and the missing retreat time,
    // 5s. The turn time of 20 wins over the scheme's 45, and the health of 20 is shown as 50
    // because the summary clamps as well.
    t.scheme_id = "no_such_scheme";
    t.turn_time = 20;
    t.zorp_health = 20;
    EXPECT_EQ(MatchTerms::summary(t, schemes), "Intermediate · dmg×0.85 · blast×1.00 · 20s/5s · HP 50");
}

TEST_F(MatchTermsTest, NormalizeClampsEachKey) {
    // Each row upsets a key or two and expects the others at their defaults. Damage stops at 2.0,
    // blast at 0.5 from below, and health stays within 50 to 200. Times lose their fraction, and a
    // negative one becomes 0. A value of the wrong type counts as missing, so a sudden_death of 0
    // stays true, and a "terms" that is no object leaves the flat keys in force.
    const struct {
        const char* raw;
        MatchTermsRecord want;
    } cases[] = {
        {R"({"damage_scale": 3})", {"intermediate", 2.0, 1.15, 0, 0, true, 100}},
        {R"({"blast_scale": 0.2})", {"intermediate", 1.0, 0.5, 0, 0, true, 100}},
        {R"({"zorp_health": 20})", {"intermediate", 1.0, 1.15, 0, 0, true, 50}},
        {R"({"zorp_health": 999.5})", {"intermediate", 1.0, 1.15, 0, 0, true, 200}},
        {R"({"turn_time": -5, "retreat_time": 7.9})", {"intermediate", 1.0, 1.15, 0, 7, true, 100}},
        {R"({"turn_time": 45.9})", {"intermediate", 1.0, 1.15, 45, 0, true, 100}},
        {R"({"scheme_id": "pro", "sudden_death": false, "seed": 7})", {"pro", 1.0, 1.15, 0, 0, false, 100}},
        {R"({"damage_scale": 1.3, "terms": {"damage_scale": 0.85}})", {"intermediate", 0.85, 1.15, 0, 0, true, 100}},
        {R"({"damage_scale": 1.3, "terms": 5})", {"intermediate", 1.3, 1.15, 0, 0, true, 100}},
        {R"({"damage_scale": "big", "zorp_health": null, "sudden_death": 0})",
         {"intermediate", 1.0, 1.15, 0, 0, true, 100}},
        {R"([1, 2, 3])", {"intermediate", 1.0, 1.15, 0, 0, true, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(MatchTerms::normalize(nlohmann::json::parse(c.raw)), c.want);
    }
}

TEST_F(MatchTermsTest, NormalizeDropsOtherKeys) {
    // An ordered_json keeps the order of insertion, where a plain json would sort the keys, so the
    // comparison below checks the order as well as the names.
    const nlohmann::ordered_json j = MatchTerms::normalize(nlohmann::json::parse(R"({"seed": 42, "x": 1})"));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"scheme_id", "damage_scale", "blast_scale", "turn_time",
                                              "retreat_time", "sudden_death", "zorp_health"}));
}

TEST_F(MatchTermsTest, MergeFromConfigLetsNestedTermsWin) {
    const auto online = nlohmann::json::parse(R"({"seed": 9, "scheme_id": "pro", "map_theme": "cake"})");
    MatchTermsRecord want;
    want.scheme_id = "pro";
    EXPECT_EQ(MatchTerms::merge_from_config(online), want);

    // The nested values win even when they are 0 or false: sudden_death ends up false although the
    // flat key says true, and health is 80, not 150.
    const auto async = nlohmann::ordered_json::parse(R"({
        "seed": 3, "scheme_id": "beginner", "damage_scale": 1.3, "blast_scale": 1.45,
        "sudden_death": true, "zorp_health": 150,
        "terms": {"scheme_id": "pro", "damage_scale": 0.85, "blast_scale": 1.0, "turn_time": 20,
                  "retreat_time": 0, "sudden_death": false, "zorp_health": 80}})");
    const MatchTermsRecord t = MatchTerms::merge_from_config(async);
    EXPECT_EQ(t, (MatchTermsRecord{"pro", 0.85, 1.0, 20, 0, false, 80}));

    EXPECT_EQ(MatchTerms::merge_from_config(nlohmann::json::object()), MatchTerms::defaults());
    EXPECT_EQ(MatchTerms::merge_from_config(nlohmann::json("text")), MatchTerms::defaults());
}

TEST_F(MatchTermsTest, ApplyToSchemeLaysTheTermsOver) {
    MatchTermsRecord t;
    t.turn_time = 20;
    const SchemeRecord pro = MatchTerms::apply_to_scheme(schemes.get_scheme("pro"), t);
    EXPECT_EQ(pro.turn_time, 20);
    // The terms leave the retreat time at 0, so the 3 of the pro scheme stays, while the scales
    // are taken from the terms.
    EXPECT_EQ(pro.retreat_time, 3);
    EXPECT_EQ(pro.damage_scale, 1.0);
    EXPECT_EQ(pro.blast_scale, 1.15);
    EXPECT_EQ(pro.ammo, schemes.get_scheme("pro").ammo);

    // No file is expected at this path, so the results below rest on the default values of
    // Settings.
    Settings settings("/nonexistent/settings.cfg");
    const SchemeRecord beginner =
        MatchTerms::apply_to_scheme(schemes.get_scheme("beginner"), MatchTerms::from_settings(settings));
    EXPECT_TRUE(beginner.sudden_death);  // the terms decide, whatever the scheme says
    EXPECT_EQ(beginner.health, 100);
    EXPECT_EQ(beginner.turn_time, 60);

    MatchTermsRecord tough;
    tough.sudden_death = false;
    tough.zorp_health = 500;
    tough.damage_scale = 9;
    // The record was filled by hand and never normalized, so the clamping must happen in this
    // call: 500 becomes 200 and 9 becomes 2.0.
    const SchemeRecord s = MatchTerms::apply_to_scheme(schemes.get_scheme("intermediate"), tough);
    EXPECT_FALSE(s.sudden_death);
    EXPECT_EQ(s.health, 200);
    EXPECT_EQ(s.damage_scale, 2.0);
    EXPECT_EQ(schemes.get_scheme("intermediate").health, 100);  // the catalogue is untouched
}

TEST_F(MatchTermsTest, FromSettingsTakesSchemeAndScalesOnly) {
    Settings settings("/nonexistent/settings.cfg");
    settings.default_scheme_id = "full_zorpage";
    settings.default_damage_scale = 5.0;  // written at run time without a test
    settings.default_blast_scale = 1.3;
    // The damage scale of 5.0 is held to 2.0 on the way in. Times, sudden death and health keep
    // the defaults of the terms.
    EXPECT_EQ(MatchTerms::from_settings(settings), (MatchTermsRecord{"full_zorpage", 2.0, 1.3, 0, 0, true, 100}));
}

TEST_F(MatchTermsTest, PowerPresets) {
    EXPECT_EQ(MatchTerms::power_preset_names(), (std::vector<std::string>{"Soft", "Standard", "Heavy", "Brutal"}));
    // Names match by exact case, so "soft" is as unknown as "Nuclear", and both get the Standard
    // values.
    const struct {
        const char* name;
        PowerScales want;
    } cases[] = {{"Soft", {0.85, 1.0}},
                 {"Standard", {1.0, 1.15}},
                 {"Heavy", {1.15, 1.3}},
                 {"Brutal", {1.3, 1.45}},
                 {"Nuclear", {1.0, 1.15}},
                 {"soft", {1.0, 1.15}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchTerms::preset_values(c.name), c.want);
    }
}

TEST_F(MatchTermsTest, RecordJsonRoundTrip) {
    const MatchTermsRecord t{"pro", 1.3, 1.45, 30, 4, false, 120};
    nlohmann::ordered_json j = t;
    // Compared as text, so the key order and the short form of the numbers count, not just the
    // values.
    EXPECT_EQ(j.dump(),
              R"({"scheme_id":"pro","damage_scale":1.3,"blast_scale":1.45,"turn_time":30,"retreat_time":4,)"
              R"("sudden_death":false,"zorp_health":120})");
    EXPECT_EQ(j.get<MatchTermsRecord>(), t);
}

}  // namespace
}  // namespace zorps
