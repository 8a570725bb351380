/*
 * Checks how the weapon catalogue turns a held fire button into a shot, fills crates and hands out
 * ammo, mostly against hand-worked tables. Hold time becomes a charge, and the charge shapes
 * speed, loft and gravity; crates draw ids from a pool; ammo tables are built per profile and then
 * spent. Where a catalogue is needed the test builds its own, so none is shared between tests.
 * Random draws come from fixed seeds or a stub with one number, which keeps runs repeatable.
 */
#include "services/weapons.hpp"

#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zorps {
namespace {

constexpr double EPS = 1e-9;

// Charge climbs in a straight line from 0.1 to 1.0 and then stays there. A hold of 0.625 is half
// of the default 1.25, so it gives 0.1 + 0.9 x 0.5 = 0.55. Negative and NaN holds must give the
// floor, infinity the ceiling.
TEST(WeaponCharge, ChargeFromHold) {
    const struct {
        double hold;
        double charge;
    } cases[] = {{0, 0.1}, {5, 1.0}, {-1, 0.1}, {0.625, 0.55}, {1.25, 1.0}, {NAN, 0.1}, {INFINITY, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold);
        EXPECT_NEAR(Weapons::fire_charge_from_hold(c.hold), c.charge, EPS);
    }
    // The second argument is the hold that gives full charge, so 1.0 of 2.0 is again half way.
    EXPECT_NEAR(Weapons::fire_charge_from_hold(1.0, 2.0), 0.55, EPS);
}

// Loft and gravity are straight lines in the charge c: default loft fits -16 - 56c, so 0.55 gives
// -46.8. Speed is bent and fits 0.32 + 0.66c + 0.44c x c. The middle row shows the bend, since a
// line through the two end rows would give 0.9052 there, not 0.8161.
TEST(WeaponCharge, CurvesAtTheirTablePoints) {
    const Weapons weapons;
    const struct {
        double charge, speed, loft_default, loft_homing, loft_mortar, grav_default, grav_homing, grav_mortar;
    } rows[] = {
        {0.1, 0.3904, -21.6, -54.2, -210, 1.192, 1.064, 1.033},
        {0.55, 0.8161, -46.8, -82.1, -255, 1.066, 0.992, 0.9565},
        {1.0, 1.42, -72, -110, -300, 0.94, 0.92, 0.88},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.charge);
        EXPECT_NEAR(Weapons::charge_speed_mul(r.charge), r.speed, EPS);
        EXPECT_NEAR(weapons.charge_projectile_loft(r.charge, false, "spore_bazooka"), r.loft_default, EPS);
        EXPECT_NEAR(weapons.charge_projectile_loft(r.charge, false, "homing_antibody"), r.loft_homing, EPS);
        EXPECT_NEAR(weapons.charge_projectile_loft(r.charge, true, "culture_mortar"), r.loft_mortar, EPS);
        EXPECT_NEAR(weapons.charge_gravity_mul(r.charge, false, "spore_bazooka"), r.grav_default, EPS);
        EXPECT_NEAR(weapons.charge_gravity_mul(r.charge, false, "homing_antibody"), r.grav_homing, EPS);
        EXPECT_NEAR(weapons.charge_gravity_mul(r.charge, true, "culture_mortar"), r.grav_mortar, EPS);
    }
}

