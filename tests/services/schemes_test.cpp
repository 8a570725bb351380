/*
 * Checks the match rule sets: the five built-in schemes, their ammo as built by Weapons, custom
 * schemes, the JSON form, and the limits put on values read from outside. Schemes is constructed
 * from a Weapons catalogue and hands out records by value, so a test can change what it gets and
 * ask again. Values pass through two stages: from_json keeps a default where a type is wrong, then
 * clamp_scheme_ranges pulls numbers back into range and logs each change.
 */
#include "services/schemes.hpp"

#include "services/weapons.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/log_capture.hpp"

namespace zorps {
namespace {

TEST(Schemes, BuiltInsInOrderWithTheirRules) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    // The rows stand in the order list_ids() must return, since the loop uses one index for both.
    const struct {
        const char* id;
        const char* name;
        int turn, retreat, round;
        bool sudden_death;
        const char* profile;
        int mines_min, mines_max;
    } rows[] = {
        {"beginner", "Beginner", 60, 8, 12, false, "starter_generous", 2, 4},
        {"intermediate", "Intermediate", 45, 5, 10, true, "starter", 3, 6},
        {"pro", "Pro", 30, 3, 8, true, "pro", 4, 8},
        {"full_zorpage", "Full Zorpage", 45, 5, 10, true, "classic_full", 5, 9},
        {"training", "Training", 999, 10, 0, false, "classic_full", 1, 2},
    };
    const std::vector<std::string> ids = schemes.list_ids();
    // An ASSERT, because with more than five ids the loop would read past the end of rows.
    ASSERT_EQ(ids.size(), 5u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(ids[i], r.id);
        const SchemeRecord s = schemes.get_scheme(r.id);
        EXPECT_EQ(s.id, r.id);
        EXPECT_EQ(s.display_name, r.name);
        EXPECT_EQ(s.turn_time, r.turn);
        EXPECT_EQ(s.retreat_time, r.retreat);
        EXPECT_EQ(s.round_time_minutes, r.round);
        EXPECT_EQ(s.sudden_death, r.sudden_death);
        // Compared with the table Weapons builds for the named profile, so a change in a profile's
        // counts does not need a change here.
        EXPECT_EQ(s.ammo, weapons.build_scheme_ammo(r.profile));
        EXPECT_EQ(s.ammo.size(), 36u);
        // -1 means unlimited. The second argument of get is the fallback, so a 0 here would tell
        // of an absent entry.
        EXPECT_EQ(s.ammo.get("skip_go", 0), -1);
        EXPECT_EQ(s.ammo.get("surrender", 0), -1);
        EXPECT_EQ(s.mines_min, r.mines_min);
        EXPECT_EQ(s.mines_max, r.mines_max);
        // Shared by all five.
        EXPECT_TRUE(s.sudden_death_water);
        EXPECT_FALSE(s.sudden_death_nuke);
        EXPECT_TRUE(s.fall_damage);
        EXPECT_TRUE(s.quorl_select);
        EXPECT_TRUE(s.stockpiling);
        EXPECT_FALSE(s.donor_cards);
        EXPECT_EQ(s.health, 100);
        // The three crate weights below add up to 1: 0.5, 0.3 and 0.2.
        EXPECT_EQ(s.crate_chance, 0.35);
        EXPECT_EQ(s.crate_weapon_weight, 0.5);
        EXPECT_EQ(s.crate_health_weight, 0.3);
        EXPECT_EQ(s.crate_utility_weight, 0.2);
        EXPECT_EQ(s.wind_max, 1.0);
        // Empty optionals: a built-in scheme states no weather or damage scale of its own.
        EXPECT_FALSE(s.weather.has_value());
        EXPECT_FALSE(s.damage_scale.has_value());
    }
}

TEST(Schemes, AmmoTablesOfTheBuiltIns) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    EXPECT_EQ(schemes.get_scheme("beginner").ammo.get("pilus_rope", 0), -1);
    // Looks at single counts, so that two profiles mixed up with each other would show: the same
    // weapon has 10 shots for beginners and 3 in pro.
    EXPECT_EQ(schemes.get_scheme("beginner").ammo.get("serum_shotgun", 0), 10);
    EXPECT_EQ(schemes.get_scheme("pro").ammo.get("serum_shotgun", 0), 3);
    EXPECT_EQ(schemes.get_scheme("intermediate").ammo.get("ribosome_drill", 0), 1);
    EXPECT_EQ(schemes.get_scheme("pro").ammo.get("ribosome_drill", 0), 2);
}

