/*
 * Checks how WeaponRuntime counts ammo per team and finds behaviours. The fixture links a small
 * catalogue and then configures teams 0 and 4 from a scheme whose counts differ from the
 * catalogue's defaults. A count is looked up in the team's table first and falls back to the
 * weapon's default_ammo; consume() and grant() change the table.
 */
#include <gtest/gtest.h>

#include "services/weapons.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {
namespace {

WeaponRecord row(const std::string& id, const std::string& type, int default_ammo) {
    WeaponRecord w;
    w.id = id;
    w.behavior_type = type;
    w.default_ammo = default_ammo;
    return w;
}

class WeaponRuntimeTest : public ::testing::Test {
protected:
    // The scheme disagrees with the defaults on purpose, such as rocket 3 against 1, so a result
    // shows where it came from. Grenade and rope are left out to reach the fallback. Team ids 0
    // and 4 leave a gap, so an id cannot pass for an index.
    void SetUp() override {
        runtime.weapons = &catalogue;
        scheme.ammo.set("rocket", 3);
        scheme.ammo.set("charge", 0);
        scheme.ammo.set("odd", -7);
        TeamRecord a;
        a.id = 0;
        TeamRecord b;
        b.id = 4;
        runtime.configure(scheme, {a, b});
    }

    Weapons catalogue{std::vector<WeaponRecord>{row("rocket", "projectile", 1), row("charge", "placed", 2),
                                                row("grenade", "lobbed", 5), row("rope", "utility", -1),
                                                row("odd", "projectile", 1)}};
    SchemeRecord scheme;
    WeaponRuntime runtime;
};

TEST_F(WeaponRuntimeTest, TeamsSpendFromTheirOwnTables) {
    EXPECT_TRUE(runtime.consume(0, "rocket"));
    EXPECT_TRUE(runtime.consume(0, "rocket"));
    EXPECT_EQ(runtime.get_ammo(0, "rocket"), 1);
    EXPECT_EQ(runtime.get_ammo(4, "rocket"), 3);
    // Spending takes the team from 3 to 1 but must leave the scheme, which is just the starting
    // point, alone.
    EXPECT_EQ(scheme.ammo.get("rocket", 0), 3);
}

TEST_F(WeaponRuntimeTest, CountsByCase) {
    struct Case {
        const char* weapon;
        int ammo;
        bool usable;
        bool spent;
        int after;
    };
    // The table's 0 wins over a default of 2; a missing entry falls back to default_ammo; any
    // negative count is unlimited and never moves; an unknown weapon is none.
    const Case cases[] = {
        {"charge", 0, false, false, 0}, {"grenade", 5, true, true, 4}, {"rope", -1, true, true, -1},
        {"odd", -7, true, true, -7},    {"nothing", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        EXPECT_EQ(runtime.get_ammo(0, c.weapon), c.ammo);
        EXPECT_EQ(runtime.can_use(0, c.weapon), c.usable);
        EXPECT_EQ(runtime.consume(0, c.weapon), c.spent);
        EXPECT_EQ(runtime.get_ammo(0, c.weapon), c.after);
    }
}

TEST_F(WeaponRuntimeTest, UnknownTeamStartsFromDefaultsAndGetsATableOfOneEntry) {
    // Team 9 was not configured, so the rocket shows its default of 1, not the scheme's 3.
    EXPECT_EQ(runtime.get_ammo(9, "rocket"), 1);
    EXPECT_TRUE(runtime.consume(9, "grenade"));
    ASSERT_TRUE(runtime.ammo_by_team.contains(9));
    // Spending writes the one weapon used, here 5 - 1 = 4, and does not copy the scheme.
    EXPECT_EQ(runtime.ammo_by_team[9].size(), 1u);
    EXPECT_EQ(runtime.get_ammo(9, "grenade"), 4);
}

TEST_F(WeaponRuntimeTest, GrantAddsOneAndKeepsUnlimitedUnlimited) {
    runtime.grant(0, "rocket");
    EXPECT_EQ(runtime.get_ammo(0, "rocket"), 4);
    runtime.grant(0, "grenade");
    EXPECT_EQ(runtime.get_ammo(0, "grenade"), 6);
    // Adding one to -1 would give 0 and turn unlimited into empty, so negative counts are left
    // unlimited.
    runtime.grant(0, "rope");
    EXPECT_EQ(runtime.get_ammo(0, "rope"), -1);
    runtime.grant(0, "odd");
    EXPECT_LT(runtime.get_ammo(0, "odd"), 0);
}

TEST_F(WeaponRuntimeTest, GrantToATeamWithoutTableKeepsTheSchemeCountsOfItsOtherWeapons) {
    runtime.grant(9, "grenade");
    EXPECT_EQ(runtime.get_ammo(9, "grenade"), 6);
    // Unlike consume(), grant() fills the new table from the scheme first: rocket is 3, not its
    // default 1, and charge stays at 0 despite a default of 2.
    EXPECT_EQ(runtime.get_ammo(9, "rocket"), 3);
    EXPECT_FALSE(runtime.can_use(9, "charge"));
}

TEST_F(WeaponRuntimeTest, NoCatalogueMeansNoBehaviourAndNoDefaults) {
    WeaponRuntime bare;
    EXPECT_EQ(bare.get_behavior("rocket"), nullptr);
    EXPECT_EQ(bare.get_ammo(0, "rocket"), 0);
    EXPECT_EQ(runtime.get_behavior("nothing"), nullptr);
}

}  // namespace
}  // namespace zorps
