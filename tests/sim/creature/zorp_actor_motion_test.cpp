#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/input/input_map.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/scene/input_event.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look.hpp"
#include "tests/support/creature_probe.hpp"
#include "ui/hud/local_player_input.hpp"
#include "tests/support/hero_strips.hpp"
#include "tests/support/intent_feeder.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int FLOOR = 240;
constexpr double STAND_Y = FLOOR - ZorpActor::FLOOR_OFFSET;

// An ACTIVE creature steered by a held pad, handed to it each step as the match does.
PlayerIntent& padded(ZorpActor* z) {
    z->set_active(true);
    z->enable_input(true);
    auto* pad = new testing::HeldIntent();
    auto* feeder = z->parent()->add_child(std::make_unique<testing::IntentFeeder>(z, pad));
    feeder->owned.reset(pad);
    return pad->intent;
}

// A creature steered by this machine's keys, through the local producer.
void local(ZorpActor* z) {
    auto* input = z->parent()->add_child(std::make_unique<LocalPlayerInput>());
    z->parent()->add_child(std::make_unique<testing::IntentFeeder>(z, input));
}

void press(SceneTree& tree, const char* action, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::Action;
    e.action = action;
    e.pressed = down;
    tree.push_input(e);
}

// The local input actions, with no bindings (tests press them as action events).
void add_actions(SceneTree& tree) {
    InputMap& map = tree.extension<InputMap>();
    for (const char* a : {"move_left", "move_right", "jump", "backflip", "aim_up", "aim_down", "face_left",
                          "face_right"})
        map.add_action(a);
}

TEST(ZorpMotion, StandsStillAtEighteenAboveTheFloor) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    w.tree.step(120);
    EXPECT_DOUBLE_EQ(z->global_position().x, 200.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
    EXPECT_TRUE(z->pixel_grounded());
    EXPECT_TRUE(z->landed_last_tick());
    EXPECT_FALSE(z->is_physically_busy());
}

TEST(ZorpMotion, WalksAtWalkSpeedAndFacesTheWay) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    PlayerIntent& pad = padded(z);
    pad.move_axis = -1.0;
    w.tree.step(60);
    EXPECT_DOUBLE_EQ(z->velocity.x, -130.0);
    EXPECT_NEAR(z->global_position().x, 300.0 - 130.0, 0.5);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
    EXPECT_EQ(z->aim().facing, -1);

    // Letting go: 2200 px/s² brings 130 px/s to a stop in four ticks.
    pad.move_axis = 0.0;
    w.tree.step(1);
    EXPECT_NEAR(z->velocity.x, -130.0 + 2200.0 / 60.0, 1e-9);
    w.tree.step(3);
    EXPECT_DOUBLE_EQ(z->velocity.x, 0.0);
}

TEST(ZorpMotion, JumpAndBackflipTakeOffSpeeds) {
    struct Case {
        bool jump;
        bool backflip;
        double vx;
        double vy;
    };
    // Both on one tick: the backflip wins.
    for (const Case c : {Case{true, false, 0.0, -340.0}, Case{false, true, -280.0, -367.2},
                         Case{true, true, -280.0, -367.2}}) {
        SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
        ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
        w.tree.step(2);
        pad.jump = c.jump;
        pad.backflip = c.backflip;
        w.tree.step(1);
        EXPECT_NEAR(z->velocity.x, c.vx, 1e-9);
        EXPECT_NEAR(z->velocity.y, c.vy, 1e-9);
        EXPECT_FALSE(z->intent().jump);
        EXPECT_FALSE(z->intent().backflip);
        EXPECT_LT(z->global_position().y, STAND_Y);
    }
}

// The keyboard's jump and backflip, pressed and released within one frame, still take off on the
// next tick.
TEST(ZorpMotion, QuickTapOfJumpOrBackflipStillJumps) {
    for (const char* action : {"jump", "backflip"}) {
        SCOPED_TRACE(action);
        SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
        add_actions(w.tree);
        ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
        z->set_active(true);
        z->enable_input(true);
        local(z);
        w.tree.step(2);
        press(w.tree, action, true);
        press(w.tree, action, false);
        w.tree.step(1);
        EXPECT_LT(z->velocity.y, -300.0);
        EXPECT_LT(z->global_position().y, STAND_Y);
    }
}