TEST(Schemes, UnknownIdFallsBackToIntermediate) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    // An unknown id still yields a playable record, so a caller who must know whether the id
    // exists has to ask has_scheme.
    EXPECT_EQ(schemes.get_scheme("mystery").id, "intermediate");
    EXPECT_EQ(schemes.get_scheme("").id, "intermediate");
    EXPECT_FALSE(schemes.has_scheme("mystery"));
}

TEST(Schemes, CopiesAreDeep) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    SchemeRecord s = schemes.get_scheme("pro");
    s.ammo.set("dynamite", 50);
    // Emptying the copy's entries would show in the next lookup if the two records shared their
    // ammo.
    s.ammo.entries.clear();
    s.turn_time = 1;
    const SchemeRecord again = schemes.get_scheme("pro");
    EXPECT_EQ(again.ammo.get("dynamite", 0), 1);
    EXPECT_EQ(again.ammo.size(), 36u);
    EXPECT_EQ(again.turn_time, 30);
}

TEST(Schemes, CustomSchemesAppendOrReplace) {
    const Weapons weapons;
    Schemes schemes(weapons);
    // Custom schemes start from a copy of a built-in one, so the fields that are not set here keep
    // sensible values.
    SchemeRecord quick = schemes.get_scheme("intermediate");
    quick.id = "quick_fire";
    quick.display_name = "Quick Fire";
    quick.turn_time = 15;
    schemes.set_scheme("quick_fire", quick);
    // Set twice on purpose: the second call must replace the first and not list the id again.
    schemes.set_scheme("quick_fire", quick);
    SchemeRecord harder = schemes.get_scheme("pro");
    harder.retreat_time = 1;
    schemes.set_scheme("pro", harder);
    // The changed pro keeps its third place, while the new id goes to the end.
    EXPECT_EQ(schemes.list_ids(),
              (std::vector<std::string>{"beginner", "intermediate", "pro", "full_zorpage", "training", "quick_fire"}));
    EXPECT_EQ(schemes.get_scheme("quick_fire").turn_time, 15);
    EXPECT_EQ(schemes.get_scheme("pro").retreat_time, 1);
}

TEST(Schemes, EmptyCatalogueGivesOnlyTheMetaAmmo) {
    // An empty list is passed because the default constructor loads the built-in weapons.
    const Weapons none(std::vector<WeaponRecord>{});
    const Schemes schemes(none);
    for (const std::string& id : schemes.list_ids()) {
        SCOPED_TRACE(id);
        const AmmoTable t = schemes.get_scheme(id).ammo;
        // Two entries do not depend on the catalogue, and skip_go is one of them. It stays
        // unlimited, so a turn can still be passed with no weapons at all.
        EXPECT_EQ(t.size(), 2u);
        EXPECT_EQ(t.get("skip_go", 0), -1);
    }
}

TEST(SchemeRecord, JsonRoundTripKeepsOrderAndOptionalTail) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    SchemeRecord s = schemes.get_scheme("beginner");
    // ordered_json keeps the order of insertion; plain json would sort the keys and make the
    // checks on the first key meaningless.
    nlohmann::ordered_json j = s;
    ASSERT_EQ(j.size(), 21u);
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ(j.at("ammo").begin().key(), "cytokine_jet");
    EXPECT_EQ(j.get<SchemeRecord>(), s);

    s.weather = "snow";
    s.damage_scale = 1.3;
    s.blast_scale = 0.9;
    j = s;
    // The optional fields are written only when set: 21 fields and these three make 24.
    EXPECT_EQ(j.size(), 24u);
    // Goes through text, so the reals must survive printing and parsing as well as the conversion.
    const auto back = nlohmann::ordered_json::parse(j.dump()).get<SchemeRecord>();
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.ammo.entries.front().first, "cytokine_jet");  // order survives the file
}

TEST(SchemeRecord, WrongTypesKeepDefaults) {
    const auto j = nlohmann::json::parse(R"({"id": "odd", "turn_time": "long", "ammo": [1, 2], "health": 150.7,
                                             "sudden_death": "yes", "weather": 3})");
    // One bad field does not spoil the rest: a text turn_time leaves the default 45, while the id
    // beside it is taken. A real number counts as a number and loses its fraction, so 150.7
    // becomes 150.
    const SchemeRecord s = j.get<SchemeRecord>();
    EXPECT_EQ(s.id, "odd");
    EXPECT_EQ(s.turn_time, 45);
    EXPECT_TRUE(s.ammo.empty());
    EXPECT_EQ(s.health, 150);
    EXPECT_TRUE(s.sudden_death);
    EXPECT_FALSE(s.weather.has_value());
}

}  // namespace
}  // namespace zorps

