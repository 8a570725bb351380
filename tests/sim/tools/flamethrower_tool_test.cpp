/*
 * Checks the flamethrower's timing, the ground fires it lights and the damage it deals, on a flat
 * floor with the creature aiming level. A test builds the stage, may add further creatures, then
 * calls start, which attaches the tool; from there key presses and tree steps drive it. The host
 * records what the tool reports: fire patches, attack notes and finishes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/tools/flamethrower_tool.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

constexpr int FLOOR = 400;
constexpr double STAND_Y = FLOOR - ZorpActor::FLOOR_OFFSET;
// 0.18 x 60 = 10.8, rounded up to whole ticks.
constexpr int GRACE_TICKS = 11;  // 0.18 s

struct Burning : ToolStage {
    ZorpActor* z = nullptr;
    FlamethrowerTool* flame = nullptr;
    explicit Burning(bool self_run = false) : ToolStage(testing::flat_terrain_image(900, 600, FLOOR)) {
        host->runs_itself = self_run;
        z = add_zorp({300.0, STAND_Y}, 0, "Firer");
        z->aim_at(0.0);
    }
    // Kept apart from the constructor so that a test can place a target first and have it settle
    // in the same three ticks. The pointer is put on the creature before the tool exists, which
    // keeps the mouse from turning the aim.
    void start() {
        tree.step(3);
        point_at(z->global_position());
        flame = host->attach<FlamethrowerTool>(z);
    }
};

TEST(FlamethrowerTool, ATapInTheGraceWaitsAndTheNextHoldSpraysUntilReleased) {
    Burning s;
    s.start();
    EXPECT_EQ(s.banner(), "HOLD FIRE TO BURN");
    s.press("fire");
    s.tree.step(4);
    s.press("fire", false);
    s.tree.step(30);
    EXPECT_EQ(s.host->channel_finishes, 0);
    EXPECT_DOUBLE_EQ(s.flame->_fuel, FlamethrowerTool::FUEL);
    EXPECT_TRUE(s.host->fire_patches.empty());

    // 20 ticks are 11 of grace and 9 of spray, enough for at least one burst at one every five
    // ticks.
    s.press("fire");
    s.tree.step(20);
    EXPECT_FALSE(s.host->fire_patches.empty());
    s.press("fire", false);
    s.tree.step(1);
    EXPECT_EQ(s.host->channel_finishes, 1);
}

TEST(FlamethrowerTool, EveryFifthTickABurstLightingExactlyOnePatch) {
    Burning s;
    s.start();
    s.press("fire");
    s.tree.step(GRACE_TICKS);
    const std::size_t before = s.host->fire_patches.size();
    s.tree.step(60);
    // 60 / 5 = 12. Counting from a baseline keeps out a patch lit as the grace ends, and a window
    // of 60 ticks holds twelve bursts wherever it starts in the cycle.
    EXPECT_EQ(s.host->fire_patches.size() - before, 12u);
    for (const auto& p : s.host->fire_patches) {
        EXPECT_DOUBLE_EQ(p.seconds, FlamethrowerTool::PATCH_SECONDS);
        EXPECT_DOUBLE_EQ(p.radius, FlamethrowerTool::PATCH_RADIUS);
        // The third flame, 76.3 px out along the aim, give or take its spread.
        const double out = p.at.distance_to(s.z->get_muzzle_position());
        // Distance from the muzzle is compared, not the point itself, since the spread may turn a
        // flame off the aim without changing how far out it is.
        EXPECT_NEAR(out, FlamethrowerTool::flame_distance(FlamethrowerTool::PATCH_FLAME), 0.01);
    }
}

TEST(FlamethrowerTool, HeldForItsWholeFuelItEndsByItself) {
    Burning s;
    s.start();
    s.press("fire");
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 400);
    EXPECT_NEAR(ticks, (FlamethrowerTool::GRACE + FlamethrowerTool::FUEL) * 60.0, 2.0);
    EXPECT_EQ(s.host->find_child("FlamethrowerBusy", false), nullptr);
}

TEST(FlamethrowerTool, FlamesBurnEnemiesInFrontAndSpareTeammates) {
    struct Case {
        int team;
        bool hurt;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.team);
        Burning s;
        ZorpActor* target = s.add_zorp({360.0, STAND_Y}, c.team, "Target");
        s.start();
        target->set_active(false);
        s.press("fire");
        s.tree.step(GRACE_TICKS + 5);
        s.press("fire", false);
        s.tree.step(1);
        // Creatures start with 100 health, so the difference is the damage taken.
        const double taken = 100.0 - target->health();
        if (!c.hurt) {
            EXPECT_DOUBLE_EQ(taken, 0.0);
            EXPECT_TRUE(s.host->attack_notes.empty());
            continue;
        }
        ASSERT_GT(taken, 0.0);
        // Whole flames of 3.5 each.
        EXPECT_NEAR(std::fmod(taken, FlamethrowerTool::FLAME_DAMAGE), 0.0, 1e-9);
        ASSERT_FALSE(s.host->attack_notes.empty());
        EXPECT_EQ(s.host->attack_notes[0].target, target);
        // The note carries the shooter's team, 0, not the target's, 1.
        EXPECT_EQ(s.host->attack_notes[0].team_id, 0);
        EXPECT_EQ(s.host->attack_notes[0].source, s.z);
        EXPECT_DOUBLE_EQ(s.z->stats().damage_dealt, taken);
    }
}

TEST(FlamethrowerTool, TheCreatureShowsTheChargePoseWhileTheToolLives) {
    Burning s;
    s.start();
    // The host's hand-over clears it after set-up; the first tick takes it up again.
    s.z->set_charging(false);
    s.tree.step(1);
    EXPECT_TRUE(s.z->aim().charging);
    EXPECT_TRUE(s.z->aim().free);
    s.tree.step(GRACE_TICKS);
    s.press("skip_go");
    s.tree.step(1);
    EXPECT_EQ(s.host->channel_finishes, 1);
    EXPECT_FALSE(s.z->aim().charging);
    EXPECT_FALSE(s.z->aim().free);
}

TEST(FlamethrowerTool, ASelfRunSpraysForItsTimeWithoutInput) {
    Burning s(true);
    s.start();
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 200);
    EXPECT_NEAR(ticks, FlamethrowerTool::SELF_RUN * 60.0, 1.0);
    // At one patch every five ticks, 19 patches span at least 18 x 5 + 1 = 91 ticks, so the spray
    // has to run for most of its time.
    EXPECT_GE(s.host->fire_patches.size(), 19u);
}

}  // namespace
}  // namespace zorps
