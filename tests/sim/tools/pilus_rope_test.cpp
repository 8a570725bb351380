#include <gtest/gtest.h>

#include <cmath>

#include "sim/tools/elastic_pilus.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

constexpr int CEILING = 100;  // rows [0, 100) are solid
constexpr Vec2 HANG{300.0, 250.0};
constexpr double TICK = 1.0 / 60.0;

Image ceiling_image() {
    Image img = testing::air_image(600, 500);
    testing::fill_solid(img, 0, 0, 600, CEILING);
    return img;
}

// A creature in the air under the ceiling, aiming straight up, on a rope shot at once.
struct Hanging : ToolStage {
    ZorpActor* z = nullptr;
    PilusRope* rope = nullptr;
    Hanging() : ToolStage(ceiling_image()) {
        z = add_zorp(HANG);
        z->aim_at(-90.0);
        tree.step(1);
        rope = host->attach<PilusRope>(z);
    }
    double distance() const { return z->global_position().distance_to(rope->anchor); }
};

TEST(PilusRope, ShotFixesOnTheFirstSolidSampleAndHoldsTheCreature) {
    Hanging s;
    ASSERT_TRUE(s.rope->attached);
    EXPECT_TRUE(s.z->in_mode(ZorpActor::Mode::ROPE));
    EXPECT_LT(s.rope->anchor.y, CEILING);
    EXPECT_GE(s.rope->anchor.y, CEILING - 3);
    EXPECT_NEAR(s.rope->rope_length, s.distance(), 1e-9);
    EXPECT_EQ(s.banner(), PilusRope::SWING_BANNER);

    // Gravity pulls, the rope holds: the creature hangs at the rope's length.
    s.tree.step(30);
    EXPECT_NEAR(s.distance(), s.rope->rope_length, 0.01);
    EXPECT_NEAR(s.z->velocity.y, 0.0, 1e-6);
}

TEST(PilusRope, AnAnchorCloserThanTheShortestRopeGivesASlackShortestRope) {
    Image img = ceiling_image();
    ToolStage s(img);
    ZorpActor* z = s.add_zorp({300.0, CEILING + 30.0});
    z->aim_at(-90.0);
    s.tree.step(1);
    auto* rope = s.host->attach<PilusRope>(z);
    ASSERT_TRUE(rope->attached);
    EXPECT_LT(z->global_position().distance_to(rope->anchor), PilusRope::ROPE_MIN);
    EXPECT_DOUBLE_EQ(rope->rope_length, PilusRope::ROPE_MIN);
    // Slack: the creature falls freely until it is 36 px from the anchor.
    s.tree.step(3);
    EXPECT_GT(z->velocity.y, 0.0);
    s.tree.step(60);
    EXPECT_NEAR(z->global_position().distance_to(rope->anchor), PilusRope::ROPE_MIN, 0.5);
}