TEST(ZorpMotion, BackflipGoesAgainstTheFacing) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    z->face(-1);
    w.tree.step(1);
    pad.backflip = true;
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.x, 280.0);
}

TEST(ZorpMotion, JumpPulseInTheAirIsSpentWithoutAJump) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR - 100);
    PlayerIntent& pad = padded(z);
    w.tree.step(2);
    const double vy_before = z->velocity.y;
    pad.jump = true;
    w.tree.step(1);
    EXPECT_FALSE(z->intent().jump);
    EXPECT_GT(z->velocity.y, vy_before);  // still falling
}

TEST(ZorpMotion, JumpLandsBackOnTheFloor) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    w.tree.step(1);
    pad.jump = true;
    w.tree.step(120);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
    EXPECT_DOUBLE_EQ(z->health(), 100.0);  // 340 px/s is no fall to hurt
}

// Walking into a ledge of h px climbs it when h is within the lifts (3 to 16 px); higher walls stop
// the creature. The floor stands at every height against the 12 px collision blocks (each residue
// of 12) and the ledge's edge at every place across two blocks, both ways. Ledges of 17 to 19 px
// are left out: whether the body's slide climbs them as a slope depends on where the collision
// blocks fall, which is the physics layer's business.
TEST(ZorpMotion, StepsUpLedgesOfThreeToSixteenAtEveryAlignmentAndRefusesWalls) {
    constexpr int BLOCK = 12;
    std::string failures;
    int failed = 0;
    for (int floor = 240; floor < 240 + BLOCK; ++floor) {
        const double stand_y = floor - ZorpActor::FLOOR_OFFSET;
        for (const int dir : {1, -1}) {
            for (int edge = 192; edge < 192 + 2 * BLOCK; ++edge) {
                for (const int h : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 24, 40}) {
                    Image img = testing::flat_terrain_image(420, 300, floor);
                    if (dir > 0) testing::fill_solid(img, edge, floor - h, 420, floor);
                    else testing::fill_solid(img, 0, floor - h, 420 - edge, floor);
                    SyntheticWorld w(img);
                    ZorpActor* z = w.add_zorp_on_floor(dir > 0 ? 150 : 270, floor);
                    PlayerIntent& pad = padded(z);
                    pad.move_axis = dir;
                    // Once lifted the creature never drops back to the floor below (no jitter
                    // against the edge); a wall never lifts it at all.
                    int lifted_at = -1;
                    int dropped = 0;
                    for (int tick = 0; tick < 60; ++tick) {
                        w.tree.step(1);
                        const bool up = z->global_position().y < stand_y - 1.0;
                        if (up && lifted_at < 0) lifted_at = tick;
                        if (!up && lifted_at >= 0) ++dropped;
                    }
                    const double x = z->global_position().x, y = z->global_position().y;
                    const double past_edge = dir > 0 ? x - edge : (420 - edge) - x;
                    const bool ok = h <= 16 ? dropped == 0 && y == floor - h - ZorpActor::FLOOR_OFFSET && past_edge > 40.0
                                            : lifted_at == -1 && y == stand_y && past_edge < 0.0;
                    if (ok) continue;
                    if (++failed <= 30)
                        failures += "floor " + std::to_string(floor) + " dir " + std::to_string(dir) + " edge " +
                                    std::to_string(edge) + " h " + std::to_string(h) + ": x " + std::to_string(x) +
                                    " y " + std::to_string(y) + " dropped " + std::to_string(dropped) + "\n";
                }
            }
        }
    }
    EXPECT_EQ(failed, 0) << failures;
}

