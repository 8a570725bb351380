/*
 * Checks blast damage, knock-back, terrain carving, match scales and fall damage against numbers
 * worked out by hand. The explosion tests place creatures at chosen torso distances from one fixed
 * blast point, set off the blast and compare the returned hit records with the creatures' own
 * health and velocity. Records come back in list order, and a creature that is pushed but not hurt
 * has one too, with damage 0. y grows downwards, so an upward push is negative.
 */
#include "sim/creature/damage_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "modes/match_terms_record.hpp"
#include "services/game.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "tests/support/creature_probe.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// Damage scale first, then blast scale: the pair a game with empty terms gets.
constexpr DamageSystem::MatchScales DEFAULT_TERMS{1.0, 1.15};
const Vec2 BLAST{400.0, 300.0};

// A creature whose torso lies `d` px right of the blast.
ZorpActor* at_distance(SyntheticWorld& w, double d) {
    // The torso lies TORSO_HEIGHT above the position a creature is placed at, so adding that
    // height to y puts the torso level with the blast and makes the distance exactly d.
    return w.add_zorp(BLAST + Vec2{d, ZorpActor::TORSO_HEIGHT});
}

TEST(DamageSystem, DamageByTorsoDistanceWithDefaultTerms) {
    // Radius 50, damage 50: R = 77.625, D = 64, hurt radius 122.65, push radius 182.42.
    struct Row {
        double distance;
        double damage;
    };
    // R is 50 * 1.35 * 1.15, the hurt radius 1.58 * R and the push radius 2.35 * R. Damage does
    // not fall steadily: it runs from 64 down to 2, is 0 just inside the hurt radius (120), jumps
    // to 6.4 just outside it (123) and fades to 1 near the push radius.
    const Row rows[] = {{0, 64.0},   {20, 48.3},  {40, 34.7},  {60, 23.1}, {80, 13.5}, {100, 6.0},
                        {115, 2.0},  {120, 0.0},  {123, 6.4},  {150, 3.5}, {182, 1.0}};
    SyntheticWorld w;
    std::vector<ZorpActor*> zorps;
    for (const Row& r : rows) zorps.push_back(at_distance(w, r.distance));
    ZorpActor* beyond = at_distance(w, 183.0);
    zorps.push_back(beyond);

    const std::vector<HitRecord> hits =
        DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, zorps, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), std::size(rows));  // nobody past the push radius
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(hits[i].zorp.get(), zorps[i]) << rows[i].distance;  // in list order
        EXPECT_NEAR(hits[i].damage, rows[i].damage, 0.05) << rows[i].distance;
        EXPECT_NEAR(zorps[i]->health(), 100.0 - hits[i].damage, 1e-9) << rows[i].distance;
    }
    EXPECT_DOUBLE_EQ(beyond->health(), 100.0);
    EXPECT_DOUBLE_EQ(beyond->velocity.length(), 0.0);
}

TEST(DamageSystem, InnerHitsNeverDealLessThanTwoAndTheZeroBandSitsJustInsideTheHurtRadius) {
    SyntheticWorld w;
    std::vector<ZorpActor*> zorps;
    // The hurt radius is 122.65, so the first four lie inside it and 122.7 just outside. At 118
    // the small damage is still held at 2, while at 119.5 it has already dropped to 0.
    for (double d : {110.0, 118.0, 119.5, 122.0, 122.7}) zorps.push_back(at_distance(w, d));
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, zorps, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_GE(hits[0].damage, 2.0);
    EXPECT_DOUBLE_EQ(hits[1].damage, 2.0);
    EXPECT_DOUBLE_EQ(hits[2].damage, 0.0);
    EXPECT_DOUBLE_EQ(hits[3].damage, 0.0);
    EXPECT_NEAR(hits[4].damage, 6.4, 0.05);  // the outer ring starts at 0.1 D
    // A pushed-only creature still gets its record and its push.
    EXPECT_GT(zorps[3]->velocity.length(), 0.0);
}

