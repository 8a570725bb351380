#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "firing_fixture.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/explosion_routine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/fire_patch.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::FiringMatch;
using testing::IdleMatch;

// The routine on a controller without start-up: only the terrain and creatures a test adds.
class BlastTest : public FiringMatch {
protected:
    MatchController* idle(const Image& img, double water = 100000.0) {
        mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<IdleMatch>()));
        testing::MatchProbe::terrain(*mc) = testing::add_terrain(*mc, img, water);
        return mc;
    }
    ZorpActor* add_zorp(Vec2 pos, int team) {
        auto made = std::make_unique<ZorpActor>();
        made->team_id = team;
        made->set_position(pos);
        ZorpActor* z = mc->add_child(std::move(made));
        z->add_to_group("zorps");
        z->set_physics_process(false);
        return z;
    }
    std::vector<Projectile*> bomblets() const {
        std::vector<Projectile*> out;
        for (Projectile* p : tree.nodes_in_group_as<Projectile>("projectiles"))
            if (p->is_bomblet) out.push_back(p);
        return out;
    }
    static WeaponRecord record(const std::string& id, double damage, double radius, int clusters = 0) {
        WeaponRecord w;
        w.id = id;
        w.damage = damage;
        w.blast_radius = radius;
        w.cluster_count = clusters;
        return w;
    }
};

TEST(ExplosionFigures, ShakeAndFlashByRadius) {
    struct Row {
        double radius;
        double shake;
        double bomblet_shake;
        double flash;
    };
    const Row rows[] = {{10, 14, 8, 0.22},         {20, 14, 8, 20.0 / 70.0},  {45, 18.9, 9.9, 0.55},
                        {80, 33.6, 17.6, 0.55},    {100, 34, 22, 0.55},       {200, 34, 34, 0.55}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.radius);
        EXPECT_NEAR(ExplosionRoutine::shake_for(r.radius, false), r.shake, 1e-9);
        EXPECT_NEAR(ExplosionRoutine::shake_for(r.radius, true), r.bomblet_shake, 1e-9);
        EXPECT_NEAR(ExplosionRoutine::flash_for(r.radius), r.flash, 1e-9);
    }
}

TEST_F(BlastTest, FullBlastShakesPunchesAndDucksTheMusicABombletOnlyShakes) {
    start();
    CameraFX* cam = mc->camera();
    ASSERT_NE(cam, nullptr);
    for (int i = 0; i < 600 && (cam->shake_amount() > 0.0 || audio->duck_time_left() > 0.0); ++i) tree.step(1);
    const Vec2 far{60, 60};
    mc->_on_projectile_exploded(far, 30, 10, nullptr, 0, "spore_bazooka_bomblet");
    EXPECT_NEAR(cam->shake_amount(), 8.0, 1e-9);
    EXPECT_DOUBLE_EQ(audio->duck_time_left(), 0.0);
    mc->explode_at(far, record("spore_bazooka", 50, 60));
    EXPECT_NEAR(cam->shake_amount(), 60 * 0.42, 1e-9);
    EXPECT_GT(audio->duck_time_left(), 0.3);
}

TEST_F(BlastTest, DamageIsCreditedToTheSourceNeverToItselfAndReportedByNumbers) {
    idle(testing::flat_terrain_image(800, 400, 300));
    ZorpActor* source = add_zorp({400, 282}, 0);
    ZorpActor* mate = add_zorp({430, 282}, 0);
    ZorpActor* enemy = add_zorp({370, 282}, 1);
    mc->explode_at({400, 290}, record("spore_bazooka", 50, 45), source);
    const double dealt = (100.0 - mate->health) + (100.0 - enemy->health);
    EXPECT_GT(100.0 - source->health, 0.0);
    EXPECT_NEAR(source->match_damage_dealt, dealt, 1e-9);
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*enemy), 0);
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*mate), 0);
}

TEST_F(BlastTest, OnlyCreaturesWithinTwiceTheRadiusAreNotedAsAttacked) {
    idle(testing::air_image(800, 400));
    ZorpActor* source = add_zorp({100, 200}, 0);
    ZorpActor* near = add_zorp({400 + 45 * 2.0, 200}, 1);
    ZorpActor* outer = add_zorp({400 - 45 * 2.2, 200}, 2);
    mc->explode_at({400, 200}, record("spore_bazooka", 50, 45), source);
    EXPECT_NE(testing::MatchProbe::deaths(*mc).last_attacker_team(*near), -1);
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*outer), -1);
    EXPECT_LT(outer->health, 100.0) << "hurt all the same";
}