// The first matching rule wins. For loft, spore_cluster and culture_mortar are matched by id, then
// comes the lobbed flag, then homing, then the default curve. With the lobbed flag tested first,
// the mortar's -200 - 100 x 0.3 = -230 would become -180.
TEST(WeaponCharge, RuleOrderAndClamping) {
    const Weapons weapons;
    EXPECT_NEAR(Weapons::charge_speed_mul(1.5), 1.42, EPS);
    // The curves clamp to 0, not to the 0.1 floor of a real hold, so only the constant 0.32 is
    // left.
    EXPECT_NEAR(Weapons::charge_speed_mul(-3), 0.32, EPS);
    EXPECT_EQ(weapons.charge_projectile_loft(0.3, true, "spore_cluster"), -220);
    EXPECT_EQ(weapons.charge_projectile_loft(0.9, false, "spore_cluster"), -220);
    EXPECT_NEAR(weapons.charge_projectile_loft(0.3, true, "culture_mortar"), -230, EPS);
    EXPECT_NEAR(weapons.charge_projectile_loft(0.3, false, "culture_mortar"), -230, EPS);
    EXPECT_EQ(weapons.charge_projectile_loft(0.3, true, "culture_grenade"), -180);
    EXPECT_EQ(weapons.charge_projectile_loft(0.3, true, "homing_antibody"), -180);  // lobbed first
    EXPECT_NEAR(weapons.charge_projectile_loft(0.0, false), -16, EPS);
    EXPECT_EQ(weapons.charge_gravity_mul(0.5, true, "homing_antibody"), 1.0);
    // The homing curve gives 1.08 - 0.16 x 0.5 = 1.0, which happens to equal the fixed figure for
    // lobbed shells.
    EXPECT_NEAR(weapons.charge_gravity_mul(0.5, false, "homing_antibody"), 1.0, EPS);
    EXPECT_EQ(weapons.charge_gravity_mul(0.2, true, "spore_cluster"), 1.0);
    EXPECT_NEAR(weapons.charge_gravity_mul(2.0), 0.94, EPS);
}

// The record's homing flag selects these curves, not a known id, so a made-up weapon gets the same
// figures as homing_antibody at full charge.
TEST(WeaponCharge, AnyHomingRecordSteersItsLoftAndGravity) {
    WeaponRecord seeker;
    seeker.id = "seeker";
    seeker.homing = true;
    const Weapons weapons(std::vector<WeaponRecord>{seeker});
    EXPECT_NEAR(weapons.charge_projectile_loft(1.0, false, "seeker"), -110, EPS);
    EXPECT_NEAR(weapons.charge_gravity_mul(1.0, false, "seeker"), 0.92, EPS);
}

// Hands out one fixed 32-bit draw.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::uint32_t v) : _v(v) {}
    std::uint32_t randi() override { return _v; }

private:
    std::uint32_t _v;
};