// A hill whose sides rise `rise` px per `run` px: the walk goes up one side and down the other,
// standing on the pixel floor of its column at every tick, never falling or hurt.
TEST(ZorpMotion, WalksOverAHillOnItsPixelFloor) {
    struct Slope {
        int rise;
        int run;
    };
    for (const Slope sl : {Slope{1, 2}, Slope{1, 1}}) {
        const int foot = FLOOR, top = FLOOR - 60;
        auto floor_at = [&](int x) {
            const int up = std::clamp((x - 150) * sl.rise / sl.run, 0, foot - top);
            const int down = std::clamp((x - 330) * sl.rise / sl.run, 0, foot - top);
            return foot - up + down;
        };
        Image img = testing::air_image(600, 300);
        for (int x = 0; x < 600; ++x) testing::fill_solid(img, x, floor_at(x), x + 1, 300);
        SyntheticWorld w(img);
        ZorpActor* z = w.add_zorp_on_floor(100, FLOOR);
    PlayerIntent& pad = padded(z);
        pad.move_axis = 1.0;
        const std::string what = std::to_string(sl.rise) + "/" + std::to_string(sl.run);
        double worst = 0.0;
        while (z->global_position().x < 500.0 && w.tree.frame_count() < 600) {
            w.tree.step(1);
            const Vec2 p = z->global_position();
            const double stand = floor_at(static_cast<int>(std::floor(p.x))) - ZorpActor::FLOOR_OFFSET;
            worst = std::max(worst, std::abs(p.y - stand));
            EXPECT_TRUE(z->landed_last_tick()) << what << " at x " << p.x;
        }
        EXPECT_GE(z->global_position().x, 500.0) << what;
        // Within a pixel or two of the column's floor (the probes look a little ahead and behind).
        EXPECT_LE(worst, 2.0) << what;
        EXPECT_DOUBLE_EQ(z->health(), 100.0) << what;
    }
}

TEST(ZorpMotion, FloorStickSeatsACreatureWithinTwelvePixels) {
    for (const double above : {4.0, 10.0, 12.0}) {
        SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
        ZorpActor* z = w.add_zorp({200, STAND_Y - above});
        w.tree.step(1);
        EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y) << above;
        EXPECT_DOUBLE_EQ(z->velocity.y, 0.0) << above;
    }
    // Further up it falls instead of snapping.
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp({200, STAND_Y - 30});
    w.tree.step(1);
    EXPECT_LT(z->global_position().y, STAND_Y - 12);
    EXPECT_GT(z->velocity.y, 0.0);
}

TEST(ZorpMotion, EmbedEscapePrefersStraightUp) {
    // Buried in a wide slab: the nearest free spot is straight above the slab's top.
    Image img = testing::flat_terrain_image(400, 300, FLOOR);
    testing::fill_solid(img, 100, 180, 300, FLOOR);
    SyntheticWorld w(img);
    ZorpActor* z = w.add_zorp({200, 200});
    ASSERT_TRUE(z->torso_embedded(w.terrain));
    z->unstick_from_terrain();
    // The lowest spot with its torso in air and 22 rows of headroom: 2 px over the slab.
    EXPECT_DOUBLE_EQ(z->global_position().x, 200.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, 178.0);
    EXPECT_FALSE(z->torso_embedded(w.terrain));
    // The body then rises out of the slab's collision and the floor stick seats it.
    w.tree.step(3);
    EXPECT_DOUBLE_EQ(z->global_position().x, 200.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, 180 - ZorpActor::FLOOR_OFFSET);
}

TEST(ZorpMotion, EmbedEscapeTakesTheCheaperSideStep) {
    // Inside a tall pillar (170..204): nothing free for 70 px up; free 24 px to the right (score
    // 33.6), while the left needs 32 px (44.8).
    Image img = testing::flat_terrain_image(400, 300, FLOOR);
    testing::fill_solid(img, 170, 100, 204, FLOOR);
    SyntheticWorld w(img);
    ZorpActor* z = w.add_zorp({190, 220});
    ASSERT_TRUE(z->torso_embedded(w.terrain));
    z->unstick_from_terrain();
    EXPECT_DOUBLE_EQ(z->global_position().x, 214.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
}

TEST(ZorpMotion, EmbedWithNoFreeSpotDropsToTheSpawnHeight) {
    // Solid from row 40 down: no free spot within 70 px up, so the creature goes onto the surface.
    SyntheticWorld w(testing::flat_terrain_image(400, 300, 40));
    ZorpActor* z = w.add_zorp({200, 200});
    z->velocity = {50, 50};
    z->unstick_from_terrain();
    EXPECT_DOUBLE_EQ(z->global_position().y, 40 - ZorpActor::FLOOR_OFFSET);
    EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0);
}