TEST_F(BlastTest, BombletsFanUpwardAndAreClampedToTwelve) {
    idle(testing::air_image(800, 600));
    mc->explode_at({400, 300}, record("culture_mortar", 40, 34, 5));
    std::vector<Projectile*> five = bomblets();
    ASSERT_EQ(five.size(), 5u);
    for (Projectile* b : five) {
        EXPECT_EQ(b->weapon_id, "culture_mortar_bomblet");
        EXPECT_EQ(b->cluster_count, 0);
        EXPECT_DOUBLE_EQ(b->damage, 30.0);
        EXPECT_DOUBLE_EQ(b->blast_radius, 28.0);
        EXPECT_FALSE(b->wind_affected);
        EXPECT_DOUBLE_EQ(b->gravity_scale, 0.92);
        EXPECT_LT(b->velocity.y, 0.0);
        EXPECT_LE(b->velocity.length(), 480.0 + 40.0);
    }
    // The fan runs from up-left to up-right.
    EXPECT_LT(five.front()->velocity.x, 0.0);
    EXPECT_GT(five.back()->velocity.x, 0.0);
    for (Projectile* b : five) b->queue_free();
    tree.step(1);
    mc->explode_at({400, 300}, record("spore_cluster", 45, 40, 20));
    EXPECT_EQ(bomblets().size(), 12u);
}

TEST_F(BlastTest, ABombletBlastScattersNoFurtherBomblets) {
    idle(testing::air_image(800, 600));
    mc->_on_projectile_exploded({400, 300}, 30, 28, nullptr, 0, "bomblet");
    EXPECT_TRUE(bomblets().empty());
}

TEST_F(BlastTest, PetrolLeavesFourPatchesOnTheFloorNearTheBlast) {
    idle(testing::flat_terrain_image(800, 400, 300), 380.0);
    mc->explode_at({400, 280}, record("petrol_bomb", 18, 28));
    const auto patches = tree.nodes_in_group_as<FirePatch>("fire_patches");
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_DOUBLE_EQ(patches[0]->radius, 26.0);
    EXPECT_DOUBLE_EQ(patches[0]->lifetime, 20.0);
    for (std::size_t i = 1; i < patches.size(); ++i) {
        EXPECT_DOUBLE_EQ(patches[i]->radius, 18.0);
        EXPECT_GE(patches[i]->lifetime, 16.0);
        EXPECT_LE(patches[i]->lifetime, 22.0);
        EXPECT_LE(std::abs(patches[i]->global_position().x - 400.0), 28.0);
    }
    // The blast carved a bowl; each patch sits 4 px above the floor under it.
    for (FirePatch* p : patches) {
        const Vec2 at = p->global_position();
        EXPECT_TRUE(mc->terrain()->is_solid(at + Vec2(0, 4.5))) << at.x;
        EXPECT_FALSE(mc->terrain()->is_solid(at + Vec2(0, 3.5))) << at.x;
    }
}

TEST_F(BlastTest, FireOverOpenWaterStaysWhereItWasAsked) {
    idle(testing::air_image(800, 400), 300.0);
    FirePatch* p = mc->spawn_fire_patch({200, 310}, 10, 14);
    EXPECT_EQ(p->global_position(), Vec2(200, 310));
    EXPECT_DOUBLE_EQ(p->lifetime, 10.0);
}

TEST_F(BlastTest, AMineInTheBlastSetsOffTheNextInAChain) {
    idle(testing::flat_terrain_image(800, 400, 300));
    // The shell's blast reaches only the first mine; the first mine's reaches the second.
    NodeRef<ZorpMine> first(mc->spawn_mine({400, 293}, record("mine", 52, 42), nullptr, {}, true));
    NodeRef<ZorpMine> second(mc->spawn_mine({414, 293}, record("mine", 52, 42), nullptr, {}, true));
    NodeRef<ZorpMine> far(mc->spawn_mine({700, 293}, record("mine", 52, 42), nullptr, {}, true));
    tree.step(1);
    mc->explode_at({388, 293}, record("spore_bazooka", 50, 10));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->velocity, Vec2{}) << "beyond the shell's push";
    tree.step(1);
    EXPECT_FALSE(first);
    tree.step(1);
    EXPECT_FALSE(second) << "the first mine's blast reached it";
    EXPECT_TRUE(far);
}