TEST(DamageSystem, PushVectors) {
    SyntheticWorld w;
    ZorpActor* centre = w.add_zorp(BLAST + Vec2{0, ZorpActor::TORSO_HEIGHT});
    ZorpActor* edge = at_distance(w, 182.0);
    ZorpActor* diag = w.add_zorp(BLAST + Vec2{-60, -80 + ZorpActor::TORSO_HEIGHT});
    const auto hits =
        DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {centre, edge, diag}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 3u);
    // At the centre: straight up, 512 + 388.
    EXPECT_NEAR(hits[0].knockback.x, 0.0, 1e-9);
    EXPECT_NEAR(hits[0].knockback.y, -900.0, 1e-9);
    // At the push radius: p held at 0.12, s = 0.0144 * 0.604.
    const double s = 0.12 * 0.12 * (0.55 + 0.45 * 0.12);
    // The unheld p at 182 is about 0.002, so the floor of 0.12 decides. s is then about 0.0087,
    // which gives roughly 202.7 to the right and 221.5 up; at the rim nearly all of the push comes
    // from the fixed 200 and 220.
    EXPECT_NEAR(hits[1].knockback.x, 200.0 + 12 * 26 * s, 1e-9);
    EXPECT_NEAR(hits[1].knockback.y, -(220.0 + 12 * 14 * s), 1e-9);
    // Up-left of the blast at distance 100: thrown up-left, the upward part bigger.
    const double P = 2.35 * 50 * 1.35 * 1.15;
    const double p = 1.0 - 100.0 / P;
    const double sd = p * p * (0.55 + 0.45 * p);
    // The offset (-60, -80) has length 100, hence the direction (-0.6, -0.8). With p about 0.452
    // and sd about 0.154 the push is about (-148.8, -444.2). The 220 part acts on the vertical
    // only, so a hit from the side lifts as well.
    EXPECT_NEAR(hits[2].knockback.x, -0.6 * (200 + 12 * 26 * sd), 1e-9);
    EXPECT_NEAR(hits[2].knockback.y, -0.8 * (200 + 12 * 26 * sd) - (220 + 12 * 14 * sd), 1e-9);
    // The creature takes the push through its knock-back: velocity replaced.
    EXPECT_NEAR(centre->velocity.y, -900.0, 1e-9);
    EXPECT_NEAR(testing::CreatureProbe::knock_air_left(*centre), 0.85, 1e-9);
    EXPECT_TRUE(centre->can_drown());
}

TEST(DamageSystem, BlastUnderTheFeetThrowsUpAndAway) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp(BLAST + Vec2{3, 0});  // torso 10 px above the blast, slightly right
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {z}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 1u);
    // By the formula in PushVectors this is about 135 to the right and 816 up, so the bounds
    // mainly check the direction.
    EXPECT_GT(hits[0].knockback.x, 0.0);
    EXPECT_LT(hits[0].knockback.y, -500.0);
}

TEST(DamageSystem, CarvesPointEightTwoOfTheScaledRadiusAfterTheCreatures) {
    for (const double blast_scale : {1.15, 2.0}) {
        SyntheticWorld w(testing::flat_terrain_image(800, 600, 100));
        // The carve radius is about 63.7 for scale 1.15 and 110.7 for 2.0. The samples below keep
        // 2 px from the edge, so pixel rounding on the rim does not matter.
        const double carve = 0.82 * 50 * 1.35 * blast_scale;
        ZorpActor* z = at_distance(w, 10.0);
        DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {z}, w.terrain, {1.0, blast_scale});
        EXPECT_FALSE(w.terrain->is_solid(BLAST + Vec2{carve - 2.0, 0})) << blast_scale;
        EXPECT_FALSE(w.terrain->is_solid(BLAST + Vec2{0, -(carve - 2.0)})) << blast_scale;
        EXPECT_TRUE(w.terrain->is_solid(BLAST + Vec2{carve + 2.0, 0})) << blast_scale;
        EXPECT_TRUE(w.terrain->is_solid(BLAST + Vec2{0, carve + 2.0})) << blast_scale;
    }
}

TEST(DamageSystem, NoTerrainStillDamagesAndPushes) {
    SyntheticWorld w;
    ZorpActor* z = at_distance(w, 20.0);
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {z}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT(z->health(), 60.0);
    EXPECT_GT(z->velocity.length(), 0.0);
}

TEST(DamageSystem, LightBlastPushesTheRingWithoutHurtingIt) {
    // Damage 5: D = 6.4 < 8.
    SyntheticWorld w;
    // 150 px lies in the outer ring, between 122.65 and 182.42, where a blast of damage 50 still
    // takes 3.5. With D at only 6.4 the ring deals nothing, but the push remains.
    ZorpActor* ring = at_distance(w, 150.0);
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 5, 12, {ring}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].damage, 0.0);
    EXPECT_DOUBLE_EQ(ring->health(), 100.0);
    EXPECT_GT(ring->velocity.length(), 0.0);
}