// Drops a creature onto the floor with a set downward speed just before it lands.
double landing_damage(double impact_speed) {
    SyntheticWorld w(testing::flat_terrain_image(400, 600, 480));
    ZorpActor* z = w.add_zorp({200, 100});
    w.tree.step(1);
    // One tick of gravity lands on top of the speed given.
    z->set_global_position({200, 480 - ZorpActor::FLOOR_OFFSET - 13.0});
    z->velocity = {0, impact_speed - ZorpActor::GRAVITY / 60.0};
    w.tree.step(1);
    EXPECT_NEAR(z->fall_speed(), impact_speed, 1e-6);
    w.tree.step(30);
    EXPECT_DOUBLE_EQ(z->global_position().y, 480 - ZorpActor::FLOOR_OFFSET);
    return 100.0 - z->health();
}

TEST(ZorpMotion, LandingHurtsAboveFourHundredEighty) {
    EXPECT_DOUBLE_EQ(landing_damage(470.0), 0.0);
    EXPECT_NEAR(landing_damage(600.0), 9.0, 1e-9);
    EXPECT_NEAR(landing_damage(800.0), 24.0, 1e-9);
}

TEST(ZorpMotion, SofterLandingsRaiseDustOrSquash) {
    struct Case {
        double speed;
        bool dust;
        bool squash;
    };
    for (const Case c : {Case{300.0, true, true}, Case{150.0, false, true}, Case{60.0, false, false}}) {
        SyntheticWorld w(testing::flat_terrain_image(400, 600, 480));
        ZorpActor* z = w.add_zorp({200, 100});
        w.tree.step(1);
        const std::size_t before = w.scene->child_count();
        z->set_global_position({200, 480 - ZorpActor::FLOOR_OFFSET - 13.0});
        z->velocity = {0, c.speed - ZorpActor::GRAVITY / 60.0};
        bool squashed = false;
        for (int i = 0; i < 3; ++i) {
            w.tree.step(1);
            squashed = squashed || ZorpLook::of(*z)->squash() < 0.9;
        }
        EXPECT_EQ(w.scene->child_count() > before, c.dust) << c.speed;
        EXPECT_EQ(squashed, c.squash) << c.speed;
        EXPECT_DOUBLE_EQ(z->health(), 100.0) << c.speed;
    }
}

TEST(ZorpMotion, LongFallTakesFallDamageOnce) {
    SyntheticWorld w(testing::flat_terrain_image(400, 900, 800));
    ZorpActor* z = w.add_zorp({200, 100});
    w.tree.step(240);
    EXPECT_DOUBLE_EQ(z->global_position().y, 800 - ZorpActor::FLOOR_OFFSET);
    // About 680 px of free fall: over 1100 px/s at the end.
    EXPECT_GT(100.0 - z->health(), 40.0);
    EXPECT_LT(z->health(), 60.0);
    const double after = z->health();
    w.tree.step(60);
    EXPECT_DOUBLE_EQ(z->health(), after);
}

TEST(ZorpMotion, KnockedCreatureFliesFreelyUntilItsTimerRunsOut) {
    SyntheticWorld w(testing::flat_terrain_image(800, 400, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    pad.move_axis = 1.0;
    w.tree.step(1);
    z->knockback({400, -500});
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.85);
    w.tree.step(1);
    // No walking while knocked: the horizontal speed is the impulse's, not 130.
    EXPECT_DOUBLE_EQ(z->velocity.x, 400.0);
    EXPECT_NEAR(testing::CreatureProbe::knock_air_left(*z), 0.85 - 1.0 / 60.0, 1e-9);
    EXPECT_TRUE(z->move_input_blocked());
    EXPECT_TRUE(z->is_physically_busy());
    w.tree.step(120);
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
}

TEST(ZorpMotion, IdleCreatureSlowsToAStop) {
    SyntheticWorld w(testing::flat_terrain_image(800, 400, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    w.tree.step(1);
    z->velocity = {90, 0};
    w.tree.step(1);
    EXPECT_NEAR(z->velocity.x, 90.0 - 900.0 / 60.0, 1e-9);
    w.tree.step(10);
    EXPECT_DOUBLE_EQ(z->velocity.x, 0.0);
}

TEST(ZorpMotion, FrozenCreatureHangsInTheAir) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp({200, 100});
    testing::CreatureProbe::set_state(*z, ZorpActor::State::FROZEN);
    z->knockback({300, -300});
    w.tree.step(60);
    EXPECT_DOUBLE_EQ(z->global_position().x, 200.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, 100.0);
    EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0);
}

TEST(ZorpMotion, DeadCreatureDoesNothing) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp({200, 100});
    z->take_damage(500);
    w.tree.step(30);
    EXPECT_DOUBLE_EQ(z->global_position().y, 100.0);
}