TEST_F(BlastTest, ABlastThrowsACrateInReach) {
    idle(testing::flat_terrain_image(800, 400, 300));
    auto made = std::make_unique<SupplyCrate>();
    made->terrain = mc->terrain();
    made->rest_from_start();
    made->set_position({430, 288});
    SupplyCrate* crate = mc->add_child(std::move(made));
    crate->set_physics_process(false);
    mc->explode_at({400, 295}, record("spore_bazooka", 50, 45));
    EXPECT_GT(crate->velocity.x, 0.0) << "away from the blast";
    EXPECT_LT(crate->velocity.y, 0.0) << "off the ground";
}

TEST_F(BlastTest, AfterACarveOnlyMinesWithinItsRadiusPlus48RecheckTheirFooting) {
    // A carve of radius 30 reaches 78 px: the mine 70 px off re-checks, the one 80 px off does not.
    idle(testing::flat_terrain_image(800, 400, 300));
    ZorpMine* near = mc->spawn_mine({470, 293}, record("mine", 52, 42), nullptr, {}, true);
    ZorpMine* far = mc->spawn_mine({480, 293}, record("mine", 52, 42), nullptr, {}, true);
    near->set_physics_process(false);
    far->set_physics_process(false);
    mc->terrain()->carve_rect(Rect2{{460, 295}, {40, 30}});  // the ground under both, without a hook
    ASSERT_TRUE(near->is_settled());
    ASSERT_TRUE(far->is_settled());
    mc->_on_terrain_carved({400, 293}, 30.0);
    EXPECT_FALSE(near->is_settled());
    EXPECT_TRUE(far->is_settled());
}

TEST_F(BlastTest, ABlastDuringTheRetreatEndsItAndStartsTheSettle) {
    start();
    mc->turn_machine()->begin_retreat();
    ASSERT_EQ(state(), TurnMachine::State::RETREAT);
    mc->explode_at({60, 60}, record("spore_bazooka", 50, 20));
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
}

TEST_F(BlastTest, ABlastDuringTheTurnLeavesTheTurnAlone) {
    start();
    mc->explode_at({60, 60}, record("spore_bazooka", 50, 20));
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
}

TEST_F(BlastTest, SteppingOnAMineEndsOnesOwnTurnOnly) {
    start();
    ZorpActor* z = active();
    ZorpActor* other = nullptr;
    for (ZorpActor* c : mc->_living_zorps())
        if (c != z) other = c;
    mc->on_mine_triggered(other);
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
    mc->on_mine_triggered(z);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    EXPECT_TRUE(testing::MatchProbe::firing(*mc)._firer_locked);
}

TEST_F(BlastTest, LandscapeMinesLieArmedInTheMiddleOfTheMapAwayFromEveryone) {
    start();
    const auto mines = tree.nodes_in_group_as<ZorpMine>("mines");
    const SchemeRecord scheme = mc->_resolved_scheme();
    ASSERT_GT(scheme.mines_max, 0);
    EXPECT_LE(static_cast<int>(mines.size()), scheme.mines_max);
    EXPECT_FALSE(mines.empty());
    const double w = mc->terrain()->width();
    for (std::size_t i = 0; i < mines.size(); ++i) {
        const ZorpMine* m = mines[i];
        EXPECT_TRUE(m->is_armed());
        EXPECT_EQ(m->owner_team_id, -1);
        EXPECT_EQ(m->weapon.id, "mine");
        EXPECT_GE(m->global_position().x, 0.28 * w);
        EXPECT_LE(m->global_position().x, 0.72 * w);
        for (std::size_t j = i + 1; j < mines.size(); ++j)
            EXPECT_GE(m->global_position().distance_to(mines[j]->global_position()), 50.0);
    }
}

}  // namespace
}  // namespace zorps
