/*
 * Fires tool, girder, warp and turn-ending weapons at a fake host and checks what they ask of it.
 * Each test builds its own Stage, whose fire() looks up the behaviour by id and runs it for one
 * firer. Results are then read from the host's recorded calls, the turn machine's state or the
 * creatures' health. The turn machine has to be linked to the host and ACTIVE before a shot, as
 * the meta weapons are judged by the state they leave.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/cytokine_jet.hpp"
#include "sim/tools/elastic_pilus.hpp"
#include "sim/tools/enzyme_torch.hpp"
#include "sim/tools/flamethrower_tool.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "sim/tools/ribosome_drill.hpp"
#include "sim/tools/sporechute.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "weapons/behaviors/meta_weapon.hpp"
#include "weapons/behaviors/utility_weapon.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {
namespace {

using testing::FakeWeaponHost;
using testing::SyntheticWorld;

constexpr double WATER = 500.0;

struct Stage {
    SyntheticWorld world{testing::flat_terrain_image(800, 600, 400), WATER};
    FakeWeaponHost* host = nullptr;
    TurnMachine* turns = nullptr;
    ZorpActor* firer = nullptr;
    Weapons catalogue;

    Stage() {
        host = world.scene->emplace_child<FakeWeaponHost>();
        host->terrain = world.terrain;
        turns = world.scene->emplace_child<TurnMachine>();
        turns->state = TurnMachine::State::ACTIVE;
        host->turn_machine = turns;
        firer = add(200.0, 0, "Firer");
    }
    // Physics processing is off so the creature's own step cannot move it. The 400 matches the
    // floor height given to flat_terrain_image above; change the two together.
    ZorpActor* add(double x, int team, const char* name) {
        ZorpActor* z = world.add_zorp_on_floor(x, 400, team, name);
        z->set_physics_process(false);
        return z;
    }
    // Asks the runtime for the behaviour directly, so no ammo is counted or spent. An id without a
    // behaviour gives null, which is dereferenced here, so pass ids the catalogue knows.
    bool fire(const std::string& id) {
        WeaponRuntime runtime;
        runtime.weapons = &catalogue;
        return runtime.get_behavior(id)->fire(*firer, 1.0, {1.0, 0.0}, *host);
    }
};

template <typename T>
bool is_a(Node* n) {
    // A dynamic_cast of null gives null, so a missing tool fails the check instead of crashing.
    return dynamic_cast<T*>(n) != nullptr;
}

TEST(UtilityWeapon, EachToolWeaponHandsItsToolToTheMatch) {
    struct Case {
        const char* id;
        bool (*check)(Node*);
    };
    const Case cases[] = {{"pilus_rope", &is_a<PilusRope>},       {"elastic_pilus", &is_a<ElasticPilus>},
                          {"sporechute", &is_a<Sporechute>},      {"cytokine_jet", &is_a<CytokineJet>},
                          {"enzyme_torch", &is_a<EnzymeTorch>},   {"ribosome_drill", &is_a<RibosomeDrill>},
                          {"flamethrower", &is_a<FlamethrowerTool>}};
    Stage s;
    // One Stage serves the whole table, so the count keeps growing and is compared with its value
    // before the shot: the third tool takes it from 2 to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int before = s.host->count("activate_tool");
        EXPECT_TRUE(s.fire(c.id));
        EXPECT_EQ(s.host->count("activate_tool"), before + 1);
        EXPECT_EQ(s.host->calls.back().weapon_id, c.id);
        EXPECT_EQ(s.host->calls.back().who, s.firer);
        EXPECT_TRUE(c.check(s.host->active_tool()));
    }
    // An ordinary weapon's id makes no tool.
    EXPECT_EQ(UtilityWeapon::make_tool("spore_bazooka"), nullptr);
}

TEST(UtilityWeapon, AUtilityIdWithoutAToolDoesNothing) {
    Stage s;
    // A copy of the rope's record under another id shows that the id picks the tool, not the
    // record's other fields.
    WeaponRecord odd = s.catalogue.get_weapon("pilus_rope");
    odd.id = "pilus_knot";
    EXPECT_FALSE(UtilityWeapon(odd).fire(*s.firer, 1.0, {1.0, 0.0}, *s.host));
    EXPECT_EQ(s.host->count("activate_tool"), 0);
}

TEST(UtilityWeapon, TheGirderStartsItsPlacementOnlyWhenNoToolIsLive) {
    Stage s;
    EXPECT_TRUE(s.fire("scaffold"));
    EXPECT_EQ(s.host->count("begin_girder_placement"), 1);
    // The rope is now the live tool. The next girder shot still answers true, but the placement
    // count stays at 1.
    s.fire("pilus_rope");
    EXPECT_TRUE(s.fire("scaffold"));
    EXPECT_EQ(s.host->count("begin_girder_placement"), 1);
}

TEST(UtilityWeapon, TheWarpAnswersWhatTheTeleportAnswers) {
    // A Stage per answer starts the count at zero; a failed teleport is still asked for exactly
    // once.
    for (const bool found : {true, false}) {
        Stage s;
        s.host->teleport_result = found;
        EXPECT_EQ(s.fire("mitosis_warp"), found);
        EXPECT_EQ(s.host->count("perform_teleport"), 1);
    }
}

TEST(MetaWeapon, SkipGoEndsTheTurn) {
    Stage s;
    EXPECT_TRUE(s.fire("skip_go"));
    EXPECT_EQ(s.turns->state, TurnMachine::State::SETTLE);
}

// Covers a mate already dead and one above full health: a blow of just max_health() would leave
// the latter with 40.
TEST(MetaWeapon, SurrenderKillsTheWholeTeamAndNobodyElse) {
    Stage s;
    ZorpActor* mate = s.add(260.0, 0, "Mate");
    ZorpActor* gone = s.add(320.0, 0, "Gone");
    gone->take_damage(1000.0);
    ZorpActor* enemy = s.add(600.0, 1, "Enemy");
    // Healed past its full health, a creature still goes down with its team.
    mate->set_health(mate->max_health() + 40.0);
    EXPECT_TRUE(s.fire("surrender"));
    EXPECT_FALSE(s.firer->is_alive());
    EXPECT_FALSE(mate->is_alive());
    EXPECT_FALSE(gone->is_alive());
    EXPECT_TRUE(enemy->is_alive());
    EXPECT_DOUBLE_EQ(enemy->health(), 100.0);
    EXPECT_EQ(s.turns->state, TurnMachine::State::SETTLE);
}

TEST(MetaWeapon, NuclearTestRaisesTheSeaAndSickensEveryoneUncredited) {
    Stage s;
    ZorpActor* enemy = s.add(600.0, 1, "Enemy");
    ZorpActor* dead = s.add(650.0, 1, "Dead");
    dead->take_damage(1000.0);
    EXPECT_TRUE(s.fire("nuclear_test"));
    ASSERT_EQ(s.host->count("hand_on_water_line"), 1);
    // Height is measured downwards, so a rising sea means a smaller water_line.
    EXPECT_DOUBLE_EQ(s.host->water_line, WATER - MetaWeapon::NUCLEAR_WATER_RISE);
    // The living drop from 100 to 90 whatever their team, while the dead creature stays at 0.
    EXPECT_DOUBLE_EQ(s.firer->health(), 90.0);
    EXPECT_DOUBLE_EQ(enemy->health(), 90.0);
    EXPECT_DOUBLE_EQ(dead->health(), 0.0);
    // The firer's enemy lost 10 health, yet none of it counts as damage dealt.
    EXPECT_DOUBLE_EQ(s.firer->stats().damage_dealt, 0.0);
    EXPECT_EQ(s.host->count("note_attacker"), 0);
}

}  // namespace
}  // namespace zorps
