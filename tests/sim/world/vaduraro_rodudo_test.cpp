/*
 * Drops the idol through air or ground and checks its speed, its shaft, the creatures it crushes
 * and the blast at the end. IdolHost plays the match but only records what it is asked for: it
 * deals no damage, carves nothing and pushes nobody. Whatever happens to terrain and creatures in
 * these tests is therefore the idol's own doing, apart from the explosion it requests. IdolStage
 * builds world and host, drops the idol from above the image and follows it with a NodeRef until
 * it is freed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/vaduraro_rodudo.hpp"
#include "sim/world/world_host.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// The match as the idol sees it: the terrain, and a record of what the idol asked for.
class IdolHost : public Node2D, public WorldHost {
public:
    IdolHost() : Node2D("Match") {}
    Node& world_host_node() override { return *this; }
    bool world_fire_held() const override { return false; }
    PixelTerrain* world_terrain() const override { return terrain; }
    CameraFX* world_camera() const override { return nullptr; }
    TurnMachine* world_turn_machine() const override { return nullptr; }
    RandomSource& world_random() override { return rng; }
    // A fixed seed makes the random numbers the same on every run.
    RandomNumberGenerator rng{5};
    // The record is stored by value, so it can be read after the idol is gone.
    void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) override {
        blasts.push_back({position, weapon, source});
    }
    void on_mine_triggered(ZorpActor*) override {}
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* source) override {
        noted.push_back({target, team_id, source});
    }

    struct Blast {
        Vec2 at;
        WeaponRecord weapon;
        ZorpActor* source;
    };
    struct Note {
        ZorpActor* target;
        int team_id;
        ZorpActor* source;
    };
    // Borrowed from the world, which the stage owns; set before the first drop.
    PixelTerrain* terrain = nullptr;
    std::vector<Blast> blasts;
    std::vector<Note> noted;
};

constexpr int W = 400;
constexpr int H = 400;
constexpr double WATER = 360.0;

struct IdolStage {
    explicit IdolStage(const Image& img) : world(img, WATER) {
        host = world.scene->emplace_child<IdolHost>();
        host->terrain = world.terrain;
    }
    // The idol is placed 80 px above the image, added to the host and only then configured. Damage
    // and radius left at 0 make it use its defaults. `ref` follows the latest idol dropped.
    VaduraroRodudo* drop(double x, ZorpActor* placer, double damage = 0.0, double radius = 0.0) {
        WeaponRecord rec;
        rec.id = "concrete_culture_idol";
        rec.damage = damage;
        rec.blast_radius = radius;
        auto made = std::make_unique<VaduraroRodudo>();
        made->set_position({x, -80.0});
        VaduraroRodudo* idol = host->add_child(std::move(made));
        idol->configure(host, placer, rec);
        ref = idol;
        return idol;
    }
    // Steps until the idol has gone off (at most `frames`); the frames it took.
    int until_gone(int frames = 600) {
        int n = 0;
        // Counts frames up to the limit, so a result equal to `frames` can mean that the idol is
        // still there.
        while (ref && n < frames) {
            world.tree.step(1);
            ++n;
        }
        return n;
    }
    // A creature that stays where it is put.
    ZorpActor* still_zorp(Vec2 pos, int team, const char* name) {
        ZorpActor* z = world.add_zorp(pos, team, name);
        z->set_physics_process(false);
        return z;
    }

    SyntheticWorld world;
    IdolHost* host = nullptr;
    NodeRef<VaduraroRodudo> ref;
};

TEST(VaduraroRodudo, TakesTheRecordOrItsDefaultsAndHoldsTheTurn) {
    IdolStage s(testing::air_image(W, H));
    VaduraroRodudo* idol = s.drop(100, nullptr);
    EXPECT_DOUBLE_EQ(idol->damage, 95.0);
    EXPECT_DOUBLE_EQ(idol->blast_radius, 70.0);
    EXPECT_DOUBLE_EQ(idol->velocity_y, 120.0);
    EXPECT_TRUE(idol->is_in_group("fuses"));
    EXPECT_TRUE(idol->is_in_group("projectiles"));

    VaduraroRodudo* heavy = s.drop(300, nullptr, 118.0, 85.0);
    EXPECT_DOUBLE_EQ(heavy->damage, 118.0);
    EXPECT_DOUBLE_EQ(heavy->blast_radius, 85.0);
}

TEST(VaduraroRodudo, SpeedsUpToItsTopSpeedAndBlowsUpAboveTheWater) {
    IdolStage s(testing::air_image(W, 2000));
    ZorpActor* dropper = s.still_zorp({380, 100}, 0, "Dropper");
    VaduraroRodudo* idol = s.drop(100, dropper);
    s.world.tree.step(1);
    // Speed is raised first and then used for the move: 143.33 px/s after one tick, which puts the
    // idol at about -77.6.
    EXPECT_NEAR(idol->velocity_y, 120.0 + 1400.0 / 60.0, 1e-9);
    EXPECT_NEAR(idol->global_position().y, -80.0 + (120.0 + 1400.0 / 60.0) / 60.0, 1e-9);
    // 780 px/s more takes about 0.56 s.
    s.world.tree.step(32);
    EXPECT_LT(idol->velocity_y, 900.0);
    s.world.tree.step(1);
    EXPECT_DOUBLE_EQ(idol->velocity_y, 900.0);
    EXPECT_EQ(idol->global_position().x, 100.0);

    double last_y = idol->global_position().y;
    while (s.ref && !idol->is_done()) {
        // Holds the position before the latest step, so after the loop it is where the idol was
        // one tick before it blew up.
        last_y = idol->global_position().y;
        s.world.tree.step(1);
    }
    ASSERT_EQ(s.host->blasts.size(), 1u);
    const IdolHost::Blast& b = s.host->blasts[0];
    EXPECT_GE(b.at.y, WATER - 8.0);
    EXPECT_LT(last_y, WATER - 8.0);  // not a tick late
    EXPECT_EQ(b.at.x, 100.0);
    EXPECT_EQ(b.weapon.id, "concrete_culture_idol");
    EXPECT_DOUBLE_EQ(b.weapon.damage, 95.0);
    EXPECT_DOUBLE_EQ(b.weapon.blast_radius, 70.0);
    EXPECT_EQ(b.weapon.cluster_count, 0);
    EXPECT_EQ(b.source, dropper);
    // The idol is done in the tick of its blast, and after one more step it is certainly freed.
    s.world.tree.step(1);
    EXPECT_FALSE(s.ref);
}

TEST(VaduraroRodudo, BoresAShaftThroughTheGroundDownToTheWater) {
    IdolStage s(testing::flat_terrain_image(W, H, 150));
    s.drop(200, nullptr);
    s.until_gone();
    ASSERT_EQ(s.host->blasts.size(), 1u);
    const double bottom = s.host->blasts[0].at.y;
    EXPECT_GE(bottom, WATER - 8.0);
    PixelTerrain* t = s.world.terrain;
    // Both sides are probed: open 20 px from the middle, solid at 30, so the half width lies
    // between. The loop stops 30 px short of the water, clear of the shaft's lower end.
    for (double y = 160; y < WATER - 30; y += 10) {
        EXPECT_FALSE(t->is_solid({200, y})) << y;
        EXPECT_FALSE(t->is_solid({180, y})) << y;
        EXPECT_FALSE(t->is_solid({220, y})) << y;
        EXPECT_TRUE(t->is_solid({170, y})) << y;
        EXPECT_TRUE(t->is_solid({230, y})) << y;
    }
}

TEST(VaduraroRodudo, CrushesCreaturesInItsBandButNeverItsDropper) {
    IdolStage s(testing::air_image(W, H));
    ZorpActor* dropper = s.still_zorp({200, 200}, 0, "Dropper");
    struct Case {
        double dx;
        bool crushed;
    };
    // The band reaches 28 px to each side with the edge included, so -28.0 is crushed and 28.5 is
    // not.
    const Case cases[] = {{0.0, true}, {27.5, true}, {-28.0, true}, {28.5, false}, {-40.0, false}};
    std::vector<ZorpActor*> zorps;
    for (const Case& c : cases)
        zorps.push_back(s.still_zorp({200 + c.dx, 120}, 1, ("Z" + std::to_string(zorps.size())).c_str()));
    VaduraroRodudo* idol = s.drop(200, dropper, 118.0, 85.0);
    (void)idol;
    s.until_gone();
    ASSERT_EQ(s.host->blasts.size(), 1u);
    const double crush = 0.55 * 118.0;
    EXPECT_NEAR(crush, 64.9, 1e-9);
    for (std::size_t i = 0; i < zorps.size(); ++i) {
        ZorpActor* z = zorps[i];
        if (cases[i].crushed) {
            // Still creatures stay in the band for a few ticks: crushed once per tick.
            EXPECT_GE(z->stats().damage_taken, crush - 1e-9) << "dx " << cases[i].dx;
            const double ticks = z->stats().damage_taken / crush;
            // With 100 health a creature outlives one crush of 64.9 but not two, 129.8 in all. The
            // whole-number check is kept to survivors.
            if (z->is_alive()) {
                EXPECT_NEAR(ticks, std::round(ticks), 1e-9) << "dx " << cases[i].dx;
            }
        } else {
            EXPECT_DOUBLE_EQ(z->health(), 100.0) << "dx " << cases[i].dx;
        }
    }
    EXPECT_DOUBLE_EQ(dropper->health(), 100.0);
    // Three of the five stand in the band and each is crushed at least once, 194.7 in total.
    EXPECT_GE(dropper->stats().damage_dealt, 3 * crush - 1e-9);  // the dropper is credited
    // Each crush was noted against the dropper's team first.
    ASSERT_FALSE(s.host->noted.empty());
    for (const IdolHost::Note& n : s.host->noted) {
        EXPECT_EQ(n.team_id, 0);
        EXPECT_EQ(n.source, dropper);
        EXPECT_NE(n.target, dropper);
    }
}

TEST(VaduraroRodudo, ACrushThrowsTheCreatureUpAndAside) {
    IdolStage s(testing::air_image(W, H));
    ZorpActor* z = s.still_zorp({200, 120}, 1, "Under");
    s.drop(200, nullptr);
    while (s.ref && z->stats().damage_taken == 0.0) s.world.tree.step(1);
    // The loop also ends when the idol is gone, so this makes sure that a crush did take place.
    ASSERT_GT(z->stats().damage_taken, 0.0);
    // Exactly one crush, 52.25: the loop stops on the tick of the first. The creature's physics
    // are off, so its velocity is still the one the crush gave it.
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, 0.55 * 95.0);
    EXPECT_LE(std::abs(z->velocity.x), 220.0);
    EXPECT_LE(z->velocity.y, -140.0);
    EXPECT_TRUE(s.host->noted.empty());  // no dropper, nothing to credit
}

TEST(VaduraroRodudo, PushesCreaturesNearItsBlastBeforeTheExplosion) {
    IdolStage s(testing::air_image(W, H));
    // 100 px to the side of the idol's path, far outside the crushing band, so its velocity can
    // only come from the push at the end.
    ZorpActor* near = s.still_zorp({100, WATER - 8.0}, 1, "Near");
    ZorpActor* far = s.still_zorp({380, WATER - 8.0}, 1, "Far");
    s.drop(200, nullptr);
    s.until_gone();
    ASSERT_EQ(s.host->blasts.size(), 1u);
    const Vec2 at = s.host->blasts[0].at;
    const double reach = 2.2 * 70.0;
    const Vec2 off = near->global_position() - at;
    const double d = off.length();
    ASSERT_LT(d, reach);
    // The push falls in a straight line from 420 px/s at the centre to 80 at the rim, 154 px out.
    // At about 100 px it is near 199, directed away from the blast.
    EXPECT_NEAR(near->velocity.x, off.x / d * (420.0 + (80.0 - 420.0) * d / reach), 1e-9);
    EXPECT_LT(near->velocity.y, 0.0);
    EXPECT_GT((far->global_position() - at).length(), reach);
    EXPECT_EQ(far->velocity, Vec2{});
}

TEST(VaduraroRodudo, WithoutAMatchItFallsAndFreesItselfHarmingNobody) {
    SyntheticWorld w;
    // Directly in the idol's path, where a crush would hit it if a match were present.
    ZorpActor* z = w.add_zorp({100, 300}, 1);
    z->set_physics_process(false);
    auto made = std::make_unique<VaduraroRodudo>();
    made->set_position({100, -80});
    VaduraroRodudo* idol = w.scene->add_child(std::move(made));
    idol->configure(nullptr, nullptr, WeaponRecord{});
    NodeRef<VaduraroRodudo> ref = idol;
    double last_y = 0.0;
    for (int i = 0; i < 600 && ref; ++i) {
        last_y = idol->global_position().y;
        w.tree.step(1);
    }
    EXPECT_FALSE(ref);
    // The idol ends at 900 - 8. The last position read may be a tick earlier, 15 px at top speed,
    // which the 16 allows for.
    EXPECT_GE(last_y, 900.0 - 8.0 - 16.0);
    EXPECT_DOUBLE_EQ(z->health(), 100.0);
}

}  // namespace
}  // namespace zorps