TEST(ZorpMotion, ParachuteCapsTheFallAndNeverHurts) {
    SyntheticWorld w(testing::flat_terrain_image(400, 1200, 1100));
    ZorpActor* z = w.add_zorp({200, 100});
    z->enter_mode(ZorpActor::Mode::PARACHUTE);
    z->velocity = {0, 300};
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.y, 96.0);
    w.tree.step(60 * 12);
    EXPECT_LE(z->fall_speed(), 96.0);
    EXPECT_DOUBLE_EQ(z->health(), 100.0);
}

TEST(ZorpMotion, JetpackKeepsVerticalSpeedInItsBand) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({200, 100});
    z->enter_mode(ZorpActor::Mode::JET);
    z->velocity = {0, -900};
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.y, -520.0);
    z->velocity = {0, 900};
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.y, 420.0);
    EXPECT_DOUBLE_EQ(z->fall_speed(), 0.0);
    EXPECT_TRUE(z->is_physically_busy());
}

TEST(ZorpMotion, WarpingHoldsTheCreatureStill) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({200, 100});
    z->enter_mode(ZorpActor::Mode::WARP);
    z->velocity = {100, 100};
    z->knockback({0, -300});
    w.tree.step(10);
    EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0);
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, 100.0);
    EXPECT_TRUE(z->is_physically_busy());
}

TEST(ZorpMotion, TunnelingAppliesNoGravity) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({200, 100});
    z->enter_mode(ZorpActor::Mode::TUNNEL);
    w.tree.step(30);
    EXPECT_DOUBLE_EQ(z->global_position().y, 100.0);
}

TEST(ZorpMotion, AimMovesAtItsRateWithinItsLimits) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    pad.aim_up = true;
    w.tree.step(30);
    EXPECT_NEAR(z->aim().angle, -24.0 - 50.0, 1e-9);
    w.tree.step(300);
    EXPECT_DOUBLE_EQ(z->aim().angle, ZorpActor::AIM_MIN);
    pad.aim_up = false;
    pad.aim_down = true;
    z->set_free_aim(true);
    z->aim_at(0.0);
    w.tree.step(30);
    EXPECT_NEAR(z->aim().angle, 60.0, 1e-9);
    w.tree.step(60);
    EXPECT_DOUBLE_EQ(z->aim().angle, ZorpActor::AIM_MAX);
    // Both held: they cancel.
    pad.aim_up = true;
    z->aim_at(10.0);
    w.tree.step(5);
    EXPECT_NEAR(z->aim().angle, 10.0, 1e-9);
}

TEST(ZorpMotion, NetFaceTurnsTheCreature) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    pad.face = -1;
    w.tree.step(1);
    EXPECT_EQ(z->aim().facing, -1);
    pad.face = 0;
    w.tree.step(1);
    EXPECT_EQ(z->aim().facing, -1);
    pad.face = 1;
    w.tree.step(1);
    EXPECT_EQ(z->aim().facing, 1);
}

TEST(ZorpMotion, InputOffSwallowsThePad) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(200, FLOOR);
    PlayerIntent& pad = padded(z);
    z->enable_input(false);
    pad.move_axis = 1.0;
    pad.jump = true;
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.x, 0.0);
    EXPECT_DOUBLE_EQ(z->global_position().y, STAND_Y);
    EXPECT_FALSE(z->intent().jump);
    EXPECT_DOUBLE_EQ(z->intent().move_axis, 0.0);
    EXPECT_DOUBLE_EQ(z->read_move_axis(), 0.0);
}

