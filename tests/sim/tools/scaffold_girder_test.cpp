/*
 * Checks how a girder is previewed, turned, placed, refused and cancelled on a flat 1400 by 700
 * map. Placing builds the stage with three girders for team 0, and start() attaches the tool once
 * the creature has settled. Tests then push keys or clicks and step the tree, or write the tool's
 * centre and angle directly and call try_place(). Results are read from the terrain pixels, the
 * ammo count, the HUD and the host's records: a placement raises channel_finishes, a cancel adds
 * an entry to releases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/tools/scaffold_girder.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

constexpr int FLOOR = 500;
// Height of a creature's origin when it stands on the floor; y grows downward, so the offset is
// subtracted.
constexpr double STAND_Y = FLOOR - ZorpActor::FLOOR_OFFSET;
// Ticks to step after attaching before a click counts for the tool.
constexpr int GRACE_TICKS = 11;
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 3;

struct Placing : ToolStage {
    ZorpActor* z = nullptr;
    ScaffoldGirder* girder = nullptr;
    explicit Placing(bool self_run = false) : ToolStage(testing::flat_terrain_image(1400, 700, FLOOR)) {
        // Stored before start() attaches the tool, so the tool meets the right answer from its
        // first call to the host.
        host->runs_itself = self_run;
        host->runtime.ammo_by_team[0].set("scaffold", 3);
        z = add_zorp({600.0, STAND_Y});
    }
    // Order matters: the ticks let the creature settle, the pointer then goes to its resting
    // place, and the tool comes last so that it starts with the pointer already there. Set facing,
    // aim and ammo before this call; girder is null until it runs.
    void start() {
        tree.step(3);
        point_at(z->global_position());  // resting on the creature: no preview move
        girder = host->attach<ScaffoldGirder>(z);
    }
    int girders_left() { return host->runtime.get_ammo(0, "scaffold"); }
};

// The angle comes from the creature's aim and changes sign with the facing: aim -50 gives -50
// facing right and 50 facing left. An aim of -20 comes out flat and -80 is held to -75. Since -50
// is no multiple of 15, the starting angle is not snapped to the 15 degree steps of snap_angle().
TEST(ScaffoldGirder, StartsInFrontOfTheCreatureAtItsAimMirroredWhenFacingLeft) {
    struct Case {
        int facing;
        double aim;
        double angle;
    };
    const Case cases[] = {{1, -50.0, -50.0}, {1, -20.0, 0.0}, {1, -80.0, -75.0}, {1, 60.0, 60.0},
                          {-1, -50.0, 50.0}, {-1, -20.0, 0.0}, {-1, 60.0, -60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.facing << " " << c.aim);
        Placing s;
        s.z->face(c.facing);
        s.z->aim_at(c.aim);
        s.start();
        EXPECT_DOUBLE_EQ(s.girder->_angle_deg, c.angle);
        EXPECT_EQ(s.girder->_center, (s.z->global_position() + Vec2{80.0 * c.facing, -36.0}));
        EXPECT_TRUE(s.host->hud->strike_targeting());
        EXPECT_EQ(s.host->hud->targeting_name(), "Girder");
    }
}

TEST(ScaffoldGirder, AimKeysTurnItInStepsAndTheAngleWraps) {
    Placing s;
    s.start();
    // Each press is held for one tick and let go for one, so the three count as separate steps and
    // end at -45.
    for (int i = 0; i < 3; ++i) {
        s.press("aim_up");
        s.tree.step(1);
        s.press("aim_up", false);
        s.tree.step(1);
    }
    EXPECT_DOUBLE_EQ(s.girder->_angle_deg, -45.0);

    struct Case {
        double raw;
        double snapped;
    };
    // Rounds to the nearest 15, halves going away from zero, then wraps into the range above -180
    // up to and including 180. So -187.5 is 12.5 steps, rounds to -195 and wraps to 165.
    for (const Case c : {Case{195.0, -165.0}, Case{180.0, 180.0}, Case{-180.0, 180.0}, Case{7.5, 15.0},
                         Case{-7.5, -15.0}, Case{7.4, 0.0}, Case{-187.5, 165.0}})
        EXPECT_DOUBLE_EQ(ScaffoldGirder::snap_angle(c.raw), c.snapped) << c.raw;
}

TEST(ScaffoldGirder, AClickBeyondReachPlacesItAtReachAndSpendsOneGirder) {
    Placing s;
    s.start();
    s.tree.step(GRACE_TICKS);
    // Level with the creature, so the centre pulled back to MAX_RANGE lies straight to its right.
    const Vec2 at = s.z->global_position() + Vec2{400.0, 0.0};
    s.click(MOUSE_LEFT, at);
    s.tree.step(1);
    const Vec2 expected = s.z->global_position() + Vec2{ScaffoldGirder::MAX_RANGE, 0.0};
    // The beam lies centred at reach: solid over its half length either side, air past its end.
    EXPECT_TRUE(s.terrain->is_solid(expected));
    EXPECT_TRUE(s.terrain->is_solid(expected + Vec2{ScaffoldGirder::LENGTH * 0.5 - 2.0, 0.0}));
    EXPECT_TRUE(s.terrain->is_solid(expected - Vec2{ScaffoldGirder::LENGTH * 0.5 - 2.0, 0.0}));
    EXPECT_FALSE(s.terrain->is_solid(expected + Vec2{ScaffoldGirder::LENGTH * 0.5 + 3.0, 0.0}));
    // Air at the clicked point shows that the beam was moved to reach, not stretched towards the
    // click.
    EXPECT_FALSE(s.terrain->is_solid(at));
    EXPECT_EQ(s.girders_left(), 2);
    EXPECT_EQ(s.host->ammo_refreshes, 1);
    EXPECT_EQ(s.host->channel_finishes, 1);
    EXPECT_EQ(s.banner(), "GIRDER SET");
    EXPECT_FALSE(s.host->hud->strike_targeting());
}

// Clicks over the interface make no mark at all (LocalPlayerInput's tests).
TEST(ScaffoldGirder, ClicksDuringTheGraceAreNotTheMaps) {
    Placing s;
    s.start();
    // Clicked before any tick of the grace has passed; stepping through the grace afterwards shows
    // that the click is dropped, not kept for later.
    s.click(MOUSE_LEFT, s.z->global_position() + Vec2{100.0, 0.0});
    s.tree.step(GRACE_TICKS);
    EXPECT_FALSE(s.girder->_placed);
    EXPECT_EQ(s.girders_left(), 3);
}

// Centre and creature are placed by hand and try_place() is called with no tick between, so
// neither gravity nor the pointer can move them first. The final placement uses the same tool,
// which proves that the refusals before it left it usable.
TEST(ScaffoldGirder, RefusalsLeaveThePreviewLiveAndSpendNothing) {
    Placing s;
    s.start();
    s.tree.step(GRACE_TICKS);
    const Vec2 pos = s.z->global_position();

    // Set at full reach, then the creature strays: up to 8 px more is still allowed.
    s.girder->_center = pos + Vec2{ScaffoldGirder::MAX_RANGE, -100.0}.normalized() * ScaffoldGirder::MAX_RANGE;
    // Moving 10 px away, mostly along the line to the beam, adds more than the 8 px of slack; the
    // 6 px used at the end cannot.
    s.z->set_global_position(pos + Vec2{-10.0, 0.0});
    EXPECT_FALSE(s.girder->try_place());
    EXPECT_EQ(s.banner(), "TOO FAR");

    // Wholly outside the picture.
    s.z->set_global_position(pos);
    s.girder->_center = Vec2{pos.x, -150.0 - ScaffoldGirder::LENGTH};
    // The creature follows to 200 px below the beam, so the reach check passes and the refusal
    // comes from the picture.
    s.z->set_global_position(Vec2{pos.x, s.girder->_center.y + 200.0});
    EXPECT_FALSE(s.girder->try_place());
    EXPECT_EQ(s.banner(), "CAN'T PLACE HERE");
    EXPECT_EQ(s.girders_left(), 3);
    EXPECT_FALSE(s.girder->is_finished());

    s.z->set_global_position(pos);
    s.girder->_center = pos + Vec2{ScaffoldGirder::MAX_RANGE, -100.0}.normalized() * ScaffoldGirder::MAX_RANGE;
    s.z->set_global_position(pos + Vec2{-6.0, 0.0});
    EXPECT_TRUE(s.girder->try_place());
    EXPECT_EQ(s.girders_left(), 2);
}

// A beam the picture would clip is shown as refused and placing it spends nothing and paints
// nothing; one that just fits inside is placed whole.
TEST(ScaffoldGirder, ABeamThatWouldStickOutOfThePictureIsRefusedWhole) {
    struct Case {
        const char* what;
        Vec2 creature;
        Vec2 centre;
        double angle;
        bool fits;
    };
    // The touching cases give a flat beam half extents of 84 and 9 px. Turned by 45 degrees, its
    // corner rises (84 + 9) * 0.707, about 66 px, above the centre: a centre at y = 62 sticks out
    // and one at 70 fits.
    const Case cases[] = {
        {"half its thickness above the top", {600.0, 150.0}, {600.0, 5.0}, 0.0, false},
        {"touching the top from inside", {600.0, 150.0}, {600.0, 9.0}, 0.0, true},
        {"past the left edge by a pixel", {100.0, 300.0}, {83.0, 300.0}, 0.0, false},
        {"touching the left edge", {100.0, 300.0}, {84.0, 300.0}, 0.0, true},
        {"turned, a corner above the top", {600.0, 200.0}, {600.0, 62.0}, 45.0, false},
        {"turned, inside", {600.0, 200.0}, {600.0, 70.0}, 45.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placing s;
        s.start();
        s.tree.step(GRACE_TICKS);
        // Moved along with the centre to keep the beam within reach, so the picture's edge alone
        // decides.
        s.z->set_global_position(c.creature);
        s.girder->_center = c.centre;
        s.girder->_angle_deg = c.angle;
        EXPECT_EQ(s.girder->fits_whole(), c.fits);
        EXPECT_EQ(s.girder->refused(), !c.fits) << "the preview shows what a try does";
        // Copied by value, so that painting into the terrain later would show up as a difference.
        const Image before = *s.terrain->image();
        EXPECT_EQ(s.girder->try_place(), c.fits);
        EXPECT_EQ(s.girders_left(), c.fits ? 2 : 3);
        if (!c.fits) {
            EXPECT_EQ(s.banner(), "CAN'T PLACE HERE");
            EXPECT_FALSE(s.girder->is_finished()) << "the preview stays live";
            EXPECT_TRUE(before == *s.terrain->image()) << "a refused beam paints nothing";
        }
    }
}

TEST(ScaffoldGirder, RightClickCancelsWithoutSpendingAndLeavesTheTurnRunning) {
    Placing s;
    s.start();
    s.tree.step(GRACE_TICKS);
    s.click(MOUSE_RIGHT, {10.0, 10.0});
    s.tree.step(1);
    EXPECT_EQ(s.banner(), "GIRDER CANCELLED");
    ASSERT_EQ(s.host->releases.size(), 1u);
    // False means that the release does not end the turn.
    EXPECT_FALSE(s.host->releases[0]);
    EXPECT_EQ(s.host->channel_finishes, 0);
    EXPECT_EQ(s.girders_left(), 3);
    EXPECT_FALSE(s.host->hud->strike_targeting());
}

TEST(ScaffoldGirder, SkipGoAndEscapeCancelToo) {
    for (const char* key : {"skip_go", "ui_cancel"}) {
        SCOPED_TRACE(key);
        Placing s;
        s.start();
        s.tree.step(GRACE_TICKS);
        s.press(key);
        s.tree.step(1);
        EXPECT_EQ(s.host->releases.size(), 1u);
        EXPECT_EQ(s.girders_left(), 3);
    }
}

TEST(ScaffoldGirder, PlacingTheLastGirderLeavesNoneAndTheCreatureStandsOnIt) {
    Placing s;
    s.host->runtime.ammo_by_team[0].set("scaffold", 1);
    s.start();
    s.tree.step(GRACE_TICKS);
    // The preview needs a tick to follow the pointer before fire is pressed.
    s.point_at(s.z->global_position() + Vec2{200.0, -120.0});
    s.tree.step(1);
    // Copied while the tool is live, since placing ends it.
    const Vec2 c = s.girder->_center;
    s.press("fire");
    s.tree.step(1);
    ASSERT_EQ(s.host->channel_finishes, 1);
    EXPECT_EQ(s.girders_left(), 0);

    // A creature dropped over the beam comes to rest on its top.
    ZorpActor* other = s.add_zorp({c.x, c.y - 80.0}, 1, "Other");
    // add_zorp() activates the creatures it makes; this one is switched off so that it just falls.
    // The feeder still steers the first creature.
    other->set_active(false);
    s.tree.step(120);
    EXPECT_NEAR(other->global_position().y, c.y - ScaffoldGirder::THICKNESS / 2.0 - ZorpActor::FLOOR_OFFSET, 3.0);
    EXPECT_TRUE(other->is_on_floor() || other->pixel_grounded());
}

TEST(ScaffoldGirder, ASelfRunPlacesAHorizontalBeamInFrontAfterAMoment) {
    Placing s(true);
    s.start();
    // No key or click is sent: the host's runs_itself flag makes the tool act. SELF_RUN is in
    // seconds, at 60 ticks each.
    const int ticks = s.step_until([&] { return s.host->channel_finishes > 0; }, 100);
    EXPECT_NEAR(ticks, ScaffoldGirder::SELF_RUN * 60.0, 1.0);
    // Horizontal: solid along the beam's axis out to near its ends, air just above and below it.
    const Vec2 c = s.z->global_position() + Vec2{90.0, -28.0};
    for (const double dx : {-80.0, 0.0, 80.0}) EXPECT_TRUE(s.terrain->is_solid(c + Vec2{dx, 0.0})) << dx;
    // One probe on either side of the centre, both above the axis, so a beam tilted either way
    // would raise one end towards a probe.
    EXPECT_FALSE(s.terrain->is_solid(c + Vec2{70.0, -ScaffoldGirder::THICKNESS}));
    EXPECT_FALSE(s.terrain->is_solid(c + Vec2{-70.0, -ScaffoldGirder::THICKNESS}));
    EXPECT_EQ(s.girders_left(), 2);
}

TEST(ScaffoldGirder, ADeadCreatureCancels) {
    Placing s;
    s.start();
    // Far more than its health, and still within the grace: death cancels without waiting for the
    // grace to pass.
    s.z->take_damage(1000.0);
    s.tree.step(1);
    EXPECT_EQ(s.host->releases.size(), 1u);
    EXPECT_EQ(s.girders_left(), 3);
}

}  // namespace
}  // namespace zorps
