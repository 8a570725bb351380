/*
 * Fires weapons through a running match and checks what each shot costs, which banner it shows and
 * what state the turn is left in. Helpers come from FiringMatch, with start() first in each test,
 * since ammunition is read and set for the team of the creature whose turn it is. A weapon with
 * several shots spends one unit on the first and keeps the turn ACTIVE until the last; after that
 * the turn goes to SETTLE, or to RETREAT for dynamite and mines.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "firing_fixture.hpp"
#include "sim/world/fuse_charge.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/zorp_mine.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps {
namespace {

using testing::FiringMatch;

class MatchFiringTest : public FiringMatch {
protected:
    void set_ammo(const std::string& weapon_id, int count) {
        mc->weapon_runtime().ammo_by_team[active()->team_id()].set(weapon_id, count);
    }
    // Looks up the active creature at the time of the call, so once the turn has passed this reads
    // another team's stock.
    int ammo(const std::string& weapon_id) const { return mc->weapon_runtime().get_ammo(active()->team_id(), weapon_id); }
    std::string banner() const { return MatchHUD::of(*mc)->banner_text(); }
};

TEST_F(MatchFiringTest, ShotgunWithOneUnitFiresBothShotsAndThenSettles) {
    start();
    ASSERT_EQ(state(), TurnMachine::State::ACTIVE);
    set_ammo("serum_shotgun", 1);
    fire("serum_shotgun");
    // The single unit pays for the whole sequence, so the second shot below works with an empty
    // stock.
    EXPECT_EQ(ammo("serum_shotgun"), 0);
    EXPECT_EQ(testing::MatchProbe::firing(*mc).turn_shots_left(), 1);
    EXPECT_EQ(banner(), "SHOT 1 / 2");
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
    fire("serum_shotgun");
    EXPECT_EQ(banner(), "SHOT 2 / 2");
    EXPECT_EQ(testing::MatchProbe::firing(*mc).turn_shots_left(), 0);
    EXPECT_EQ(testing::MatchProbe::firing(*mc).turn_shot_weapon(), "");
    EXPECT_EQ(ammo("serum_shotgun"), 0);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    EXPECT_TRUE(testing::MatchProbe::firing(*mc).firer_locked());
}

TEST_F(MatchFiringTest, RefusedFirstShotStartsNoSequence) {
    start();
    set_ammo("serum_shotgun", 0);
    fire("serum_shotgun");
    EXPECT_EQ(testing::MatchProbe::firing(*mc).turn_shots_left(), 0);
    EXPECT_EQ(testing::MatchProbe::firing(*mc).turn_shot_weapon(), "");
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
    // A later weapon is not forced back to the refused one.
    set_ammo("culture_grenade", 2);
    fire("culture_grenade");
    EXPECT_EQ(ammo("culture_grenade"), 1);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
}

TEST_F(MatchFiringTest, HandgunBannersCountTapsAndAnotherWeaponMidSequenceFiresTheSequence) {
    start();
    set_ammo("pipette_pistol", 1);
    fire("pipette_pistol");
    EXPECT_EQ(banner(), "SHOT 1 / 6 \u00b7 TAP FIRE");
    // The grenade is asked for four times, but the open sequence wins: these calls fire pistol
    // shots 2 to 5.
    for (int shot = 2; shot <= 5; ++shot) fire("culture_grenade");
    EXPECT_EQ(banner(), "SHOT 5 / 6 \u00b7 TAP FIRE");
    EXPECT_EQ(mc->selected_weapon_id(), "pipette_pistol");
    EXPECT_EQ(tree.group_size("projectiles"), 0u) << "no grenade was thrown";
    fire("pipette_pistol");
    EXPECT_EQ(banner(), "SHOT 6 / 6");
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    EXPECT_EQ(ammo("pipette_pistol"), 0);
}

TEST_F(MatchFiringTest, EachThrowSpendsOneUnitAndSettlesWithTheFirerLocked) {
    start();
    set_ammo("culture_grenade", 3);
    fire("culture_grenade", 0.55);
    EXPECT_EQ(ammo("culture_grenade"), 2);
    EXPECT_EQ(tree.group_size("projectiles"), 1u);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    EXPECT_FALSE(active()->input_enabled());
}

TEST_F(MatchFiringTest, DynamiteAndMinesLetTheFirerWalkAway) {
    for (const char* weapon : {"dynamite", "mine"}) {
        SCOPED_TRACE(weapon);
        // Starts over for each weapon, because the first one leaves its match in RETREAT.
        start();
        set_ammo(weapon, 2);
        fire(weapon);
        EXPECT_EQ(ammo(weapon), 1);
        EXPECT_EQ(state(), TurnMachine::State::RETREAT);
        EXPECT_FALSE(testing::MatchProbe::firing(*mc).firer_locked());
        EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "RETREAT!");
    }
}

TEST_F(MatchFiringTest, DroppedMineStartsBesideTheFirerMovingForwardAndUp) {
    start();
    ZorpActor* z = active();
    z->face(-1);
    // The map may already hold mines, so the new one is found by its source and the group is
    // compared by its growth, not by a total of 1.
    const int before = static_cast<int>(tree.group_size("mines"));
    fire("mine");
    ZorpMine* dropped = nullptr;
    for (ZorpMine* m : tree.nodes_in_group_as<ZorpMine>("mines"))
        if (m->source.get() == z) dropped = m;
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(static_cast<int>(tree.group_size("mines")), before + 1);
    // The creature faces left, which makes both x values negative; y grows downwards, so the -4
    // and the -20 point up.
    EXPECT_EQ(dropped->global_position(), z->global_position() + Vec2(-14, -4));
    EXPECT_EQ(dropped->velocity, Vec2(-40, -20));
    EXPECT_FALSE(dropped->is_armed());
}

TEST_F(MatchFiringTest, VaseGoesOffBesideItsPlacerOnTheNextTick) {
    start();
    set_ammo("ming_vase", 1);
    fire("ming_vase");
    ASSERT_EQ(tree.nodes_in_group_as<FuseCharge>("fuses").size(), 1u);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    // The charge still exists right after the call and bursts on this tick, leaving its six
    // bomblets.
    tree.step(1);
    EXPECT_TRUE(tree.nodes_in_group_as<FuseCharge>("fuses").empty());
    int bomblets = 0;
    for (Projectile* p : tree.nodes_in_group_as<Projectile>("projectiles"))
        if (p->is_bomblet && p->weapon_id == "ming_vase_bomblet") ++bomblets;
    EXPECT_EQ(bomblets, 6);
}

TEST_F(MatchFiringTest, AutoInjectorSprayClimbsAndHoldsTheTurnUntilItEnds) {
    start();
    ZorpActor* z = active();
    z->aim_at(-24.0);
    set_ammo("auto_injector", 1);
    fire("auto_injector");
    EXPECT_TRUE(testing::MatchProbe::firing(*mc).hitscan_spraying());
    EXPECT_EQ(ammo("auto_injector"), 0);
    EXPECT_NE(mc->find_child("HitscanSprayBusy", false), nullptr);
    // Every pellet re-aims (with a little jitter), and the spray's end rests the aim once more.
    double last_aim = z->aim().angle;
    int aim_changes = 0;
    int frames = 0;
    for (; frames < 90 && testing::MatchProbe::firing(*mc).hitscan_spraying(); ++frames) {
        // Read before the step, so when the loop ends it holds the aim before the final tick, that
        // of the last pellet and not the resting aim.
        last_aim = z->aim().angle;
        tree.step(1);
        if (z->aim().angle != last_aim) ++aim_changes;
    }
    EXPECT_FALSE(testing::MatchProbe::firing(*mc).hitscan_spraying());
    // 20 pellets every 0.065 s: about 1.3 s; the last pellet about 4.9 degrees above the first.
    EXPECT_EQ(aim_changes, 19 + 1) << "the first pellet flew inside the shot";
    // 20 times 0.065 s is 1.3 s, or 78 ticks at 60 a second; the bounds allow a few ticks either
    // way.
    EXPECT_GE(frames, 76);
    EXPECT_LE(frames, 81);
    EXPECT_NEAR(last_aim, -24.0 - 4.9, 1.0);
    // The climb to about -28.9 does not last: the aim comes to rest at -25.54, still slightly
    // above where it began.
    EXPECT_NEAR(z->aim().angle, -24.0 - 1.54, 1e-6);
    EXPECT_EQ(state(), TurnMachine::State::SETTLE);
    // The node that marks the spray as busy outlives it by a tick.
    tree.step(1);
    EXPECT_EQ(mc->find_child("HitscanSprayBusy", false), nullptr);
}

TEST_F(MatchFiringTest, ComputerFiringIsIgnoredForACreatureWhoseTurnItIsNot) {
    start();
    ZorpActor* other = nullptr;
    for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc))
        if (z != active()) other = z;
    ASSERT_NE(other, nullptr);
    mc->fire_ai_weapon(other, "culture_grenade", 0.7);
    EXPECT_EQ(tree.group_size("projectiles"), 0u);
    mc->fire_ai_weapon(active(), "culture_grenade", 0.7);
    EXPECT_EQ(tree.group_size("projectiles"), 1u);
}

TEST_F(MatchFiringTest, EveryShellThrowShotAndChargeFiresOnceInAWholeMatch) {
    start();
    // Nobody may die before every weapon has had its turn.
    for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc)) {
        z->set_max_health(100000.0);
        z->set_health(100000.0);
    }
    const char* all[] = {"spore_bazooka",   "homing_antibody", "culture_mortar",    "spore_cluster",
                         "culture_grenade", "petrol_bomb",     "holy_hand_culture", "serum_shotgun",
                         "pipette_pistol",  "auto_injector",   "culture_minigun",   "dynamite",
                         "mine",            "ming_vase"};
    for (const char* id : all) {
        SCOPED_TRACE(id);
        // After the previous weapon the turn may not be open yet, and a shot outside ACTIVE would
        // not test the weapon.
        for (int i = 0; i < 600 && state() != TurnMachine::State::ACTIVE; ++i) tree.step(1);
        ASSERT_EQ(state(), TurnMachine::State::ACTIVE);
        set_ammo(id, 1);
        EXPECT_TRUE(fire(id, 0.7));
        EXPECT_EQ(ammo(id), 0) << "spent once";
        // Fires off the rest of a sequence, or the turn would stay open; six rounds are enough for
        // the pistol's five remaining shots.
        for (int shot = 0; shot < 6 && testing::MatchProbe::firing(*mc).turn_shots_left() > 0; ++shot) {
            tree.step(3);
            EXPECT_TRUE(fire(id, 0.7)) << "a later shot of the sequence needs no stock";
        }
        EXPECT_TRUE(run_until_next_turn()) << "the turn passes";
    }
    EXPECT_NE(state(), TurnMachine::State::MATCH_OVER);
}

}  // namespace
}  // namespace zorps