TEST(ZorpMotion, HeldMoveKeyWaitsForReleaseBeforeMoving) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    add_actions(w.tree);
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    local(z);
    press(w.tree, "move_right", true);
    w.tree.step(2);
    // The turn starts with the key still held.
    z->set_active(true);
    z->enable_input(true);
    press(w.tree, "aim_up", true);
    w.tree.step(30);
    EXPECT_DOUBLE_EQ(z->global_position().x, 300.0);
    EXPECT_DOUBLE_EQ(z->aim().angle, -24.0);  // no aiming while blocked
    EXPECT_TRUE(z->move_input_blocked());
    EXPECT_FALSE(z->move_pad_ready());
    // All move keys up: the block clears; the next press walks.
    press(w.tree, "move_right", false);
    press(w.tree, "aim_up", false);
    w.tree.step(1);
    EXPECT_FALSE(z->move_input_blocked());
    press(w.tree, "move_right", true);
    w.tree.step(30);
    EXPECT_GT(z->global_position().x, 350.0);
}

TEST(ZorpMotion, PadIgnoresTheMoveBlock) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    add_actions(w.tree);
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    press(w.tree, "move_right", true);
    w.tree.step(1);
    padded(z).move_axis = -1.0;
    w.tree.step(30);
    EXPECT_LT(z->global_position().x, 250.0);
    EXPECT_TRUE(z->move_pad_ready());
}

TEST(ZorpMotion, LocalJumpAndWalkFromActions) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    add_actions(w.tree);
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    z->set_active(true);
    z->enable_input(true);
    local(z);
    w.tree.step(1);
    press(w.tree, "jump", true);
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->velocity.y, -340.0);
    press(w.tree, "jump", false);
    w.tree.step(120);
    press(w.tree, "face_left", true);
    w.tree.step(1);
    EXPECT_EQ(z->aim().facing, -1);
}

TEST(ZorpMotion, StripWalkControlStopsTheWalkUnlessFlying) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    PlayerIntent& pad = padded(z);
    pad.move_axis = 1.0;
    z->set_charging(true);
    w.tree.step(5);
    z->strip_walk_control();
    EXPECT_FALSE(z->input_enabled());
    EXPECT_FALSE(z->aim().charging);
    EXPECT_DOUBLE_EQ(z->velocity.x, 0.0);
    EXPECT_DOUBLE_EQ(z->intent().move_axis, 0.0);
    EXPECT_TRUE(z->move_input_blocked());

    z->velocity = {130, -200};  // mid-jump
    z->strip_walk_control();
    EXPECT_DOUBLE_EQ(z->velocity.x, 130.0);
}

TEST(ZorpMotion, AnimationFollowsTheMotion) {
    testing::ScopedHeroStrips strips({"idle", "walk", "jump", "hurt", "death"});
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    ASSERT_NE(ZorpLook::of(*z)->anim_sprite(), nullptr);
    w.tree.step(2);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "idle");
    PlayerIntent& pad = padded(z);
    w.tree.step(2);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "aim");
    pad.move_axis = -1.0;
    w.tree.step(2);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "walk");
    EXPECT_TRUE(ZorpLook::of(*z)->anim_sprite()->flip_h());
    pad.jump = true;
    // Within 12 px of its standing height the creature still counts as landed.
    w.tree.step(4);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "jump");
    z->play_action("throw", 0.4);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "throw");
    EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->squash(), 1.18);
    w.tree.step(5);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "throw");  // held by the action lock
}