TEST(WeaponCrates, EligibilityFollowsEraAndRarity) {
    const Weapons weapons;
    const struct {
        const char* id;
        bool eligible;
    } cases[] = {{"cytokine_jet", true},  {"dynamite", true},      {"spore_bazooka", false},
                 {"petrol_bomb", false},  {"ming_vase", false},    {"sporechute", false},
                 {"nope", false},         {"mitosis_warp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(weapons.is_crate_eligible(c.id), c.eligible);
    }
    // An unknown id counts as classic, so is_classic alone does not show that a weapon exists.
    EXPECT_TRUE(weapons.is_classic("nope"));
}

// A draw is scaled to the pool's total weight and matched against running sums. Common rows weigh
// 4 and uncommon rows 2, so 13 x 4 + 5 x 2 = 62. Reordering the catalogue therefore changes what a
// given draw yields, even if the weights stay the same.
TEST(WeaponCrates, WeaponRollWalksThePoolInRegistrationOrder) {
    const Weapons weapons;
    FixedRandom zero(0);
    EXPECT_EQ(weapons.pick_crate_weapon(zero), "cytokine_jet");
    FixedRandom top(0xFFFFFFFFu);
    EXPECT_EQ(weapons.pick_crate_weapon(top), "mitosis_warp");
    // Running sums: ... slap_stick 26, dynamite 30 of 62.
    FixedRandom mid(static_cast<std::uint32_t>(28.0 / 62.0 * 4294967296.0));
    // 28 lies midway between slap_stick's end at 26 and dynamite's at 30, so rounding in the cast
    // cannot tip it into a neighbour.
    EXPECT_EQ(weapons.pick_crate_weapon(mid), "dynamite");
}

TEST(WeaponCrates, SeededWeaponDrawsFollowTheWeights) {
    const Weapons weapons;
    RandomNumberGenerator rng(1234);
    std::map<std::string, int> seen;
    // A multiple of the total weight, so a common weapon is expected 4000 times and an uncommon
    // one 2000 times.
    constexpr int N = 62000;
    for (int i = 0; i < N; ++i) ++seen[weapons.pick_crate_weapon(rng)];
    EXPECT_EQ(seen.size(), 18u);
    for (const auto& [id, count] : seen) {
        SCOPED_TRACE(id);
        // Must end the test on failure, because find returns a null pointer for an unknown id and
        // the result is dereferenced next.
        ASSERT_TRUE(weapons.is_crate_eligible(id));
        const double expected = Weapons::rarity_weight(weapons.find(id)->crate_rarity) / 62.0 * N;
        EXPECT_NEAR(count, expected, expected * 0.1);
    }

    RandomNumberGenerator again(1234);
    RandomNumberGenerator same(1234);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(weapons.pick_crate_weapon(again), weapons.pick_crate_weapon(same));
}

// Tools are drawn with equal chance, about 200 times each. The limit of 120 also rules out a draw
// by rarity, where the uncommon jet would weigh 2 of 18 and come up about 111 times.
TEST(WeaponCrates, UtilityDrawsCoverTheFiveTools) {
    const Weapons weapons;
    RandomNumberGenerator rng(99);
    std::map<std::string, int> seen;
    for (int i = 0; i < 1000; ++i) ++seen[weapons.pick_crate_utility(rng)];
    EXPECT_EQ(seen.size(), 5u);
    for (const char* id : {"pilus_rope", "mitosis_warp", "enzyme_torch", "scaffold", "cytokine_jet"}) {
        EXPECT_GT(seen[id], 120) << id;
    }
}

// Neither record qualifies for a weapon crate, one because of its era, the other because of its
// rarity. The fallback id is returned even though this catalogue has no dynamite row, so callers
// may get an id that find cannot resolve.
TEST(WeaponCrates, FallbacksWhenNothingQualifies) {
    WeaponRecord later;
    later.id = "pilus_rope";
    later.era = "later";
    later.default_ammo = 3;
    later.crate_rarity = "common";
    WeaponRecord unarmed;
    unarmed.id = "scaffold";
    unarmed.default_ammo = 0;
    unarmed.crate_rarity = "never";
    const Weapons weapons(std::vector<WeaponRecord>{later, unarmed});
    RandomNumberGenerator rng(5);
    EXPECT_EQ(weapons.pick_crate_weapon(rng), "dynamite");
    EXPECT_EQ(weapons.pick_crate_utility(rng), "pilus_rope");

    const Weapons none(std::vector<WeaponRecord>{});
    EXPECT_EQ(none.pick_crate_weapon(rng), "dynamite");
    EXPECT_EQ(none.pick_crate_utility(rng), "pilus_rope");
}

// A tool with no default ammo leaves the pool. Were the rope still in it at even odds, 20 jets in
// a row would happen about once in a million runs.
TEST(WeaponCrates, UtilityPoolDropsToolsWithoutAmmo) {
    WeaponRecord rope;
    rope.id = "pilus_rope";
    rope.default_ammo = 0;
    WeaponRecord jet;
    jet.id = "cytokine_jet";
    jet.default_ammo = 2;
    const Weapons weapons(std::vector<WeaponRecord>{rope, jet});
    RandomNumberGenerator rng(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(weapons.pick_crate_utility(rng), "cytokine_jet");
}

// Here -1 means unlimited and 0 means none. No common factor links the profiles: dynamite goes 2,
// 3, 2, 1 while pilus_rope goes 5, unlimited, 5, 5.
TEST(WeaponAmmo, EveryProfileTable) {
    const Weapons weapons;
    // id, classic_full, starter_generous, starter, pro
    const struct {
        const char* id;
        int full, generous, starter, pro;
    } rows[] = {
        {"cytokine_jet", 2, 2, 1, 1},        {"spore_bazooka", -1, -1, -1, -1},  {"homing_antibody", 1, 1, 1, 1},
        {"culture_mortar", 2, 2, 1, 1},      {"spore_cluster", 2, 2, 1, 1},      {"culture_grenade", -1, -1, -1, -1},
        {"petrol_bomb", 0, 0, 0, 0},         {"seismic_quake", 0, 0, 0, 0},      {"serum_shotgun", 5, 10, 5, 3},
        {"pipette_pistol", 5, 10, 5, 3},     {"auto_injector", 2, 2, 1, 1},      {"culture_minigun", 0, 0, 0, 0},
        {"enzyme_punch", -1, -1, -1, -1},    {"kamikaze_zorp", -1, -1, -1, -1},  {"prod", -1, -1, -1, -1},
        {"slap_stick", 2, 2, 2, 1},          {"dynamite", 2, 3, 2, 1},           {"mine", 2, 2, 2, 1},
        {"culture_sheep", 1, 2, 1, 1},       {"ming_vase", 0, 0, 0, 0},          {"air_strike", 1, 2, 1, 1},
        {"carpet_bomb", 0, 0, 0, 0},         {"enzyme_torch", 3, 3, 3, 2},       {"ribosome_drill", 2, 2, 1, 2},
        {"scaffold", 3, 3, 3, 2},            {"flamethrower", 0, 0, 0, 0},       {"pilus_rope", 5, -1, 5, 5},
        {"elastic_pilus", 2, 2, 1, 1},       {"sporechute", -1, -1, -1, -1},     {"mitosis_warp", 2, 2, 1, 1},
        {"holy_hand_culture", 0, 0, 0, 0},   {"concrete_culture_idol", 0, 0, 0, 0}, {"nuclear_test", 0, 0, 0, 0},
        {"pandemic_rain", 0, 0, 0, 0},       {"skip_go", -1, -1, -1, -1},        {"surrender", -1, -1, -1, -1},
    };
    const AmmoTable full = weapons.build_scheme_ammo("classic_full");
    const AmmoTable generous = weapons.build_scheme_ammo("starter_generous");
    const AmmoTable starter = weapons.build_scheme_ammo("starter");
    const AmmoTable pro = weapons.build_scheme_ammo("pro");
    for (const AmmoTable* t : {&full, &generous, &starter, &pro}) ASSERT_EQ(t->size(), 36u);
    std::size_t i = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(full.entries[i].first, r.id);  // registration order
        EXPECT_EQ(generous.entries[i].first, r.id);
        // 99 is the fallback for an absent id and occurs in no row, so a missing entry cannot pass
        // for a real count.
        EXPECT_EQ(full.get(r.id, 99), r.full);
        EXPECT_EQ(full.get(r.id, 99), weapons.find(r.id)->default_ammo);
        EXPECT_EQ(generous.get(r.id, 99), r.generous);
        EXPECT_EQ(starter.get(r.id, 99), r.starter);
        EXPECT_EQ(pro.get(r.id, 99), r.pro);
        ++i;
    }
    EXPECT_EQ(weapons.build_scheme_ammo("no_such_profile"), full);
}

TEST(WeaponAmmo, EmptyCatalogueLeavesOnlyTheTwoMetaEntries) {
    const Weapons none(std::vector<WeaponRecord>{});
    const AmmoTable t = none.build_scheme_ammo("starter");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.get("skip_go", 0), -1);
    EXPECT_EQ(t.get("surrender", 0), -1);
}

