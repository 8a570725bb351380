#include <gtest/gtest.h>

#include <memory>

#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::IdleMatch;
using testing::MatchProbe;

constexpr int FLOOR = 600;
constexpr double WATER = 800.0;

// A bare match: a flat floor, a block of rock from x = 1000 to 1400, and the sea far below.
struct Warping {
    SceneTree tree;
    MatchController* mc = nullptr;
    ZorpActor* zorp = nullptr;

    Warping() {
        auto made = std::make_unique<IdleMatch>();
        made->terrain_size = {2000, 900};
        mc = static_cast<MatchController*>(tree.set_current_scene(std::move(made)));
        Image img = testing::flat_terrain_image(2000, 900, FLOOR);
        testing::fill_solid(img, 1000, 300, 1400, FLOOR);
        MatchProbe::terrain(*mc) = testing::add_terrain(*mc, img, WATER);
        zorp = add(300.0, 0, "Warper");
    }
    ZorpActor* add(double x, int team, const char* name) {
        auto z = std::make_unique<ZorpActor>(name);
        z->set_identity({.team_id = team});
        z->set_position({x, FLOOR - ZorpActor::FLOOR_OFFSET});
        z->set_water_line(WATER);
        return mc->add_child(std::move(z));
    }
};

TEST(MatchTeleport, OpenAirLandsWhereClickedAndRockOnTheNearestFreeRingPoint) {
    Warping s;
    const Vec2 air{600.0, 300.0};
    EXPECT_EQ(testing::MatchProbe::aiming(*s.mc).find_teleport_landing(air, s.zorp), air);

    // 20 px inside the rock's left face: the nearest free ring point lies left of it, within 90 px.
    const Vec2 in_rock{1020.0, 450.0};
    const Vec2 got = testing::MatchProbe::aiming(*s.mc).find_teleport_landing(in_rock, s.zorp);
    ASSERT_TRUE(got.is_finite());
    EXPECT_LE(got.distance_to(in_rock), 90.0);
    EXPECT_LT(got.x, 1000.0);
    EXPECT_TRUE(testing::MatchProbe::teleport_space_ok(*s.mc, got, s.zorp));

    // Deep inside: nothing free within 90 px.
    EXPECT_FALSE(testing::MatchProbe::aiming(*s.mc).find_teleport_landing({1200.0, 450.0}, s.zorp).is_finite());
}

TEST(MatchTeleport, NoLandingCloseAboveTheWaterOrOnAnotherCreature) {
    Warping s;
    ZorpActor* other = s.add(700.0, 1, "Other");
    EXPECT_FALSE(testing::MatchProbe::teleport_space_ok(*s.mc, other->global_position() + Vec2{10.0, 0.0}, s.zorp));
    EXPECT_TRUE(testing::MatchProbe::teleport_space_ok(*s.mc, other->global_position() + Vec2{10.0, 0.0}, other));
    // The creature itself is ignored, so it may warp onto the spot beside it.
    EXPECT_TRUE(testing::MatchProbe::teleport_space_ok(*s.mc, s.zorp->global_position() + Vec2{10.0, 0.0}, s.zorp));
    EXPECT_FALSE(testing::MatchProbe::teleport_space_ok(*s.mc, {1600.0, WATER - 20.0}, s.zorp));
}

TEST(MatchTeleport, TheWarpMovesTheCreatureToTheAimPointAndFailsWithNowhereToGo) {
    Warping s;
    MatchProbe::aiming(*s.mc).set_aim_point({1200.0, 450.0});
    EXPECT_FALSE(s.mc->weapon_host().perform_teleport(*s.zorp));
    EXPECT_FALSE(s.zorp->in_mode(ZorpActor::Mode::WARP));

    const Vec2 target{600.0, 400.0};
    MatchProbe::aiming(*s.mc).set_aim_point(target);
    ASSERT_TRUE(s.mc->weapon_host().perform_teleport(*s.zorp));
    EXPECT_TRUE(s.zorp->in_mode(ZorpActor::Mode::WARP));
    EXPECT_FALSE(s.zorp->visible());
    s.tree.step_seconds(0.5);
    EXPECT_FALSE(s.zorp->in_mode(ZorpActor::Mode::WARP));
    EXPECT_TRUE(s.zorp->visible());
    EXPECT_NEAR(s.zorp->global_position().x, target.x, 1e-9);
    EXPECT_GT(s.zorp->global_position().y, target.y);  // it falls from there
}

TEST(MatchTeleport, AConfirmedLandingIsUsedOnceAndTheSearchGoesBelowTheAimPoint) {
    Warping s;
    const Vec2 confirmed{500.0, 350.0};
    MatchProbe::pending_teleport_landing(*s.mc) = confirmed;
    MatchProbe::aiming(*s.mc).set_aim_point({1200.0, 450.0});
    ASSERT_TRUE(s.mc->weapon_host().perform_teleport(*s.zorp));
    s.tree.step_seconds(0.45);
    EXPECT_NEAR(s.zorp->global_position().x, confirmed.x, 1e-9);
    EXPECT_FALSE(MatchProbe::aiming(*s.mc).pending_teleport_landing().is_finite());

}

TEST(MatchTeleport, WithNoRoomAtTheAimPointTheWarpSearchesFortyPixelsBelowIt) {
    // A slab of rock in the air, from 200 px above the aim point to 80 px below it: nothing free
    // within 90 px of the aim point, but the open air under the slab is within reach of 40 px lower.
    Warping s;
    const Vec2 aim{1600.0, 300.0};
    PixelTerrain* terrain = MatchProbe::terrain(*s.mc).get();
    Image slab = *terrain->image();
    testing::fill_solid(slab, 1500, 100, 1700, 380);
    ASSERT_TRUE(terrain->load_from_image(slab));
    ASSERT_FALSE(testing::MatchProbe::aiming(*s.mc).find_teleport_landing(aim, s.zorp).is_finite());
    const Vec2 lower = testing::MatchProbe::aiming(*s.mc).find_teleport_landing(aim + Vec2{0.0, 40.0}, s.zorp);
    ASSERT_TRUE(lower.is_finite());
    MatchProbe::aiming(*s.mc).set_aim_point(aim);
    ASSERT_TRUE(s.mc->weapon_host().perform_teleport(*s.zorp));
    s.tree.step_seconds(0.45);
    EXPECT_NEAR(s.zorp->global_position().x, lower.x, 1e-9);
    EXPECT_GT(s.zorp->global_position().y, 380.0);
}

}  // namespace
}  // namespace zorps
