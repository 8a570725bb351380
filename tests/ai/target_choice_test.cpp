/*
 * Checks how an opponent picks an enemy to shoot at and decides whether to fetch a crate first.
 * Creatures are placed in a small synthetic world and the decision methods of TargetChoice are
 * called directly, without a turn running. The choice reads the ground from the terrain it was
 * built with, while creatures and crates come in as arguments, so a test can vary one without the
 * other. Where an outcome must not depend on luck, the decision is repeated over several seeds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ai/target_choice.hpp"
#include "engine/core/random.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/creature_probe.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;
using Crate = TargetChoice::Crate;

constexpr int FLOOR = 500;
// Height of a creature's origin when it stands on the floor. y grows downwards, so this is 500 -
// 18 = 482.
constexpr double STAND = FLOOR - 18.0;

class TargetChoiceTest : public ::testing::Test {
protected:
    TargetChoiceTest() : world(testing::flat_terrain_image(3000, 800, FLOOR), 760.0), choice(world.terrain) {}

    ZorpActor* add(double x, int team, double y = STAND) {
        ZorpActor* z = world.add_zorp({x, y}, team);
        zorps.push_back(z);
        return z;
    }

    // Has to stay above choice: members are built in declaration order, and choice takes
    // world.terrain in its constructor.
    SyntheticWorld world;
    TargetChoice choice;
    // Keeps the creatures in the order add() placed them, which is the group order that settles
    // ties. Clearing the list removes nobody from the world.
    std::vector<ZorpActor*> zorps;
    RandomNumberGenerator rng{5};
};

TEST_F(TargetChoiceTest, OnlyLivingEnemiesAreTargets) {
    ZorpActor* me = add(1000.0, 0);
    add(1100.0, 0);
    ZorpActor* dead = add(1200.0, 1);
    dead->set_health(0.0);
    testing::CreatureProbe::set_state(*dead, ZorpActor::State::DEAD);
    // The list holds just the chooser, a teammate and a dead enemy, so null is the answer. The
    // enemy added next stands 900 px away and is still taken: that distance alone rules nothing
    // out.
    EXPECT_EQ(choice._pick_target(*me, zorps, 3), nullptr);
    ZorpActor* enemy = add(1900.0, 1);
    EXPECT_EQ(choice._pick_target(*me, zorps, 3), enemy);
}

TEST_F(TargetChoiceTest, EqualScoresGoToTheFirstInGroupOrder) {
    ZorpActor* me = add(1000.0, 0);
    // Both enemies are 300 px away, on different teams that are hostile to team 0, so list order
    // is what separates them.
    ZorpActor* left = add(700.0, 1);
    add(1300.0, 2);
    EXPECT_EQ(choice._pick_target(*me, zorps, 5), left);
}

// Each bonus outweighs 20 px of extra distance at every level.
TEST_F(TargetChoiceTest, HurtExposedAndLowEnemiesArePreferred) {
    struct Case {
        const char* what;
        void (*mark)(ZorpActor&);
    };
    const Case cases[] = {
        {"hurt", [](ZorpActor& z) { z.set_health(30.0); }},
        {"lower down", [](ZorpActor& z) { z.set_position(z.position() + Vec2{0.0, 60.0}); }},
        {"near its water", [](ZorpActor& z) { z.set_water_line(z.position().y + 50.0); }},
    };
    for (const Case& c : cases) {
        for (const int level : {1, 5}) {
            // Creatures from earlier passes stay in the world but leave the candidate list, so
            // they cannot win this round.
            zorps.clear();
            ZorpActor* me = add(1000.0, 0);
            ZorpActor* near = add(1180.0, 1);
            ZorpActor* far = add(1200.0, 1);
            // Proves the baseline first: 180 px beats 200 px, so the later switch to far has to
            // come from the mark.
            ASSERT_EQ(choice._pick_target(*me, zorps, level), near);
            c.mark(*far);
            EXPECT_EQ(choice._pick_target(*me, zorps, level), far) << c.what << " at level " << level;
        }
    }
}

TEST_F(TargetChoiceTest, AnEnemyAtADropIsPreferred) {
    Image img = testing::flat_terrain_image(3000, 800, FLOOR);
    // The cut starts 20 px to the right of the enemy at 1260. That enemy is 260 px off against 150
    // px for near, so the drop has to outweigh 110 px of extra distance.
    testing::clear_air(img, 1280, FLOOR, 1400, 800);
    SyntheticWorld cliff(img, 760.0);
    const TargetChoice at_cliff(cliff.terrain);
    ZorpActor* me = cliff.add_zorp({1000.0, STAND}, 0);
    ZorpActor* near = cliff.add_zorp({1150.0, STAND}, 1);
    ZorpActor* edge = cliff.add_zorp({1260.0, STAND}, 1);
    std::vector<ZorpActor*> group{me, near, edge};
    EXPECT_EQ(at_cliff._pick_target(*me, group, 1), edge);
    EXPECT_EQ(choice._pick_target(*me, group, 1), near);  // the flat world has no drop there
}

TEST_F(TargetChoiceTest, CrateRules) {
    ZorpActor* me = add(1000.0, 0);
    struct Case {
        const char* what;
        Crate crate;
        bool taken;
    };
    // A crate lists its position, kind, team lock (-1 for none) and water line, then a flag that
    // stays false here. One crate is offered per row, so an empty result means that crate was
    // refused, not that another beat it.
    const Case cases[] = {
        {"a plain crate", {{1100.0, STAND}, TargetChoice::WEAPON, -1, 760.0, false}, true},
        {"locked to this team", {{1100.0, STAND}, TargetChoice::WEAPON, 0, 760.0, false}, true},
        {"locked to another team", {{1100.0, STAND}, TargetChoice::WEAPON, 1, 760.0, false}, false},
        {"resting just above its water", {{1100.0, STAND}, TargetChoice::HEALTH, -1, STAND + 15.0, false}, false},
        {"beyond reach at level 3", {{1000.0 + 390.0, STAND}, TargetChoice::WEAPON, -1, 760.0, false}, false},
        {"too far above", {{1050.0, STAND - 130.0}, TargetChoice::WEAPON, -1, 760.0, false}, false},
    };
    for (const Case& c : cases) {
        const Crate crates[] = {c.crate};
        EXPECT_EQ(choice._pick_crate(*me, crates, 3, rng).has_value(), c.taken) << c.what;
    }
}

TEST_F(TargetChoiceTest, AHurtCreaturePrefersTheHealthCrate) {
    ZorpActor* me = add(1000.0, 0);
    me->set_health(40.0);
    // The weapon crate is 50 px nearer and comes first in the list, so index 1 has to win through
    // its kind.
    const Crate crates[] = {{{1100.0, STAND}, TargetChoice::WEAPON, -1, 760.0, false},
                            {{1150.0, STAND}, TargetChoice::HEALTH, -1, 760.0, false}};
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        RandomNumberGenerator r(seed);
        EXPECT_EQ(choice._pick_crate(*me, crates, 1, r), std::optional<std::size_t>(1));
    }
}

TEST_F(TargetChoiceTest, WalkabilityCountsGapColumns) {
    struct Case {
        const char* what;
        int gap;  // air columns cut from x 1010
        bool walkable;
    };
    // Columns are probed at 1018, 1036, 1054, ...: a 40 px cut holds two of them, a 60 px cut three.
    for (const Case c : {Case{"no gap", 0, true}, Case{"two gap columns", 40, true},
                         Case{"three gap columns", 60, false}}) {
        Image img = testing::flat_terrain_image(3000, 800, FLOOR);
        if (c.gap > 0) testing::clear_air(img, 1010, FLOOR, 1010 + c.gap, 800);
        SyntheticWorld w(img);
        const TargetChoice t(w.terrain);
        EXPECT_EQ(t._path_looks_walkable({1000.0, STAND}, {1300.0, STAND}), c.walkable) << c.what;
    }
    // Half a pixel of sideways distance leaves no column to probe, so the path passes even with
    // 300 px of height between its ends.
    EXPECT_TRUE(choice._path_looks_walkable({1000.4, STAND}, {1000.9, STAND - 300.0}));
    // A null terrain is a valid argument: with no ground to look at, the path counts as walkable.
    const TargetChoice bare(nullptr);
    EXPECT_TRUE(bare._path_looks_walkable({0.0, 0.0}, {900.0, 0.0}));
}

TEST_F(TargetChoiceTest, ANearEnemyCancelsTheCrateRun) {
    ZorpActor* me = add(1000.0, 0);
    add(1060.0, 1);
    const Crate weapon{{1100.0, STAND}, TargetChoice::WEAPON, -1, 760.0, false};
    const Crate health{{1100.0, STAND}, TargetChoice::HEALTH, -1, 760.0, false};
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        RandomNumberGenerator r(seed);
        EXPECT_FALSE(choice._should_seek_crate(*me, &weapon, zorps, 5, r));
        EXPECT_FALSE(choice._should_seek_crate(*me, &health, zorps, 5, r));
    }
    me->set_health(55.0);  // badly hurt: the health run still goes
    EXPECT_TRUE(choice._should_seek_crate(*me, &health, zorps, 1, rng));
    EXPECT_FALSE(choice._should_seek_crate(*me, nullptr, zorps, 5, rng));
}

TEST_F(TargetChoiceTest, ANearCrateWithAFarEnemyIsAlwaysSought) {
    ZorpActor* me = add(1000.0, 0);
    add(1600.0, 1);
    const Crate weapon{{1100.0, STAND}, TargetChoice::WEAPON, -1, 760.0, false};
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        RandomNumberGenerator r(seed);
        EXPECT_TRUE(choice._should_seek_crate(*me, &weapon, zorps, 1, r));
    }
}

TEST_F(TargetChoiceTest, PickingATargetDrawsNothing) {
    ZorpActor* me = add(1000.0, 0);
    add(1400.0, 1);
    // Twin generators with one seed. Equal answers show that the decision follows from the
    // generator's state, and equal next numbers show that both calls drew equally often.
    RandomNumberGenerator a(9), b(9);
    choice._pick_target(*me, zorps, 3);
    const Crate far{{1250.0, STAND}, TargetChoice::UTILITY, -1, 760.0, false};
    EXPECT_EQ(choice._should_seek_crate(*me, &far, zorps, 3, a), choice._should_seek_crate(*me, &far, zorps, 3, b));
    EXPECT_EQ(a.randi(), b.randi());
}

}  // namespace
}  // namespace zorps
