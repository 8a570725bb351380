/*
 * Runs two digging tools tick by tick against small painted terrains and checks when they start,
 * what they cut and when they end. Each fixture builds the terrain, lets a creature settle and
 * attaches the tool last, so a test begins with a fresh tool. Input goes in through press and
 * shows its effect after the next tree step. Results are read from the host's channel_finishes
 * count, the creature's mode and position, and the terrain's solidity. Times in seconds become
 * tick counts at 60 ticks a second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/tools/enzyme_torch.hpp"
#include "sim/tools/ribosome_drill.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

constexpr int FLOOR = 300;
// y grows downward, so subtracting the offset lifts the creature's origin above the floor row.
constexpr double STAND_Y = FLOOR - ZorpActor::FLOOR_OFFSET;

// Open air on the left, a deep block of earth from x = 200 on, on a floor at y = 300.
Image wall_image() {
    Image img = testing::flat_terrain_image(900, 600, FLOOR);
    testing::fill_solid(img, 200, 0, 900, FLOOR);
    return img;
}

// The creature stands 20 px left of the earth that starts at x = 200, so passing x = 200 proves
// that it dug its way in. runs_itself is set before the torch is attached, so the torch finds it
// in place from its set-up on.
struct Torching : ToolStage {
    ZorpActor* z = nullptr;
    EnzymeTorch* torch = nullptr;
    explicit Torching(bool self_run = false) : ToolStage(wall_image()) {
        host->runs_itself = self_run;
        z = add_zorp({180.0, STAND_Y});
        z->aim_at(0.0);
        tree.step(5);
        // The pointer rests on the creature, so the mouse leaves the aim alone.
        point_at(z->get_muzzle_position());
        torch = host->attach<EnzymeTorch>(z);
    }
};

// Five ticks of fire are shorter than the grace, so the release costs no fuel and does not count
// as a finish, even 30 ticks later. The second hold lasts 30 ticks and gets past it; from then on
// a release ends the tool within one tick and leaves the creature without speed.
TEST(EnzymeTorch, ATapWithinTheGraceLeavesItWaitingAndAHoldDigsUntilReleased) {
    Torching s;
    s.press("fire");
    s.tree.step(5);
    s.press("fire", false);
    s.tree.step(30);
    EXPECT_FALSE(s.torch->_digging);
    EXPECT_EQ(s.host->channel_finishes, 0);
    EXPECT_DOUBLE_EQ(s.torch->_fuel, EnzymeTorch::FUEL);

    s.press("fire");
    s.tree.step(30);
    EXPECT_TRUE(s.torch->_digging);
    EXPECT_TRUE(s.z->in_mode(ZorpActor::Mode::TUNNEL));
    EXPECT_GT(s.z->global_position().x, 200.0);
    s.press("fire", false);
    s.tree.step(1);
    EXPECT_EQ(s.host->channel_finishes, 1);
    EXPECT_FALSE(s.z->in_mode(ZorpActor::Mode::TUNNEL));
    EXPECT_FALSE(s.z->aim().free);
    EXPECT_EQ(s.z->velocity, Vec2{});
}

TEST(EnzymeTorch, AWholeFuelTunnelIsAboutSixtyFourTimesTheFuelLong) {
    Torching s;
    const double start_x = s.z->global_position().x;
    s.press("fire");
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 400);
    // The grace, then 2.8 s of digging.
    EXPECT_NEAR(ticks, (EnzymeTorch::GRACE + EnzymeTorch::FUEL) * 60.0, 2.0);
    const double dug = s.z->global_position().x - start_x;
    // The lower bound allows 1 px of loss against speed times fuel; the upper one leaves 40 px for
    // movement beyond the plain product.
    EXPECT_GE(dug, EnzymeTorch::DIG_SPEED * EnzymeTorch::FUEL - 1.0);
    EXPECT_LE(dug, EnzymeTorch::DIG_SPEED * EnzymeTorch::FUEL + 40.0);
    // The tunnel is open air where the torso passed.
    for (double x = 210.0; x < start_x + dug - 10.0; x += 10.0)
        EXPECT_FALSE(s.terrain->is_solid({x, STAND_Y - ZorpActor::TORSO_HEIGHT})) << x;
}

TEST(EnzymeTorch, AimKeysSteerTheTunnelUpwardWhicheverWayTheCreatureFaces) {
    for (const int facing : {1, -1}) {
        SCOPED_TRACE(facing);
        // Deep earth with a pocket of air around the creature.
        Image img = testing::flat_terrain_image(900, 600, 100);
        // The pocket is 60 px square with its floor at y = 420, so the creature stands in its
        // middle with 30 px of air on either side, and neither facing starts with an advantage.
        testing::clear_air(img, 420, 360, 480, 420);
        ToolStage s(img);
        ZorpActor* z = s.add_zorp({450.0, 420.0 - ZorpActor::FLOOR_OFFSET});
        z->face(facing);
        z->aim_at(0.0);
        s.tree.step(1);
        s.point_at(z->get_muzzle_position());
        auto* torch = s.host->attach<EnzymeTorch>(z);
        s.press("fire");
        s.tree.step(20);
        ASSERT_TRUE(torch->_digging);
        // Read once digging has begun, so the comparison below measures the steering alone. Up is
        // negative y, which is why a tunnel bending upward must lower this value.
        const double y0 = torch->_dig_dir.y;
        s.press("aim_up");
        s.tree.step(30);
        EXPECT_LT(torch->_dig_dir.y, y0 - 0.3);
        EXPECT_EQ(z->aim().facing, facing);
        // The aim angle is relative to the facing: negative is up for both, so one bound serves
        // the left and the right run.
        EXPECT_LT(z->aim().angle, -20.0);
    }
}

TEST(EnzymeTorch, SkipGoBeforeDiggingStillEndsTheTurn) {
    Torching s;
    // The tool is freed during this test, so it is watched through a NodeRef, which can tell that
    // its node is gone; the fixture's raw pointer cannot.
    const NodeRef<EnzymeTorch> torch = s.torch;
    s.tree.step(20);
    s.press("skip_go");
    s.tree.step(1);
    EXPECT_EQ(s.host->channel_finishes, 1);
    s.tree.step(1);
    EXPECT_FALSE(torch.is_valid());
}

TEST(EnzymeTorch, ASelfRunDigsForItsTimeThenEnds) {
    Torching s(true);
    // No key is pressed here: the tool has to start and stop on its own, and its running time has
    // no grace added to it.
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 200);
    EXPECT_NEAR(ticks, EnzymeTorch::SELF_RUN * 60.0, 1.0);
    EXPECT_GT(s.z->global_position().x, 200.0);
}

TEST(EnzymeTorch, FreedWhileDiggingTheCreatureIsNoLongerHeldInTheTunnel) {
    Torching s;
    s.press("fire");
    s.tree.step(30);
    ASSERT_TRUE(s.z->in_mode(ZorpActor::Mode::TUNNEL));
    // The match frees the tool (the turn's end, a weapon change) without it finishing.
    s.torch->queue_free();
    s.tree.step(1);
    EXPECT_FALSE(s.z->in_mode(ZorpActor::Mode::TUNNEL));
    EXPECT_FALSE(s.z->aim().free);
    // It falls again under its own gravity instead of hanging in the tunnel.
    s.terrain->carve_circle(s.z->global_position() + Vec2{0.0, 30.0}, 30.0);
    const double y = s.z->global_position().y;
    s.tree.step(10);
    EXPECT_GT(s.z->global_position().y, y + 1.0);
}

// --- drill ---

struct Drilling : ToolStage {
    ZorpActor* z = nullptr;
    RibosomeDrill* drill = nullptr;
    Drilling() : ToolStage(testing::flat_terrain_image(600, 600, FLOOR)) {
        z = add_zorp({300.0, STAND_Y});
        tree.step(5);
        drill = host->attach<RibosomeDrill>(z);
    }
};

TEST(RibosomeDrill, OneCarveStepClearsTheRectangleUnderTheFeet) {
    Drilling s;
    const Vec2 p = s.z->global_position();
    // Called directly, with no tree step, so the creature stays at p and the cut can be measured
    // from it to the pixel.
    s.drill->carve_step(1.0 / 60.0);
    for (const double x : {p.x - 8.5, p.x, p.x + 8.5})
        for (const double y : {p.y + 10.5, p.y + 24.0, p.y + 37.5}) EXPECT_FALSE(s.terrain->is_solid({x, y})) << x << "," << y;
    // Together with the open points above, these pin the edges: open at 8.5 px and solid at 9.5 px
    // to each side, open at 37.5 px and solid at 38.5 px below. A rectangle one pixel larger or
    // smaller would fail.
    EXPECT_TRUE(s.terrain->is_solid({p.x - 9.5, p.y + 20.0}));
    EXPECT_TRUE(s.terrain->is_solid({p.x + 9.5, p.y + 20.0}));
    EXPECT_TRUE(s.terrain->is_solid({p.x, p.y + 38.5}));
    EXPECT_DOUBLE_EQ(s.z->velocity.y, RibosomeDrill::SINK_VELOCITY);
}

TEST(RibosomeDrill, HeldForItsFuelItSinksAShaftAndEndsTheTurnByItself) {
    Drilling s;
    const double y0 = s.z->global_position().y;
    s.press("fire");
    // Fire is never released, so running out of fuel is what has to end it.
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 300);
    EXPECT_NEAR(ticks, (RibosomeDrill::GRACE + RibosomeDrill::FUEL) * 60.0, 2.0);
    EXPECT_GT(s.z->global_position().y, y0 + 60.0);
    EXPECT_FALSE(s.terrain->is_solid({300.0, static_cast<double>(FLOOR) + 50.0}));
}

// Three ticks fall within the grace and leave the drill waiting; ten ticks of the second hold are
// enough to get it digging, and then one tick after the release ends the turn.
TEST(RibosomeDrill, ReleasingFireEndsItAndATapInTheGraceDoesNot) {
    Drilling s;
    s.press("fire");
    s.tree.step(3);
    s.press("fire", false);
    s.tree.step(20);
    EXPECT_EQ(s.host->channel_finishes, 0);
    s.press("fire");
    s.tree.step(10);
    EXPECT_TRUE(s.drill->_digging);
    s.press("fire", false);
    s.tree.step(1);
    EXPECT_EQ(s.host->channel_finishes, 1);
}

TEST(RibosomeDrill, TheCreatureSinksThroughTheCollisionBoxesOnlyWhileItDrills) {
    // The shaft is narrower than the boxes the body collides with; a freed drill gives the body
    // its terrain collision back, so it does not fall through the map afterwards.
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed);
        // A new stage for each round, because the first round leaves a shaft in the terrain.
        Drilling s;
        // Saved before drilling so that the check after the end compares with the creature's own
        // mask, whatever its bits are.
        const std::uint32_t mask = s.z->collision_mask();
        s.press("fire");
        s.tree.step(40);
        ASSERT_TRUE(s.drill->_digging);
        EXPECT_GT(s.z->global_position().y, STAND_Y + 30.0);
        if (freed) s.drill->queue_free();
        else s.press("fire", false);
        s.tree.step(1);
        EXPECT_EQ(s.z->collision_mask(), mask);
        const double y = s.z->global_position().y;
        s.tree.step(60);
        // A second later it may have settled by up to 40 px, but a body still without terrain
        // collision would have kept falling.
        EXPECT_NEAR(s.z->global_position().y, y, 40.0);
        EXPECT_NEAR(s.z->global_position().x, 300.0, 1e-9);
    }
}

}  // namespace
}  // namespace zorps
