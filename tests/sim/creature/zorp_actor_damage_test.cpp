/*
 * Checks how a creature loses health, dies, is thrown and drowns, by driving a ZorpActor in a
 * small world built anew for each test or case. Hits, pushes and direct drownings act inside the
 * call, so many checks follow at once. The tree is stepped only where ticks matter, as for the
 * fading flash, the fall and the water check. DeathCount listens to the creature's signals and has
 * to be attached before the action it measures, while the probe and ZorpLook expose the knock
 * timer and the visible state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite_2d.hpp"
#include "sim/creature/damage_system.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look.hpp"
#include "tests/support/creature_probe.hpp"
#include "tests/support/hero_strips.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// Counts signals rather than reading state, so a death raised twice shows up even though the
// creature ends DEAD either way. The listeners hold a bare this, so the counter must stay at its
// address while the creature can still emit.
struct DeathCount {
    int deaths = 0;
    std::vector<double> health_events;
    void watch(ZorpActor* z) {
        z->died.connect([this](ZorpActor*) { ++deaths; });
        // Keeps the health left after the change and ignores the second argument.
        z->health_changed.connect([this](double h, double) { health_events.push_back(h); });
    }
};

TEST(ZorpDamage, OverkillCountsOnlyTheHealthLeft) {
    SyntheticWorld w;
    ZorpActor* a = w.add_zorp({100, 100}, 0, "A");
    ZorpActor* b = w.add_zorp({200, 100}, 1, "B");
    // Set before the counter is attached, so health_events can hold only what the hit raises.
    b->set_health(30.0);
    DeathCount count;
    count.watch(b);
    // Of the 50 only the 30 left counts, for the victim and the attacker alike; the other 20
    // appear in no total.
    b->take_damage(50.0, a);
    EXPECT_DOUBLE_EQ(b->health(), 0.0);
    EXPECT_DOUBLE_EQ(b->stats().damage_taken, 30.0);
    EXPECT_DOUBLE_EQ(a->stats().damage_dealt, 30.0);
    EXPECT_EQ(b->state(), ZorpActor::State::DEAD);
    EXPECT_EQ(count.deaths, 1);
    EXPECT_EQ(count.health_events, (std::vector<double>{0.0}));

    // A hit on a dead creature must leave both totals alone and raise neither signal.
    b->take_damage(50.0, a);
    EXPECT_DOUBLE_EQ(b->stats().damage_taken, 30.0);
    EXPECT_DOUBLE_EQ(a->stats().damage_dealt, 30.0);
    EXPECT_EQ(count.deaths, 1);
    EXPECT_EQ(count.health_events.size(), 1u);
}

// Both hits cost health, 100 - 20 - 5 = 75, and both count as taken. Dealt stays at 0 because the
// first source is the victim itself and the second hit has none.
TEST(ZorpDamage, SelfDamageAndNoSourceCreditNobody) {
    SyntheticWorld w;
    ZorpActor* a = w.add_zorp({100, 100});
    a->take_damage(20.0, a);
    a->take_damage(5.0);
    EXPECT_DOUBLE_EQ(a->health(), 75.0);
    EXPECT_DOUBLE_EQ(a->stats().damage_taken, 25.0);
    EXPECT_DOUBLE_EQ(a->stats().damage_dealt, 0.0);
}

TEST(ZorpDamage, ZeroNegativeAndNaNAreIgnored) {
    SyntheticWorld w;
    ZorpActor* a = w.add_zorp({100, 100});
    DeathCount count;
    count.watch(a);
    // NaN needs its own case: every ordered comparison with it is false, so a plain test for
    // amount <= 0 would let it through and spoil the health.
    for (const double amount : {0.0, -5.0, std::nan("")}) a->take_damage(amount);
    EXPECT_DOUBLE_EQ(a->health(), 100.0);
    EXPECT_TRUE(count.health_events.empty());
}

// Whichever step kills, the total taken is the full 100: the hit of 200 is cut to the health left,
// and drowning takes all that remains. A push alone does no harm, so the orders that start with
// one still die at the next step.
TEST(ZorpDamage, DiedIsRaisedOnceWhateverTheOrder) {
    using Step = std::function<void(ZorpActor*)>;
    const Step hit = [](ZorpActor* z) { z->take_damage(200.0); };
    const Step drown = [](ZorpActor* z) { z->drown(); };
    const Step push = [](ZorpActor* z) { z->knockback({300, -300}); };
    const std::vector<std::vector<Step>> orders = {
        {hit, drown, push}, {drown, hit, push}, {push, drown, hit}, {push, hit, drown}, {drown, drown, hit}};
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        DeathCount count;
        count.watch(z);
        for (const Step& s : orders[i]) s(z);
        EXPECT_EQ(count.deaths, 1) << "order " << i;
        EXPECT_EQ(z->state(), ZorpActor::State::DEAD) << "order " << i;
        EXPECT_DOUBLE_EQ(z->stats().damage_taken, 100.0) << "order " << i;
    }
}

// The first hit leaves 90 and raises health_changed, whose listener then deals 500, of which 90
// count: 10 + 90 = 100. When the outer call resumes the creature is already dead, and it must not
// raise died again.
TEST(ZorpDamage, ListenersThatHitAgainRaiseNoSecondDeath) {
    // A health listener that finishes the creature off while the first hit is still running.
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    DeathCount count;
    count.watch(z);
    bool once = false;
    z->health_changed.connect([&](double, double) {
        // The nested hit raises health_changed too, so without this flag the listener would enter
        // itself again.
        if (once) return;
        once = true;
        z->take_damage(500.0);
    });
    z->take_damage(10.0);
    EXPECT_EQ(count.deaths, 1);
    EXPECT_EQ(z->state(), ZorpActor::State::DEAD);
    EXPECT_DOUBLE_EQ(z->health(), 0.0);
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 100.0);

    // A death listener that hits, drowns and pushes the dead creature changes nothing.
    SyntheticWorld w2;
    ZorpActor* y = w2.add_zorp({100, 100});
    DeathCount count2;
    count2.watch(y);
    y->died.connect([](ZorpActor* dead) {
        dead->take_damage(50.0);
        dead->drown();
        dead->knockback({500, -500});
    });
    // Death by damage stays death by damage: the listener's later drown() must not set drowned,
    // nor its push give the body any speed.
    y->take_damage(150.0);
    EXPECT_EQ(count2.deaths, 1);
    EXPECT_DOUBLE_EQ(y->velocity.length(), 0.0);
    EXPECT_FALSE(y->stats().drowned);
}

TEST(ZorpDamage, DeathStopsAndGreysTheCreature) {
    {
        // Declared before the world, so the strips are in place when the creature is made and are
        // released only after the world is gone.
        testing::ScopedHeroStrips strips({"idle", "hurt", "death"});
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        // An inactive creature shows no marker, so it has to be active for the hidden marker below
        // to mean anything.
        z->set_active(true);
        z->velocity = {100, -100};
        z->take_damage(10.0);
        EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "hurt");
        EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->hurt_lock(), 0.35);
        // No tick has run since the first hit, so the hurt lock is still at its full 0.35; death
        // has to override it.
        z->take_damage(500.0);
        EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "death");
        EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0);
        EXPECT_FALSE(ZorpLook::of(*z)->claim_marker()->visible());
        EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->anim_sprite()->modulate().r, 0.85);
    }
    {
        // With no death strip the creature stays on idle and is darkened far more, to 0.35 instead
        // of 0.85, so that it still reads as dead.
        testing::ScopedHeroStrips strips({"idle"});
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        z->take_damage(500.0);
        EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "idle");
        EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->anim_sprite()->modulate().r, 0.35);
    }
}

TEST(ZorpDamage, HitFlashFadesBackToWhite) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    z->take_damage(5.0);
    EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->modulate().r, 1.4);
    EXPECT_DOUBLE_EQ(ZorpLook::of(*z)->modulate().g, 0.6);
    w.tree.step_seconds(0.3);
    // An exact comparison: the fade must finish on white, not merely come close to it.
    EXPECT_EQ(ZorpLook::of(*z)->modulate(), colors::WHITE);
}

// The timer follows the impulse's length divided by 700, held between 0.35 and 0.85. For {0, 300}
// that is 0.43; {30, -50} has length 58 and is raised to 0.35; {400, -500} has length 640, giving
// 0.91, and is cut to 0.85.
TEST(ZorpDamage, KnockbackReplacesVelocityWithItsRiseRules) {
    struct Case {
        Vec2 impulse;
        Vec2 velocity;
        double timer;
    };
    const Case cases[] = {
        {{0, 300}, {0, -140}, 300.0 / 700.0},       // straight down (the idol's crush): rises at 140
        {{30, -50}, {30, -80}, 0.35},               // short and upward: at least 80 up, no 140 rule
        {{400, -500}, {400, -500}, 0.85},           // strong: its own rise, timer capped
        {{200, -100}, {200, -140}, 0.35},           // long, rising slowly: lifted to 140
        {{50, 10}, {50, 10}, 0.35},                 // short, downward: kept
        {{0, -130}, {0, -130}, 0.35},               // rising at 120 or more: kept
    };
    for (const Case& c : cases) {
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 100});
        // A large speed beforehand shows that the impulse replaces the velocity: were it added,
        // every case would miss by 999.
        z->velocity = {999, 999};
        z->knockback(c.impulse);
        EXPECT_NEAR(z->velocity.x, c.velocity.x, 1e-9) << c.impulse.x << "," << c.impulse.y;
        EXPECT_NEAR(z->velocity.y, c.velocity.y, 1e-9) << c.impulse.x << "," << c.impulse.y;
        EXPECT_NEAR(testing::CreatureProbe::knock_air_left(*z), c.timer, 1e-9) << c.impulse.x << "," << c.impulse.y;
        EXPECT_TRUE(z->can_drown());
        EXPECT_FALSE(z->landed_last_tick());
    }
}

// {600, -600} gives the capped 0.85. The weak second push alone would give 0.35, which must not
// shorten the flight already under way.
TEST(ZorpDamage, KnockTimerOnlyGrows) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    z->knockback({600, -600});
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.85);
    z->knockback({10, -10});
    EXPECT_DOUBLE_EQ(testing::CreatureProbe::knock_air_left(*z), 0.85);
    EXPECT_DOUBLE_EQ(z->velocity.y, -80.0);  // the velocity is still replaced
}

TEST(ZorpDamage, DrownsEightPixelsBelowItsOwnWaterLine) {
    // Frozen creatures stay where they are put, so the line can be tested exactly.
    for (const double depth : {7.9, 8.0, 8.1}) {
        SyntheticWorld w;
        ZorpActor* z = w.add_zorp({100, 0});
        z->set_water_line(300.0);
        z->allow_drowning(true);
        testing::CreatureProbe::set_state(*z, ZorpActor::State::FROZEN);
        z->set_global_position({100, 300.0 + depth});
        w.tree.step(1);
        // The limit is strict: at exactly 8.0 px the creature lives, at 8.1 it drowns. The check
        // runs in FROZEN as well.
        EXPECT_EQ(z->stats().drowned, depth > 8.0) << depth;
        EXPECT_EQ(z->is_alive(), depth <= 8.0) << depth;
    }
}

// The creature's line is at 200 and the terrain's at 500, so it must drown just past 208. The
// upper bound of 240 leaves room for the last tick's fall but rules out the terrain's line.
TEST(ZorpDamage, DrownsByItsOwnCopyOfTheWaterLine) {
    SyntheticWorld w(testing::flat_terrain_image(400, 600, 550), 500.0);
    ZorpActor* z = w.add_zorp({100, 100});
    z->allow_drowning(true);
    z->set_water_line(200.0);  // lagging behind the terrain's 500
    w.tree.step(60);
    EXPECT_TRUE(z->stats().drowned);
    EXPECT_FALSE(z->is_alive());
    const double y = z->global_position().y;
    EXPECT_GT(y, 208.0);
    EXPECT_LT(y, 240.0);
    w.tree.step(30);
    EXPECT_DOUBLE_EQ(z->global_position().y, y);  // the dead stay where they drowned
}

TEST(ZorpDamage, DisarmedCreatureDoesNotDrown) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    // With this meta set, falling more than 50 px below the line leaves the creature unharmed.
    z->set_meta("defer_drown", true);
    z->set_water_line(150.0);
    w.tree.step(90);
    EXPECT_GT(z->global_position().y, 200.0);
    EXPECT_TRUE(z->is_alive());
    EXPECT_FALSE(z->stats().drowned);
}

TEST(ZorpDamage, DrowningEndsOnTheDrownAnimation) {
    testing::ScopedHeroStrips strips({"idle", "hurt", "death"});  // "drown" is made from "death"
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    DeathCount count;
    count.watch(z);
    // Drowning also takes the health and raises died, yet the clip left showing must be "drown",
    // not "hurt" or "death".
    z->drown();
    EXPECT_TRUE(z->stats().drowned);
    EXPECT_EQ(ZorpLook::of(*z)->current_animation(), "drown");
    EXPECT_EQ(ZorpLook::of(*z)->anim_sprite()->animation(), "drown");
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 100.0);
    EXPECT_EQ(count.deaths, 1);
}

TEST(ZorpDamage, DrowningKillsEvenAboveMaximumHealth) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    z->set_max_health(100.0);
    z->set_health(180.0);  // a restore wrote more than the maximum
    // Drowning has to take the health actually held: removing just the maximum of 100 would leave
    // 80 and a living creature.
    z->drown();
    EXPECT_FALSE(z->is_alive());
}

TEST(ZorpDamage, BlownIntoTheWaterDrownsOnce) {
    // A cliff ending at x 300 over open water: the blast throws the creature off it.
    Image img = testing::air_image(800, 600);
    testing::fill_solid(img, 0, 300, 300, 600);
    SyntheticWorld w(img, 420.0);
    ZorpActor* z = w.add_zorp_on_floor(285, 300);
    z->set_meta("defer_drown", true);  // only the knock-back arms it
    DeathCount count;
    count.watch(z);
    // The blast is centred 45 px to the left of the creature, so it pushes right, towards the edge
    // and the water.
    const auto hits = DamageSystem::apply_explosion_scaled({240, 290}, 50, 50, 12, {z}, w.terrain, {1.0, 1.15});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(z->is_alive());
    EXPECT_TRUE(z->can_drown());
    w.tree.step(240);
    EXPECT_TRUE(z->stats().drowned);
    EXPECT_FALSE(z->is_alive());
    EXPECT_EQ(count.deaths, 1);
    // The blast takes part of the health and drowning the rest, so the two together come to
    // exactly 100.
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 100.0);
}

TEST(ZorpDamage, KilledByTheBlastIsNotDrownedLater) {
    Image img = testing::air_image(800, 600);
    testing::fill_solid(img, 0, 300, 300, 600);
    SyntheticWorld w(img, 420.0);
    ZorpActor* z = w.add_zorp_on_floor(285, 300);
    // Same cliff and blast as above, but with 5 health the blast itself kills. The 240 ticks that
    // follow give a wrongly moving body time to reach the water, where it would be marked drowned
    // or die twice.
    z->set_health(5.0);
    DeathCount count;
    count.watch(z);
    DamageSystem::apply_explosion_scaled({240, 290}, 50, 50, 12, {z}, w.terrain, {1.0, 1.15});
    w.tree.step(240);
    EXPECT_FALSE(z->stats().drowned);
    EXPECT_EQ(count.deaths, 1);
}

}  // namespace
}  // namespace zorps
