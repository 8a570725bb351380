/*
 * Checks that tools leave no trace on their creature when the host frees them, and that a tool
 * ends by itself when its creature is gone. Each case brings a tool into its busy state on a fresh
 * stage, releases it through the fake host and steps once. The creature's mode flags and the
 * "fuses" group are then read to see that both are clear.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/tools/cytokine_jet.hpp"
#include "sim/tools/enzyme_torch.hpp"
#include "sim/tools/flamethrower_tool.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "sim/tools/sporechute.hpp"
#include "tests/sim/tools/tool_fixture.hpp"

namespace zorps {
namespace {

using testing::ToolStage;

// Earth above y = 100 and below y = 450, air between.
Image cave_image() {
    // The roof gives an upward shot something to hit, and the gap leaves room to fall or fly.
    Image img = testing::air_image(800, 600);
    testing::fill_solid(img, 0, 0, 800, 100);
    testing::fill_solid(img, 0, 450, 800, 600);
    return img;
}

// True while at least one mode, free aim or charging is on, so a false result means that all of
// them are off.
bool any_mode_flag(const ZorpActor& z) {
    using Mode = ZorpActor::Mode;
    return z.in_mode(Mode::ROPE) || z.in_mode(Mode::JET) || z.in_mode(Mode::PARACHUTE) || z.in_mode(Mode::TUNNEL) ||
           z.aim().free || z.aim().charging;
}

int live_fuses(const SceneTree& tree) {
    int n = 0;
    // Nodes queued for deletion can still be listed in the group, so they are left out of the
    // count.
    for (Node* node : tree.nodes_in_group("fuses"))
        if (!node->is_queued_for_deletion()) ++n;
    return n;
}

// The host frees a tool while it is busy with its creature, as the turn's end and a weapon
// change do: every flag the tool set goes off and its busy marker goes with it.
TEST(ZorpTool, FreedByTheHostWhileBusyItPutsTheCreatureBack) {
    struct Case {
        const char* name;
        std::function<void(ToolStage&, ZorpActor*)> bring_up;
    };
    const Case cases[] = {
        {"rope", [](ToolStage& s, ZorpActor* z) {
             s.host->attach<PilusRope>(z);
             s.tree.step(2);
         }},
        {"jet pack", [](ToolStage& s, ZorpActor* z) {
             s.host->attach<CytokineJet>(z);
             s.press("jump");
             s.tree.step(10);
         }},
        {"parachute", [](ToolStage& s, ZorpActor* z) {
             // Already falling when the tool arrives, so that the parachute has a fall to open in.
             z->velocity.y = 200.0;
             s.host->attach<Sporechute>(z);
             s.tree.step(2);
         }},
        {"blowtorch", [](ToolStage& s, ZorpActor* z) {
             z->aim_at(-90.0);
             s.host->attach<EnzymeTorch>(z);
             s.press("fire");
             s.tree.step(30);
         }},
        {"flamethrower", [](ToolStage& s, ZorpActor* z) {
             s.host->attach<FlamethrowerTool>(z);
             s.press("fire");
             s.tree.step(20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolStage s(cave_image());
        ZorpActor* z = s.add_zorp({400.0, 250.0});
        z->aim_at(-90.0);
        s.tree.step(1);
        s.point_at(z->global_position());
        c.bring_up(s, z);
        ASSERT_TRUE(s.host->live_tool);
        // Without this, a tool that never became busy would pass the checks below.
        ASSERT_TRUE(any_mode_flag(*z));

        s.host->release_tool(false);
        s.tree.step(1);
        EXPECT_FALSE(any_mode_flag(*z));
        EXPECT_EQ(live_fuses(s.tree), 0);
        // The one release is the test's own; being freed must not make the tool ask for another.
        EXPECT_EQ(s.host->releases.size(), 1u);
        EXPECT_EQ(s.host->channel_finishes, 0);
    }
}

TEST(ZorpTool, AToolWhoseCreatureIsGoneEndsWithoutTouchingIt) {
    ToolStage s(cave_image());
    ZorpActor* z = s.add_zorp({400.0, 250.0});
    s.tree.step(1);
    s.host->attach<CytokineJet>(z);
    z->queue_free();
    // From here on z may be freed, so the checks read the host and the tree instead.
    s.tree.step(2);
    ASSERT_EQ(s.host->releases.size(), 1u);
    EXPECT_FALSE(s.host->releases[0]);
    EXPECT_EQ(live_fuses(s.tree), 0);
}

}  // namespace
}  // namespace zorps