TEST(PilusRope, ReelsInAndPaysOutAtReelSpeedWithinItsLimits) {
    struct Case {
        const char* key;
        int ticks;
        double change;  // expected change of the rope length, before the limits
    };
    const Case cases[] = {{"aim_up", 30, -110.0}, {"aim_down", 60, 220.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Hanging s;
        const double start = s.rope->rope_length;
        s.press(c.key);
        s.tree.step(c.ticks);
        EXPECT_NEAR(s.rope->rope_length, start + c.change, 1e-6);
        s.tree.step(600);
        EXPECT_DOUBLE_EQ(s.rope->rope_length, c.change < 0 ? PilusRope::ROPE_MIN : PilusRope::ROPE_MAX);
        s.press(c.key, false);
    }
}

TEST(PilusRope, ReelingInPullsTheCreatureUpToTheShortestRope) {
    Hanging s;
    s.press("aim_up");
    s.tree.step(240);
    EXPECT_DOUBLE_EQ(s.rope->rope_length, PilusRope::ROPE_MIN);
    EXPECT_LE(s.distance(), PilusRope::ROPE_MIN + 2.0);
}

TEST(PilusRope, ReelAxisComesFromTheTeamsIntentsWhoeverSteers) {
    Hanging s;
    testing::HeldIntent pad;
    s.feeder->source = &pad;
    const double start = s.rope->rope_length;
    pad.intent.aim_down = true;
    s.tree.step(6);
    EXPECT_NEAR(s.rope->rope_length, start + 220.0 * 6 * TICK, 1e-6);
    // This machine's keys do not steer a team another source steers.
    pad.intent.aim_down = false;
    s.press("aim_up");
    s.tree.step(6);
    EXPECT_NEAR(s.rope->rope_length, start + 220.0 * 6 * TICK, 1e-6);
}

TEST(PilusRope, MovingRightBelowTheAnchorSwingsLeftAtSwingAcceleration) {
    Hanging s;
    s.tree.step(5);
    ASSERT_NEAR(s.z->global_position().x, s.rope->anchor.x, 1e-9);
    s.press("move_right");
    s.tree.step(1);
    EXPECT_NEAR(s.z->velocity.x, -PilusRope::SWING_ACCEL * TICK, 1e-6);
    s.tree.step(20);
    EXPECT_LT(s.z->global_position().x, s.rope->anchor.x - 5.0);
    EXPECT_NEAR(s.distance(), s.rope->rope_length, 0.01);
}

TEST(PilusRope, FireDetachesAfterTheGraceAndTheCreatureFliesOn) {
    Hanging s;
    s.press("move_left");
    s.tree.step(30);
    s.press("move_left", false);
    s.tree.step(1);
    const Vec2 v = s.z->velocity;
    ASSERT_GT(std::abs(v.x), 100.0);

    // The step's press lets go before the rope would pull: the creature keeps its swing, with
    // only its own gravity of that tick added.
    const Vec2 before = s.z->global_position();
    s.press("fire");
    s.tree.step(1);
    EXPECT_FALSE(s.rope->attached);
    EXPECT_FALSE(s.z->in_mode(ZorpActor::Mode::ROPE));
    EXPECT_DOUBLE_EQ(s.z->velocity.x, v.x);
    EXPECT_NEAR(s.z->velocity.y, v.y + ZorpActor::GRAVITY / 60.0, 1e-9);
    EXPECT_EQ(s.banner(), "AIM · TAP FIRE");
    EXPECT_GT((s.z->global_position() - before).dot(v), 0.0);
    // The rope stays live for the next shot.
    EXPECT_FALSE(s.rope->is_queued_for_deletion());
}

TEST(PilusRope, FireWithinTheHitGraceDoesNotDetach) {
    Hanging s;
    s.tree.step(static_cast<int>(PilusRope::HIT_GRACE * 60) - 2);
    s.press("fire");
    s.tree.step(1);
    EXPECT_TRUE(s.rope->attached);
    s.press("fire", false);
    s.tree.step(5);
    s.press("fire");
    s.tree.step(1);
    EXPECT_FALSE(s.rope->attached);
}

TEST(PilusRope, AShotAtOpenSkyMissesAndTheNextFireShootsAgainAtTheNewAim) {
    Hanging s;
    s.tree.step(10);  // past the hit's grace
    s.press("fire");  // let go first
    s.tree.step(1);
    s.press("fire", false);
    ASSERT_FALSE(s.rope->attached);
    s.tree.step(10);
    s.z->aim_at(80.0);  // down, into the air below
    s.tree.step(1);
    s.press("fire");
    s.tree.step(1);
    s.press("fire", false);
    EXPECT_FALSE(s.rope->attached);
    EXPECT_EQ(s.banner(), "ROPE MISS");
    EXPECT_FALSE(s.rope->is_queued_for_deletion());

    s.tree.step(10);
    s.z->set_global_position(HANG);
    s.z->velocity = {};
    s.z->aim_at(-90.0);
    s.press("fire");
    s.tree.step(1);
    EXPECT_TRUE(s.rope->attached);
}

TEST(PilusRope, LeavingTheMatchLetsGoOfTheCreature) {
    Hanging s;
    ASSERT_TRUE(s.z->in_mode(ZorpActor::Mode::ROPE));
    s.host->release_tool(false);
    s.tree.step(1);
    EXPECT_FALSE(s.z->in_mode(ZorpActor::Mode::ROPE));
    EXPECT_FALSE(s.host->live_tool);
}

// --- bungee ---

TEST(ElasticPilus, WaitsOnTheFloorHoldsTheFallAndGoesAtTheFirstFloorContact) {
    Image img = testing::air_image(600, 500);
    testing::fill_solid(img, 0, 300, 300, 500);  // a ledge ending at x = 300
    testing::fill_solid(img, 0, 480, 600, 500);   // the sea bed, far below
    ToolStage s(img);
    ZorpActor* z = s.add_zorp({280.0, 300.0 - ZorpActor::FLOOR_OFFSET});
    s.tree.step(10);
    ASSERT_TRUE(z->pixel_grounded());
    const NodeRef<ElasticPilus> bungee = s.host->attach<ElasticPilus>(z);
    const Vec2 anchor = bungee->anchor;
    s.tree.step(20);
    EXPECT_DOUBLE_EQ(bungee->length, 0.0);
    ASSERT_TRUE(bungee);

    // Walk off the ledge: the tether takes its length and holds the creature at it, so it swings
    // in against the ledge instead of dropping to the sea bed.
    s.press("move_right");
    const int left_floor = s.step_until([&] { return bungee->length > 0.0; }, 120);
    ASSERT_LE(left_floor, 120);
    s.press("move_right", false);
    const double length = bungee->length;
    EXPECT_LT(length, 40.0);
    double farthest = 0.0;
    int held = 0;
    while (bungee && held < 240) {
        farthest = std::max(farthest, z->global_position().distance_to(anchor));
        s.tree.step(1);
        ++held;
    }
    EXPECT_LE(farthest, length + 1e-6);
    EXPECT_LT(z->global_position().y, 300.0);

    // It went at the floor contact against the ledge, and told the host nothing.
    EXPECT_FALSE(bungee);
    EXPECT_TRUE(s.host->releases.empty());
    EXPECT_EQ(s.host->channel_finishes, 0);
}

TEST(ElasticPilus, UsedInTheAirItHoldsAtTheFewPixelsMovedSinceSetUp) {
    Image img = testing::air_image(600, 500);
    testing::fill_solid(img, 0, 480, 600, 500);
    ToolStage s(img);
    ZorpActor* z = s.add_zorp({300.0, 200.0});
    s.tree.step(1);
    const NodeRef<ElasticPilus> bungee = s.host->attach<ElasticPilus>(z);
    const Vec2 anchor = bungee->anchor;
    s.tree.step(1);
    const double length = bungee->length;
    EXPECT_GT(length, 0.0);
    EXPECT_LT(length, 3.0);
    s.tree.step(120);
    ASSERT_TRUE(bungee);
    EXPECT_LE(z->global_position().distance_to(anchor), length + 1e-6);
    EXPECT_LE(z->velocity.y, 0.0);
}

}  // namespace
}  // namespace zorps