TEST(DamageSystem, KilledCreatureKeepsItsRecordButIsNotPushed) {
    SyntheticWorld w;
    ZorpActor* z = at_distance(w, 0.0);
    z->set_health(10.0);
    int deaths = 0;
    z->died.connect([&](ZorpActor*) { ++deaths; });
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {z}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 1u);
    // The record keeps the full 64 and the push as worked out, while damage_taken counts only the
    // 10 health that were left.
    EXPECT_DOUBLE_EQ(hits[0].damage, 64.0);
    EXPECT_NEAR(hits[0].knockback.y, -900.0, 1e-9);
    EXPECT_EQ(z->state(), ZorpActor::State::DEAD);
    EXPECT_DOUBLE_EQ(z->velocity.length(), 0.0);
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 10.0);
    EXPECT_EQ(deaths, 1);
}

TEST(DamageSystem, DeadAndFreedCreaturesAreSkipped) {
    SyntheticWorld w;
    ZorpActor* dead = at_distance(w, 10.0);
    dead->take_damage(1000);
    ZorpActor* leaving = at_distance(w, 20.0);
    leaving->queue_free();
    ZorpActor* live = at_distance(w, 30.0);
    const auto hits =
        DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {dead, leaving, live}, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].zorp.get(), live);
}

TEST(DamageSystem, DeathListenersCannotBreakTheLoop) {
    // The first death frees the next creature at once and empties the caller's own list.
    SyntheticWorld w;
    std::vector<ZorpActor*> zorps;
    for (double d : {0.0, 10.0, 20.0, 30.0}) zorps.push_back(at_distance(w, d));
    zorps[0]->set_health(5.0);
    // Saved here because the listener empties zorps during the call, and the listener and the
    // checks still need these pointers.
    ZorpActor* second = zorps[1];
    ZorpActor* third = zorps[2];
    ZorpActor* fourth = zorps[3];
    zorps[0]->died.connect([&](ZorpActor*) {
        // remove_child passes ownership to gone, and the reset destroys the creature at once,
        // while the explosion still has it ahead in its list. The loop has to notice that it is
        // gone instead of following a stale pointer.
        std::unique_ptr<Node> gone = w.scene->remove_child(second);
        gone.reset();
        zorps.clear();
    });
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, zorps, nullptr, DEFAULT_TERMS);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[1].zorp.get(), third);
    EXPECT_EQ(hits[2].zorp.get(), fourth);
    EXPECT_LT(third->health(), 100.0);
    EXPECT_LT(fourth->health(), 100.0);
}

TEST(DamageSystem, GroupMembersOverload) {
    SyntheticWorld w;
    at_distance(w, 10.0);
    // Out of reach: with no Game in the tree the blast scale is 1.0 and the push radius 2.35 * 50
    // * 1.35, about 158.6. The plain Node below is in the group but is no creature, so one hit is
    // left.
    at_distance(w, 500.0);
    Node* other = w.scene->emplace_child<Node>("NotACreature");
    other->add_to_group("zorps");
    const auto hits = DamageSystem::apply_explosion(BLAST, 50, 50, 12, w.tree.nodes_in_group("zorps"), nullptr);
    EXPECT_EQ(hits.size(), 1u);
}

TEST(DamageSystem, MatchScalesComeFromTheGameTerms) {
    // No tree, or a tree without a Game, gives neutral scales of 1.0 each; the 1.15 blast default
    // applies only once a Game is there.
    EXPECT_EQ(DamageSystem::match_scales(nullptr), (DamageSystem::MatchScales{1.0, 1.0}));
    SyntheticWorld w;
    EXPECT_EQ(DamageSystem::match_scales(&w.tree), (DamageSystem::MatchScales{1.0, 1.0}));
    w.tree.root().emplace_child<Game>();
    // A game state whose terms are empty: 1.0 and 1.15.
    EXPECT_EQ(DamageSystem::match_scales(&w.tree), DEFAULT_TERMS);

    // The default-terms table through the looked-up scales: the centre takes 64.
    ZorpActor* z = at_distance(w, 0.0);
    const auto hits = DamageSystem::apply_explosion(BLAST, 50, 50, 12, std::vector<ZorpActor*>{z}, nullptr);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].damage, 64.0, 1e-9);

    // Terms laid on by the match: read, clamped, and felt by the next blast (its tree found
    // through the creatures, as there is no terrain).
    Game* game = w.tree.root().get_node<Game>(Game::NAME);
    ASSERT_NE(game, nullptr);
    MatchTermsRecord terms;
    terms.damage_scale = 1.5;
    terms.blast_scale = 9.0;
    game->match_terms = terms;
    // The 9.0 is cut to the upper limit of 2.0. The centre then takes 64 * 1.5 = 96, as the blast
    // scale changes the reach but not the damage at the centre.
    EXPECT_EQ(DamageSystem::match_scales(&w.tree), (DamageSystem::MatchScales{1.5, 2.0}));
    ZorpActor* y = at_distance(w, 0.0);
    const auto scaled = DamageSystem::apply_explosion(BLAST, 50, 50, 12, std::vector<ZorpActor*>{y}, w.terrain);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0].damage, 96.0, 1e-9);
}