// A spend lowers a positive count by one, leaves -1 as it is and refuses at 0. The second argument
// stands in for the count of an id the table lacks.
TEST(WeaponAmmo, TableCountsAndSpends) {
    AmmoTable t;
    t.set("a", 2);
    t.set("b", -1);
    t.set("c", 0);
    EXPECT_TRUE(t.spend("a", 9));
    EXPECT_EQ(t.get("a", 9), 1);
    EXPECT_TRUE(t.spend("b", 9));
    EXPECT_EQ(t.get("b", 9), -1);
    EXPECT_FALSE(t.spend("c", 9));
    EXPECT_EQ(t.get("c", 9), 0);
    EXPECT_TRUE(t.spend("missing", 3));  // counts as the catalogue's default
    EXPECT_EQ(t.get("missing", 3), 2);
    EXPECT_FALSE(t.spend("other", 0));
    // A refused spend must not leave a new entry behind.
    EXPECT_FALSE(t.contains("other"));

    nlohmann::ordered_json j = t;
    EXPECT_EQ(j.dump(), R"({"a":1,"b":-1,"c":0,"missing":2})");
    // Reading drops values that are not numbers, here a, and turns 2.0 into 2. Entries keep the
    // order of the text, z before m, and are not sorted.
    const auto back = nlohmann::ordered_json::parse(R"({"z":3,"a":"x","m":2.0})").get<AmmoTable>();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.entries[0], (std::pair<std::string, int>{"z", 3}));
    EXPECT_EQ(back.entries[1], (std::pair<std::string, int>{"m", 2}));
}

}  // namespace
}  // namespace zorps