TEST(ZorpMotion, ClaimMarkerHoversOnlyWhileActive) {
    SyntheticWorld w(testing::flat_terrain_image(600, 300, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    w.tree.step(1);
    EXPECT_FALSE(ZorpLook::of(*z)->claim_marker()->visible());
    z->set_active(true);
    for (int i = 0; i < 40; ++i) {
        w.tree.step(1);
        EXPECT_TRUE(ZorpLook::of(*z)->claim_marker()->visible());
        const double y = ZorpLook::of(*z)->claim_marker()->position().y;
        EXPECT_GE(y, -91.0);
        EXPECT_LE(y, -85.0);
    }
    z->set_active(false);
    w.tree.step(1);
    EXPECT_FALSE(ZorpLook::of(*z)->claim_marker()->visible());
}

// Rests for good: still, not busy, and standing by the creature's own rules.
void expect_at_rest(const ZorpActor* z, const std::string& where) {
    EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0) << where;
    EXPECT_FALSE(z->is_physically_busy()) << where;
    EXPECT_TRUE(z->landed_last_tick()) << where;
    EXPECT_TRUE(z->is_on_floor() || z->pixel_grounded()) << where;
}

// Dropped onto a one- or two-pixel spike, a creature either slides down beside it to the floor or
// stands on it where a ground probe finds it; either way it comes to rest.
TEST(ZorpMotion, DroppedOntoASpikeTipComesToRest) {
    for (const int width : {1, 2}) {
        for (int off = -6; off <= 6; ++off) {
            Image img = testing::flat_terrain_image(400, 300, FLOOR);
            testing::fill_solid(img, 200, 200, 200 + width, FLOOR);
            SyntheticWorld w(img);
            ZorpActor* z = w.add_zorp({200.0 + off, 200 - ZorpActor::FLOOR_OFFSET - 20});
            w.tree.step(180);
            const std::string where = "width " + std::to_string(width) + " offset " + std::to_string(off);
            expect_at_rest(z, where);
            EXPECT_DOUBLE_EQ(z->health(), 100.0) << where;
        }
    }
}

// A wall whose face bulges a few pixels, too little for its collision boxes, at the height of a
// falling creature's side torso point: the creature falls on past the bulge onto the floor
// instead of hanging on it by the embed escape. Both ways, with and without a spike under it.
TEST(ZorpMotion, FallsPastAThinBulgeOnAWallToTheFloor) {
    constexpr int W = 360;  // a whole number of collision blocks, so the mirror has the same boxes
    for (const int side : {1, -1}) {
        for (const bool spike : {false, true}) {
            for (const double gap : {7.2, 7.5, 8.0, 8.5}) {
                Image img = testing::flat_terrain_image(W, 300, FLOOR);
                auto fill = [&](int x0, int y0, int x1, int y1) {
                    if (side > 0) testing::fill_solid(img, x0, y0, x1, y1);
                    else testing::fill_solid(img, W - x1, y0, W - x0, y1);
                };
                fill(0, 100, 180, FLOOR);  // the wall, its face on a block edge
                fill(180, 176, 184, 184);  // the bulge
                if (spike) fill(184, 200, 185, FLOOR);
                SyntheticWorld w(img);
                const double x = 180.0 + gap;
                ZorpActor* z = w.add_zorp({side > 0 ? x : W - x, 140});
                w.tree.step(180);
                const std::string where = "side " + std::to_string(side) + " spike " + std::to_string(spike) +
                                          " gap " + std::to_string(gap);
                expect_at_rest(z, where);
                EXPECT_GT(z->global_position().y, 200.0) << where;
            }
        }
    }
}

// Held up on its pixels while its body meets a collision box's corner steeper than a floor: the
// contact lets the body move nowhere, and the fall speed it still has must not keep the creature
// busy for ever.
TEST(ZorpMotion, CreatureOnABoxCornerItCannotSlideFromComesToRest) {
    // A slab whose collision box reaches past its pixels to x = 36, and a pixel slope beside it
    // too thin for boxes of its own above row 60.
    Image img = testing::flat_terrain_image(96, 120, 108);
    testing::fill_solid(img, 0, 48, 32, 108);
    for (int r = 57; r < 108; ++r) testing::fill_solid(img, 0, r, std::min(60, 36 + 2 * (r - 56)), r + 1);
    for (int k = 0; k <= 25; ++k) {
        const double dx = 6.5 + 0.02 * k;
        SyntheticWorld w(img);
        ASSERT_EQ(w.terrain->collision_body()->boxes().front(), Rect2(0, 48, 36, 12));
        // The body's lower round (radius 7, centred 1 px under the origin) a margin off the corner.
        const double reach = 7.08;
        ZorpActor* z = w.add_zorp({36 + dx, 48 - std::sqrt(reach * reach - dx * dx) - 1.0});
        z->velocity = {0, 294};
        w.tree.step(120);
        expect_at_rest(z, "dx " + std::to_string(dx));
    }
}

}  // namespace
}  // namespace zorps