// Both scales are held between 0.5 and 2.0. A value of the wrong type counts as missing and takes
// its default, 1.0 for damage and 1.15 for blast, instead of throwing.
TEST(DamageSystem, TermsAreClampedAndMissingKeysDefault) {
    using S = DamageSystem::MatchScales;
    EXPECT_EQ(DamageSystem::scales_from_terms(nlohmann::json::object()), (S{1.0, 1.15}));
    EXPECT_EQ(DamageSystem::scales_from_terms(nlohmann::json{{"damage_scale", 1.5}}), (S{1.5, 1.15}));
    EXPECT_EQ(DamageSystem::scales_from_terms(nlohmann::json{{"damage_scale", 5.0}, {"blast_scale", 0.1}}),
              (S{2.0, 0.5}));
    EXPECT_EQ(DamageSystem::scales_from_terms(nlohmann::json{{"damage_scale", "x"}, {"blast_scale", nullptr}}),
              (S{1.0, 1.15}));
    EXPECT_EQ(DamageSystem::scales_from_terms(nlohmann::ordered_json{{"blast_scale", 1.6}}), (S{1.0, 1.6}));
    MatchTermsRecord terms;
    EXPECT_EQ(DamageSystem::scales_from_terms(terms), (S{1.0, 1.15}));
    terms.damage_scale = 0.1;
    terms.blast_scale = 3.0;
    EXPECT_EQ(DamageSystem::scales_from_terms(terms), (S{0.5, 2.0}));
    EXPECT_EQ(DamageSystem::scales_from_terms(std::optional<MatchTermsRecord>{}), (S{1.0, 1.15}));
}

TEST(DamageSystem, DamageScaleMultipliesTheDamage) {
    SyntheticWorld w;
    ZorpActor* z = at_distance(w, 0.0);
    const auto hits = DamageSystem::apply_explosion_scaled(BLAST, 50, 50, 12, {z}, nullptr, {0.5, 1.15});
    ASSERT_EQ(hits.size(), 1u);
    // Half of the 64 that the centre takes at scale 1.0.
    EXPECT_NEAR(hits[0].damage, 32.0, 1e-9);
}

TEST(DamageSystem, NonFiniteBlastDoesNothing) {
    SyntheticWorld w(testing::flat_terrain_image(800, 600, 100));
    ZorpActor* z = at_distance(w, 0.0);
    // A NaN centre and an infinite radius each give no records, no damage and no carving, even
    // with a creature and solid ground right at the blast.
    EXPECT_TRUE(DamageSystem::apply_explosion_scaled({NAN, 300}, 50, 50, 12, {z}, w.terrain, DEFAULT_TERMS).empty());
    EXPECT_TRUE(DamageSystem::apply_explosion_scaled(BLAST, INFINITY, 50, 12, {z}, w.terrain, DEFAULT_TERMS).empty());
    EXPECT_DOUBLE_EQ(z->health(), 100.0);
    EXPECT_TRUE(w.terrain->is_solid(BLAST));
}

// Falls cost nothing up to a speed of 480, then 0.075 health for each unit above it: (600 - 480) *
// 0.075 = 9 and (800 - 480) * 0.075 = 24.
TEST(DamageSystem, FallDamage) {
    EXPECT_DOUBLE_EQ(DamageSystem::fall_damage_from_speed(0.0), 0.0);
    EXPECT_DOUBLE_EQ(DamageSystem::fall_damage_from_speed(480.0), 0.0);
    EXPECT_NEAR(DamageSystem::fall_damage_from_speed(600.0), 9.0, 1e-9);
    EXPECT_NEAR(DamageSystem::fall_damage_from_speed(800.0), 24.0, 1e-9);
    EXPECT_NEAR(DamageSystem::fall_damage_from_speed(2480.0), 150.0, 1e-9);  // no upper limit
    EXPECT_DOUBLE_EQ(DamageSystem::fall_damage_from_speed(NAN), 0.0);

    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100});
    EXPECT_NEAR(DamageSystem::apply_fall_damage(*z, 800.0), 24.0, 1e-9);
    EXPECT_NEAR(z->health(), 76.0, 1e-9);
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 24.0);
    z->take_damage(1000);
    EXPECT_NEAR(DamageSystem::apply_fall_damage(*z, 800.0), 24.0, 1e-9);  // the amount, but nothing taken
    // 24 from the fall plus the 76 health left when the 1000 hit landed: damage_taken counts only
    // health really lost, and the fall after death adds nothing.
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 100.0);
}

}  // namespace
}  // namespace zorps
