/*
 * Flies a creature with the jet pack and the parachute over a wide flat field and checks when each
 * takes hold, how it moves the creature and how it ends. The host's releases list records each
 * ending with a flag: true when the turn ends with the tool, false when the creature merely loses
 * it. While a tool is live, a named node in the "fuses" group marks it as busy. Up is negative y,
 * so climbing means a smaller vertical velocity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/tools/cytokine_jet.hpp"
#include "sim/tools/sporechute.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

constexpr int FLOOR = 400;
constexpr double STAND_Y = FLOOR - ZorpActor::FLOOR_OFFSET;

Image open_field() { return testing::flat_terrain_image(4000, 500, FLOOR); }

// A node queued for deletion may still be in the group until it is really freed, so it is counted
// as gone.
bool in_fuses(const ToolStage& s, const char* name) {
    for (Node* n : s.tree.nodes_in_group("fuses"))
        if (n->name() == name && !n->is_queued_for_deletion()) return true;
    return false;
}

// --- jet pack ---

struct Jetting : ToolStage {
    ZorpActor* z = nullptr;
    CytokineJet* jet = nullptr;
    // No tick follows the attach, so a test first sees the state that the jet's set-up left
    // behind.
    Jetting() : ToolStage(open_field()) {
        z = add_zorp({1000.0, STAND_Y});
        tree.step(5);
        jet = host->attach<CytokineJet>(z);
    }
};

TEST(CytokineJet, SetUpKicksTheCreatureUpAndHoldsTheSettle) {
    Jetting s;
    EXPECT_TRUE(s.z->in_mode(ZorpActor::Mode::JET));
    EXPECT_TRUE(s.z->can_drown());
    // At or below KICK_SPEED means rising at least that fast.
    EXPECT_LE(s.z->velocity.y, CytokineJet::KICK_SPEED);
    EXPECT_TRUE(in_fuses(s, "JetpackBusy"));
    EXPECT_EQ(s.banner(), "JET PACK — HOLD JUMP / W TO CLIMB");
}

TEST(CytokineJet, FireEndsItOnlyOnceItHasThrust) {
    Jetting s;
    s.tree.step(30);  // past the grace, no thrust yet
    s.press("fire");
    s.tree.step(1);
    // Fire has to be let go here, or the later press would not be a new one.
    s.press("fire", false);
    EXPECT_TRUE(s.host->releases.empty());
    EXPECT_FALSE(s.jet->is_finished());

    s.press("jump");
    s.tree.step(3);
    s.press("jump", false);
    s.press("fire");
    s.tree.step(1);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_TRUE(s.host->releases[0]);
    // The release is recorded in the tick of the press; the mode and the busy node are checked one
    // tick later.
    s.tree.step(1);
    EXPECT_FALSE(s.z->in_mode(ZorpActor::Mode::JET));
    EXPECT_FALSE(in_fuses(s, "JetpackBusy"));
}

TEST(CytokineJet, FuelBurnsOnlyWhileThrustingAndItsEndEndsTheTurn) {
    Jetting s;
    // A second and a half of idling must cost nothing. After it, sideways thrust alone burns the
    // whole tank, so the count of ticks matches the full fuel time.
    s.tree.step(90);
    EXPECT_DOUBLE_EQ(s.jet->fuel, CytokineJet::FUEL);
    EXPECT_TRUE(s.host->releases.empty());

    s.press("move_right");
    const int ticks = s.step_until([&] { return !s.host->releases.empty(); }, 400);
    EXPECT_NEAR(ticks, CytokineJet::FUEL * 60.0, 1.0);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_TRUE(s.host->releases[0]);
}

TEST(CytokineJet, ThrustStopsGainingAtItsLimitsAndCoversTheVelocityTwice) {
    Jetting s;
    s.press("move_right");
    s.press("jump");
    s.tree.step(60);
    EXPECT_DOUBLE_EQ(s.z->velocity.x, CytokineJet::MAX_VX);
    EXPECT_DOUBLE_EQ(s.z->velocity.y, CytokineJet::MIN_VY);
    EXPECT_EQ(s.z->aim().facing, 1);
    // Taken once the velocity sits at its limits, so the next tick's movement is a constant step
    // that can be compared with 2 x MAX_VX / 60.
    const Vec2 before = s.z->global_position();
    s.tree.step(1);
    // Moved once by its own jet step and once more by the jet pack.
    EXPECT_NEAR(s.z->global_position().x - before.x, 2.0 * CytokineJet::MAX_VX / 60.0, 0.05);
}

TEST(CytokineJet, AStepsJumpPressThrustsWhoeverSteers) {
    Jetting s;
    testing::HeldIntent pad;
    // The intents now come from the pad instead of the keys, so the jet must react to what the
    // feeder hands to the step, not to the keyboard.
    s.feeder->source = &pad;
    pad.intent.move_axis = -1.0;
    pad.intent.jump = true;
    const double vy = s.z->velocity.y;
    s.tree.step(1);
    EXPECT_TRUE(s.feeder->last.jump);
    EXPECT_LT(s.z->velocity.x, 0.0);
    EXPECT_EQ(s.z->aim().facing, -1);
    // Jet gravity adds 0.55 g, the climb 980 px/s²: upward on balance.
    EXPECT_LT(s.z->velocity.y, vy);
    EXPECT_LT(s.jet->fuel, CytokineJet::FUEL);
}

TEST(CytokineJet, SkipGoEndsItAtAnyTimeAfterTheGrace) {
    Jetting s;
    s.press("skip_go");
    // The first press falls in the grace and is ignored. It is released so that the press 20 ticks
    // later counts as a new one.
    s.tree.step(1);
    s.press("skip_go", false);
    EXPECT_TRUE(s.host->releases.empty());
    s.tree.step(20);
    s.press("skip_go");
    s.tree.step(1);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_TRUE(s.host->releases[0]);
}

TEST(CytokineJet, ADeadCreatureEndsItWithoutEndingTheTurn) {
    Jetting s;
    // 500 is far above the 100 health of a creature, so this kills it outright.
    s.z->take_damage(500.0);
    s.tree.step(1);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_FALSE(s.host->releases[0]);
}

// --- parachute ---

TEST(Sporechute, StaysClosedOnTheFloorAndSkipGoTakesItAwayWithoutEndingTheTurn) {
    // On the floor there is no fall to open it, yet the busy node is there from set-up. Skipping
    // then releases the tool with false, so the turn goes on.
    ToolStage s(open_field());
    ZorpActor* z = s.add_zorp({1000.0, STAND_Y});
    s.tree.step(5);
    auto* chute = s.host->attach<Sporechute>(z);
    EXPECT_TRUE(in_fuses(s, "ParachuteBusy"));
    s.tree.step(30);
    EXPECT_FALSE(chute->_open);
    EXPECT_FALSE(z->in_mode(ZorpActor::Mode::PARACHUTE));

    s.press("skip_go");
    s.tree.step(1);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_FALSE(s.host->releases[0]);
    s.tree.step(1);
    EXPECT_FALSE(in_fuses(s, "ParachuteBusy"));
}

TEST(Sporechute, SkipGoWithinTheGraceDoesNothing) {
    ToolStage s(open_field());
    ZorpActor* z = s.add_zorp({1000.0, STAND_Y});
    s.tree.step(5);
    s.host->attach<Sporechute>(z);
    s.press("skip_go");
    s.tree.step(1);
    EXPECT_TRUE(s.host->releases.empty());
}

TEST(Sporechute, OpensOnAFastFallCapsItAndLandsKeepingAThirdOfTheDrift) {
    ToolStage s(open_field());
    // The wind is in place before the parachute is attached. A positive force blows to the right,
    // which is why the drift below must keep growing in x.
    s.host->wind = s.host->add_child(std::make_unique<WindService>());
    s.host->wind->set_wind_force(1.0);
    ZorpActor* z = s.add_zorp({1000.0, 40.0});
    s.tree.step(1);
    auto* chute = s.host->attach<Sporechute>(z);
    // Not yet falling fast enough.
    EXPECT_FALSE(chute->_open);
    const int opened = s.step_until([&] { return chute->_open; }, 30);
    ASSERT_LE(opened, 30);
    EXPECT_TRUE(z->in_mode(ZorpActor::Mode::PARACHUTE));
    EXPECT_LE(z->velocity.y, Sporechute::OPEN_SPEED_CAP);
    EXPECT_EQ(s.banner(), "PARACHUTE OPEN — STEER WITH MOVE");

    // Open: the fall is capped and the wind drifts it ever faster.
    double last_vx = z->velocity.x;
    for (int i = 0; i < 60; ++i) {
        s.tree.step(1);
        // The small margin is for rounding; the open parachute holds the fall to 96 px/s in every
        // one of the 60 ticks.
        ASSERT_LE(z->velocity.y, 96.0 + 1e-9);
        ASSERT_GT(z->velocity.x, last_vx);
        last_vx = z->velocity.x;
    }

    // The condition stores the speed for as long as nothing has been released, so after the
    // landing this still holds the last airborne value.
    double vx_before = 0.0;
    const int landed = s.step_until(
        [&] {
            if (!s.host->releases.empty()) return true;
            vx_before = z->velocity.x;
            return false;
        },
        600);
    ASSERT_LE(landed, 600);
    EXPECT_FALSE(s.host->releases[0]);
    EXPECT_FALSE(z->in_mode(ZorpActor::Mode::PARACHUTE));
    EXPECT_EQ(s.banner(), "LANDED");
    EXPECT_DOUBLE_EQ(z->velocity.y, 0.0);
    // The tick that lands first takes the creature's own step, then keeps 35 % of the speed.
    EXPECT_GT(z->velocity.x, 0.0);
    // From 100 px/s the landing keeps about 35; the bound of 45 leaves room for what the
    // creature's own step does to the speed in that tick.
    EXPECT_LT(z->velocity.x, 0.45 * vx_before);
}

}  // namespace
}  // namespace zorps
