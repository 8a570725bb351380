/*
 * Fires the weapons one after another in a real match and checks that every turn ends with nothing
 * left over from the weapon used. The fixture gives the active team ammo, fires, ends a tool's
 * turn or detonates a walker where needed, and steps on to the next turn. Between turns it looks
 * for a leftover tool, mode or collision mask on each creature. Separate tests cover surrender,
 * the rising sea and the girder preview.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "firing_fixture.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/scaffold_girder.hpp"
#include "sim/tools/zorp_tool.hpp"
#include "weapons/behaviors/meta_weapon.hpp"
#include "sim/world/explosive_walker.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps {
namespace {

using testing::FiringMatch;
using testing::MatchProbe;

class MatchArsenalTest : public FiringMatch {
protected:
    // Ammo belongs to the team whose turn it is, so this needs an active creature and has to be
    // called again for each new turn.
    void give(const std::string& weapon_id) {
        mc->weapon_runtime().ammo_by_team[active()->team_id()].set(weapon_id, 5);
    }
    // Fires `weapon_id` on the current turn and plays the turn out; false when the turn never ends.
    bool play(const std::string& weapon_id) {
        // Without an active turn there is nobody to fire, and give would follow a null creature.
        if (state() != TurnMachine::State::ACTIVE || active() == nullptr) return false;
        give(weapon_id);
        // Strikes and the warp fall beside the creature, on open ground.
        MatchProbe::aiming(*mc).set_aim_point(active()->global_position() + Vec2{300.0, -150.0});
        EXPECT_TRUE(fire(weapon_id)) << weapon_id;
        // A tool keeps the turn going until it ends: let it run a moment, then hand the turn on.
        tools_seen += mc->weapon_host().active_tool() != nullptr ? 1 : 0;
        if (mc->weapon_host().active_tool() != nullptr) {
            tree.step(20);
            // The tool may have ended the turn by itself within those 20 steps, so skip_go is
            // fired only while the turn is still open.
            if (state() == TurnMachine::State::ACTIVE && active() != nullptr) {
                give("skip_go");
                fire("skip_go");
            }
        }
        // A walker waits for its player's second press.
        tree.step(30);
        // Detonates every walker still in the tree; with no walker out the loop does nothing.
        if (SceneTree* st = mc->tree())
            for (ExplosiveWalker* w : st->nodes_in_group_as<ExplosiveWalker>("walkers")) w->try_remote_detonate();
        return run_until_next_turn();
    }
    // Plays each weapon on a turn of its own; checks no tool and no tool flag outlives a turn.
    void play_all(const std::vector<std::string>& weapons) {
        for (const std::string& id : weapons) {
            SCOPED_TRACE(id);
            // An earlier weapon can wipe out a team and finish the match, and then no turn is left
            // for the rest of the list.
            if (state() == TurnMachine::State::MATCH_OVER) break;
            ASSERT_TRUE(play(id));
            EXPECT_EQ(mc->weapon_host().active_tool(), nullptr);
            for (ZorpActor* z : mc->creatures()) {
                for (const ZorpActor::Mode m : {ZorpActor::Mode::ROPE, ZorpActor::Mode::JET, ZorpActor::Mode::PARACHUTE,
                                                ZorpActor::Mode::TUNNEL})
                    EXPECT_FALSE(z->in_mode(m)) << z->zorp_name();
                // A tool may change what its creature collides with, so the mask has to be back at
                // the default as well as the mode flags.
                EXPECT_EQ(z->collision_mask(), ZorpActor::COLLISION_MASK) << z->zorp_name();
            }
        }
    }
    // Counts the plays that had an active tool right after firing. It adds up over the whole test,
    // so a list made only of tools must end with a count equal to its length.
    int tools_seen = 0;
};

TEST_F(MatchArsenalTest, EveryCloseStrikeTurnAndWalkerWeaponFiresInARealMatch) {
    start();
    const std::vector<std::string> arsenal = {
        "enzyme_punch", "prod",          "slap_stick",   "kamikaze_zorp", "air_strike",     "carpet_bomb",
        "seismic_quake", "concrete_culture_idol", "pandemic_rain", "culture_sheep", "mitosis_warp",
        "skip_go",      "nuclear_test",
    };
    play_all(arsenal);
    if (state() != TurnMachine::State::MATCH_OVER) {
        // The team is noted before the shot because the turn may have passed to another team by
        // the time its creatures are checked. Surrender comes last since it kills everyone on the
        // team that fires it.
        const int team = active()->team_id();
        give("surrender");
        fire("surrender");
        run_until_next_turn();
        for (ZorpActor* z : mc->creatures()) {
            if (z->team_id() != team) continue;
            EXPECT_FALSE(z->is_alive()) << z->zorp_name();
        }
    }
}

TEST_F(MatchArsenalTest, EveryToolWeaponGivesItsCreatureItsToolAndNoToolOutlivesTheTurn) {
    start();
    const std::vector<std::string> tools = {"pilus_rope",   "elastic_pilus",  "sporechute",  "cytokine_jet",
                                            "enzyme_torch", "ribosome_drill", "flamethrower"};
    play_all(tools);
    EXPECT_EQ(tools_seen, static_cast<int>(tools.size()));
}

TEST_F(MatchArsenalTest, TheNuclearTestRaisesTheSeaForEveryCreature) {
    start();
    const double before = mc->terrain()->water_line_y;
    give("nuclear_test");
    ASSERT_TRUE(fire("nuclear_test"));
    // y grows downward, so a rising sea means a smaller water line. The loop then checks that each
    // creature reports the terrain's new line, not the old one.
    EXPECT_DOUBLE_EQ(mc->terrain()->water_line_y, before - MetaWeapon::NUCLEAR_WATER_RISE);
    for (ZorpActor* z : mc->creatures()) EXPECT_DOUBLE_EQ(z->water_line_y(), mc->terrain()->water_line_y) << z->zorp_name();
}

TEST_F(MatchArsenalTest, GirderPlacementAttachesItsPreviewOnlyWithGirdersLeft) {
    start();
    ASSERT_EQ(state(), TurnMachine::State::ACTIVE);
    // With no girders the placement must stop at a banner and attach no tool; with five it selects
    // the weapon and attaches the preview.
    mc->weapon_runtime().ammo_by_team[active()->team_id()].set("scaffold", 0);
    mc->weapon_host().begin_girder_placement();
    EXPECT_EQ(mc->weapon_host().active_tool(), nullptr);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "NO GIRDERS LEFT");

    give("scaffold");
    mc->weapon_host().begin_girder_placement();
    EXPECT_EQ(mc->selected_weapon_id(), "scaffold");
    EXPECT_EQ(active()->aim().weapon, "scaffold");
    ASSERT_NE(dynamic_cast<ScaffoldGirder*>(mc->weapon_host().active_tool()), nullptr);
    // Firing the girder while its preview is live changes nothing and spends nothing.
    EXPECT_TRUE(fire("scaffold"));
    // Still the 5 that give set: the shot is accepted but takes no girder and leaves the turn
    // active.
    EXPECT_EQ(mc->weapon_runtime().get_ammo(active()->team_id(), "scaffold"), 5);
    EXPECT_EQ(state(), TurnMachine::State::ACTIVE);
}

}  // namespace
}  // namespace zorps