namespace zorps {
namespace {

// A scheme from a user file plays only within the ranges: one warning a field, naming both.
TEST(SchemeRanges, OutOfRangeFieldsAreClampedWithOneLineEach) {
    // One row per bad value: the JSON that sets it, the warning expected, and a check on the value
    // used instead.
    struct Case {
        const char* json;
        const char* field;
        const char* line;
        std::function<bool(const SchemeRecord&)> holds;
    };
    // Values beyond either end go to the nearest limit: a health of 1 becomes 50, a damage_scale
    // of 40 becomes 2. The two ends of the int range are here too, as a file may hold them.
    const Case cases[] = {
        {R"({"mines_max": 2147483647})", "mines_max", "mines_max 2147483647 is out of range; 20 used",
         [](const SchemeRecord& s) { return s.mines_max == 20; }},
        {R"({"mines_min": -4})", "mines_min", "mines_min -4 is out of range; 0 used",
         [](const SchemeRecord& s) { return s.mines_min == 0; }},
        {R"({"turn_time": 0})", "turn_time", "turn_time 0 is out of range; 5 used",
         [](const SchemeRecord& s) { return s.turn_time == 5; }},
        {R"({"turn_time": -2147483648})", "turn_time", "turn_time -2147483648 is out of range; 5 used",
         [](const SchemeRecord& s) { return s.turn_time == 5; }},
        {R"({"retreat_time": 1000})", "retreat_time", "retreat_time 1000 is out of range; 30 used",
         [](const SchemeRecord& s) { return s.retreat_time == 30; }},
        {R"({"round_time_minutes": -1})", "round_time_minutes", "round_time_minutes -1 is out of range; 0 used",
         [](const SchemeRecord& s) { return s.round_time_minutes == 0; }},
        {R"({"health": 1})", "health", "health 1 is out of range; 50 used",
         [](const SchemeRecord& s) { return s.health == 50; }},
        {R"({"crate_chance": 7.5})", "crate_chance", "crate_chance 7.5 is out of range; 1 used",
         [](const SchemeRecord& s) { return s.crate_chance == 1.0; }},
        {R"({"wind_max": -3})", "wind_max", "wind_max -3 is out of range; 0 used",
         [](const SchemeRecord& s) { return s.wind_max == 0.0; }},
        {R"({"ammo": {"spore_bazooka": 100000}})", "ammo", "ammo spore_bazooka 100000 is out of range; 99 used",
         [](const SchemeRecord& s) { return s.ammo.get("spore_bazooka", 0) == 99; }},
        {R"({"damage_scale": 40})", "damage_scale", "damage_scale 40 is out of range; 2 used",
         [](const SchemeRecord& s) { return s.damage_scale == 2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Starts from the defaults, so the field named in the JSON is the only one that can be out
        // of range and one warning is the right count.
        SchemeRecord s;
        from_json(nlohmann::json::parse(c.json), s);
        // The id must be set before the clamp, which names the scheme in its warning.
        s.id = "wild_one";
        testing::LogCapture log;
        EXPECT_TRUE(clamp_scheme_ranges(s));
        EXPECT_TRUE(c.holds(s));
        // An ASSERT, since the next line reads the first entry and there may be none.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("W/scheme scheme 'wild_one': ") + c.line);
    }
}

TEST(SchemeRanges, SchemesWithinTheRangesAreLeftAloneQuietly) {
    const Weapons weapons;
    const Schemes schemes(weapons);
    // The training scheme, with its turn time of 999, is not part of this list.
    for (const char* id : {"beginner", "intermediate", "pro", "full_zorpage"}) {
        SchemeRecord s = schemes.get_scheme(id);
        testing::LogCapture log;
        // False means that nothing was changed; the comparison with a new copy and the empty log
        // confirm it.
        EXPECT_FALSE(clamp_scheme_ranges(s)) << id;
        EXPECT_EQ(s, schemes.get_scheme(id));
        EXPECT_TRUE(log.lines.empty());
    }
    // Any negative count is already unlimited.
    SchemeRecord s;
    // Unlike mines_min, where -4 is raised to 0, a negative ammo count has a meaning and must not
    // be clamped.
    s.ammo.set("spore_bazooka", -7);
    EXPECT_FALSE(clamp_scheme_ranges(s));
}

}  // namespace
}  // namespace zorps
