/*
 * Fires close-range and sky weapons from the real catalogue on synthetic terrain and checks what
 * they do to creatures, ground and match. A Stage sets up the world, one firer and a fake host;
 * firing looks the behaviour up by id and runs it against that host. Effects are then read from
 * health and velocity, from the terrain, from the HUD banner or from the calls the host recorded.
 * Y grows downwards, so negative offsets and velocities point up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/vaduraro_rodudo.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "ui/hud/match_hud.hpp"
#include "weapons/behaviors/melee_weapon.hpp"
#include "weapons/behaviors/strike_weapon.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {
namespace {

using testing::FakeWeaponHost;
using testing::SyntheticWorld;

// Shared origin for the offsets below. It lies left of the map's middle, which decides the side an
// air strike is moved to.
constexpr Vec2 FIRER_AT{300.0, 400.0};

// One self-contained match per test or case. The raw pointers refer to objects created in the
// world's scene, so they must not be used after the stage is gone.
struct Stage {
    SyntheticWorld world;
    FakeWeaponHost* host = nullptr;
    ZorpActor* firer = nullptr;
    Weapons catalogue;
    ScopedCosmeticRandom random{11};

    Stage() { init(); }
    explicit Stage(const Image& img) : world(img) { init(); }
    // Runs in the constructor body, when the members already exist. Terrain and HUD are attached
    // to the host before a weapon can be fired.
    void init() {
        host = world.scene->emplace_child<FakeWeaponHost>();
        host->terrain = world.terrain;
        host->hud = world.scene->emplace_child<MatchHUD>();
        firer = add({FIRER_AT}, 0, "Firer");
    }
    ZorpActor* add(Vec2 at, int team, const char* name) {
        ZorpActor* z = world.add_zorp(at, team, name);
        // With physics processing off, a creature's velocity stays what the weapon gave it.
        z->set_physics_process(false);
        return z;
    }
    // The runtime ends with this call, but the catalogue it points to belongs to the stage and
    // outlives the returned behaviour.
    std::unique_ptr<WeaponBehavior> behavior(const std::string& id) {
        WeaponRuntime runtime;
        runtime.weapons = &catalogue;
        return runtime.get_behavior(id);
    }
    // Each shot uses a new behaviour that is destroyed when the call returns, so results have to
    // be read from the stage. The defaults are full power, aimed right.
    bool fire(const std::string& id, double power = 1.0, Vec2 aim = {1.0, 0.0}) {
        return behavior(id)->fire(*firer, power, aim, *host);
    }
    // Returns copies in the order of recording, which the bomb and meteor tests rely on when they
    // index them.
    std::vector<FakeWeaponHost::Call> calls(const std::string& op) const {
        std::vector<FakeWeaponHost::Call> out;
        for (const auto& c : host->calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    const std::string& banner() const { return host->hud->banner_text(); }
};

// A creature whose torso lies at `offset` from the fire punch's fist of a right-facing firer.
Vec2 at_fist_offset(Vec2 offset) { return FIRER_AT + Vec2{14.0, -36.0} + offset + Vec2{0.0, ZorpActor::TORSO_HEIGHT}; }

TEST(MeleeWeapon, CatalogueMeleeStrikeUtilityMetaAndWalkerTypesPickTheirClasses) {
    Stage s;
    const std::pair<const char*, const char*> rows[] = {
        {"enzyme_punch", "MeleeWeapon"},   {"kamikaze_zorp", "MeleeWeapon"},  {"prod", "MeleeWeapon"},
        {"slap_stick", "MeleeWeapon"},     {"air_strike", "StrikeWeapon"},    {"carpet_bomb", "StrikeWeapon"},
        {"seismic_quake", "StrikeWeapon"}, {"concrete_culture_idol", "StrikeWeapon"},
        {"pandemic_rain", "StrikeWeapon"}, {"cytokine_jet", "UtilityWeapon"}, {"scaffold", "UtilityWeapon"},
        {"mitosis_warp", "UtilityWeapon"}, {"pilus_rope", "UtilityWeapon"},   {"nuclear_test", "MetaWeapon"},
        {"skip_go", "MetaWeapon"},         {"surrender", "MetaWeapon"},       {"culture_sheep", "WalkerWeapon"},
    };
    for (const auto& [id, cls] : rows) {
        SCOPED_TRACE(id);
        auto b = s.behavior(id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->behavior_name(), cls);
    }
}

TEST(MeleeWeapon, FirePunchHitsEveryEnemyAboveTheFistAndNoTeammate) {
    Stage s;
    ZorpActor* low = s.add(at_fist_offset({10.0, 0.0}), 1, "Low");
    ZorpActor* high = s.add(at_fist_offset({10.0, -60.0}), 1, "High");
    // The teammate stands between the two enemies and well within reach, so only its team can
    // spare it.
    ZorpActor* mate = s.add(at_fist_offset({0.0, -30.0}), 0, "Mate");
    EXPECT_TRUE(s.fire("enzyme_punch"));
    EXPECT_DOUBLE_EQ(low->health(), 70.0);
    EXPECT_DOUBLE_EQ(high->health(), 70.0);
    EXPECT_DOUBLE_EQ(mate->health(), 100.0);
    EXPECT_EQ(s.host->count("note_attacker"), 2);
    // Two enemies at 30 damage each.
    EXPECT_DOUBLE_EQ(s.firer->stats().damage_dealt, 60.0);
    EXPECT_EQ(s.banner(), "FIRE PUNCH!");
    // The firer leaps, the enemies are thrown up and forward.
    EXPECT_LT(s.firer->velocity.y, 0.0);
    EXPECT_GT(low->velocity.x, 0.0);
    EXPECT_LT(low->velocity.y, 0.0);
}

TEST(MeleeWeapon, FirePunchReachIsABoxCutByADistance) {
    struct Case {
        Vec2 offset;
        bool hit;
    };
    // 30 beside and 80 above is 85.4 away; 40 and 88 is 96.7, past 96; 41 beside is out of the
    // box; 28 below is the lowest reach.
    const Case cases[] = {{{30.0, -80.0}, true}, {{40.0, -88.0}, false}, {{41.0, 0.0}, false},
                          {{0.0, 28.0}, true},   {{0.0, 29.0}, false},   {{-40.0, -20.0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
        // A new stage per case keeps damage and banner of one offset out of the next. The case at
        // -40 puts the enemy behind the firer, since the fist is just 14 px ahead.
        Stage s;
        ZorpActor* enemy = s.add(at_fist_offset(c.offset), 1, "Enemy");
        s.fire("enzyme_punch");
        EXPECT_EQ(enemy->health() < 100.0, c.hit);
        EXPECT_EQ(s.banner(), c.hit ? "FIRE PUNCH!" : MeleeWeapon::PUNCH_MISS_BANNER);
    }
}

TEST(MeleeWeapon, FirePunchDigsAShaftUpThroughACeiling) {
    Image img = testing::air_image(600, 600);
    testing::fill_solid(img, 0, 250, 600, 380);  // a ceiling 20 to 150 px above the firer's origin
    Stage s(img);
    s.fire("enzyme_punch");
    // Holes of 13 px at 8 px forward, 10 + 15 i up: open up to 113 px above the origin.
    for (const double up : {20.0, 60.0, 100.0, 110.0})
        EXPECT_FALSE(s.world.terrain->is_solid(FIRER_AT + Vec2{8.0, -up})) << up;
    // The top hole is centred 100 px up and ends at 113, so 116 is just beyond it.
    EXPECT_TRUE(s.world.terrain->is_solid(FIRER_AT + Vec2{8.0, -116.0}));
    // 32 px beside the shaft's centre line, outside the 13 px radius: the ceiling is pierced, not
    // cleared.
    EXPECT_TRUE(s.world.terrain->is_solid(FIRER_AT + Vec2{40.0, -60.0}));
}

TEST(MeleeWeapon, ProdShovesATeammateWithoutHarmOrCredit) {
    Stage s;
    ZorpActor* mate = s.add(FIRER_AT + Vec2{30.0, 0.0}, 0, "Mate");
    EXPECT_TRUE(s.fire("prod"));
    EXPECT_DOUBLE_EQ(mate->health(), 100.0);
    EXPECT_EQ(s.host->count("note_attacker"), 0);
    // The prod's knockback is 340, so a mostly sideways shove stays above 300.
    EXPECT_GT(mate->velocity.x, 300.0);
}

TEST(MeleeWeapon, CloseStrikeHitsOnlyTheFirstEnemyInFrontWithinReach) {
    Stage s;
    ZorpActor* behind = s.add(FIRER_AT + Vec2{-20.0, 0.0}, 1, "Behind");
    ZorpActor* first = s.add(FIRER_AT + Vec2{40.0, 0.0}, 1, "First");
    ZorpActor* second = s.add(FIRER_AT + Vec2{50.0, 0.0}, 1, "Second");
    ZorpActor* mate = s.add(FIRER_AT + Vec2{30.0, 0.0}, 0, "Mate");
    // Guards the set-up: the enemy behind is 42 px from the strike point, inside the 52 px reach,
    // so it is spared for being behind and not for distance.
    ASSERT_LE((FIRER_AT + Vec2{-20.0, -10.0}).distance_to(FIRER_AT + Vec2{22.0, -10.0}), 52.0);
    s.fire("slap_stick");
    EXPECT_DOUBLE_EQ(behind->health(), 100.0);
    EXPECT_DOUBLE_EQ(first->health(), 70.0);
    EXPECT_DOUBLE_EQ(second->health(), 100.0);
    EXPECT_DOUBLE_EQ(mate->health(), 100.0);
    // The second enemy is in reach as well, 28 px from the strike point; a single credit shows the
    // blow stops at one.
    EXPECT_EQ(s.host->count("note_attacker"), 1);
}

TEST(MeleeWeapon, TheBatHitsHarderTheLongerItIsCharged) {
    Stage s;
    const MeleeWeapon bat(s.catalogue.get_weapon("slap_stick"));
    // The values fit 700 * (0.44 + 0.56 * power): a charge of 0.1 gives 700 * 0.496 = 347.2. Power
    // above 1 counts as 1.
    EXPECT_NEAR(bat.strike_knockback(0.1), 347.2, 1e-9);
    EXPECT_NEAR(bat.strike_knockback(1.0), 700.0, 1e-9);
    EXPECT_NEAR(bat.strike_knockback(7.0), 700.0, 1e-9);
    const MeleeWeapon prod(s.catalogue.get_weapon("prod"));
    // Charge makes no difference to the prod; even 0.1 gives its full 340.
    EXPECT_DOUBLE_EQ(prod.strike_knockback(0.1), 340.0);

    ZorpActor* enemy = s.add(FIRER_AT + Vec2{40.0, 0.0}, 1, "Enemy");
    s.fire("slap_stick", 1.0);
    // The whole knockback goes sideways and the upward throw comes on top of it.
    EXPECT_NEAR(enemy->velocity.x, 700.0, 1e-6);
    EXPECT_LT(enemy->velocity.y, 0.0);
}

TEST(MeleeWeapon, KamikazeIsHandedToTheMatch) {
    Stage s;
    const Vec2 aim = Vec2{1.0, -1.0}.normalized();
    EXPECT_TRUE(s.fire("kamikaze_zorp", 1.0, aim));
    // The weapon itself only passes firer and aim on, so the recorded call is the result to check.
    // A diagonal aim shows that the direction arrives unchanged.
    const auto dives = s.calls("begin_kamikaze_dive");
    ASSERT_EQ(dives.size(), 1u);
    EXPECT_EQ(dives[0].who, s.firer);
    EXPECT_EQ(dives[0].dir, aim);
}

// --- strikes ---

TEST(StrikeWeapon, RunCentreStaysInTheMapAndOffTheFirer) {
    struct Case {
        double scattered, firer, centre;
    };
    const Case cases[] = {
        {1000.0, 3000.0, 1000.0},  // far from the firer: as scattered
        {10.0, 3000.0, 40.0},      // kept 40 px inside the left edge
        {3590.0, 100.0, 3560.0},   // and the right
        {350.0, 300.0, 520.0},     // over a firer left of the middle: 220 px to its right
        {3000.0, 3100.0, 2880.0},  // right of the middle: to its left
        {3400.0, 3500.0, 3280.0},
    };
    // The map is 3600 wide with its middle at 1800. A firer at 3100 is right of it, so the run
    // moves to 3100 - 220 = 2880.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrikeWeapon::run_centre(c.scattered, c.firer, 3600.0), c.centre);
}

TEST(StrikeWeapon, AirStrikeOverTheFirerDropsItsRunBesideIt) {
    Stage s;
    s.host->aim_point = FIRER_AT;
    EXPECT_TRUE(s.fire("air_strike"));
    const auto bombs = s.calls("spawn_strike_projectile");
    ASSERT_EQ(bombs.size(), 5u);
    // Slots lie evenly around the centre, so averaging cancels their spacing. With each bomb at
    // most 18 px off, the mean cannot be further off either.
    double sum = 0.0;
    for (const auto& b : bombs) sum += b.point.x;
    // The centre moved 220 px right of the firer (left of the middle); each bomb is within 18 px
    // of its slot.
    EXPECT_NEAR(sum / 5.0, FIRER_AT.x + 220.0, 18.0);
    EXPECT_EQ(s.host->count("hide_aim_reticle"), 1);
    EXPECT_EQ(s.banner(), "INCOMING!");
}

TEST(StrikeWeapon, CarpetBombDropsNineBombsFiftyTwoApartStartingEverHigher) {
    Stage s;
    s.host->aim_point = {2000.0, 0.0};
    s.fire("carpet_bomb");
    const auto bombs = s.calls("spawn_strike_projectile");
    ASSERT_EQ(bombs.size(), 9u);
    for (std::size_t i = 1; i < bombs.size(); ++i) {
        // Two neighbours may each stray 18 px in opposite directions, hence 36. The gap stays
        // between 16 and 88 px, so the bombs keep their order from left to right.
        EXPECT_NEAR(bombs[i].point.x - bombs[i - 1].point.x, 52.0, 36.0);
        EXPECT_GT(bombs[i].dir.y, bombs[i - 1].dir.y);
    }
    EXPECT_GE(bombs.front().point.y, -260.0);
    EXPECT_LE(bombs.front().point.y, -200.0);
    // The ninth bomb's range lies 288 px above the first one's, 36 px for each of eight steps.
    EXPECT_GE(bombs.back().point.y, -548.0);
    EXPECT_LE(bombs.back().point.y, -488.0);
    // Fall speed rises by 12 per bomb from 480, so the last one has 576.
    EXPECT_DOUBLE_EQ(bombs.back().dir.y, 480.0 + 12.0 * 8);
}

TEST(StrikeWeapon, MeteorStormRainsTwelveMeteorsAroundTheMark) {
    Stage s;
    s.host->aim_point = {1500.0, 0.0};
    s.fire("pandemic_rain");
    const auto meteors = s.calls("spawn_strike_projectile");
    ASSERT_EQ(meteors.size(), 12u);
    for (std::size_t i = 0; i < meteors.size(); ++i) {
        EXPECT_NEAR(meteors[i].point.x, 1500.0, 160.0 + 280.0);
        // Meteor i starts in an 80 px band that moves up 35 px each time; the last lies between
        // -605 and -525. Neighbouring bands overlap, so a later meteor may start lower than the
        // one before.
        EXPECT_LE(meteors[i].point.y, -140.0 - 35.0 * i);
        EXPECT_GE(meteors[i].point.y, -140.0 - 35.0 * i - 80.0);
        EXPECT_GE(meteors[i].dir.y, 420.0);
        EXPECT_LE(meteors[i].dir.y, 620.0);
    }
    EXPECT_EQ(s.banner(), "METEOR STORM!");
}

TEST(StrikeWeapon, TheQuakeIsTheMatchsAndTheIdolFallsFromAboveTheMark) {
    Stage s;
    s.host->aim_point = {10.0, 0.0};
    s.fire("seismic_quake");
    ASSERT_EQ(s.calls("start_earthquake").size(), 1u);
    EXPECT_EQ(s.calls("start_earthquake")[0].who, s.firer);
    // Checked before the idol is fired, because both shots record into the same host.
    EXPECT_EQ(s.host->count("spawn_strike_projectile"), 0);

    s.fire("concrete_culture_idol");
    // The search is not recursive, so the idol has to be a direct child of the host.
    auto* idol = dynamic_cast<VaduraroRodudo*>(s.host->find_child("VaduraroRodudo", false));
    ASSERT_NE(idol, nullptr);
    // A mark 10 px from the edge: kept 60 px inside.
    EXPECT_GE(idol->position().x, 60.0);
    EXPECT_LE(idol->position().x, 130.0);
    EXPECT_DOUBLE_EQ(idol->position().y, -80.0);
    EXPECT_EQ(idol->source.get(), s.firer);
    EXPECT_EQ(s.banner(), "VADURARO RODUDO!");
}

}  // namespace
}  // namespace zorps
