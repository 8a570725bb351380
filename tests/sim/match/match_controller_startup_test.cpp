/*
 * Runs the whole start-up of a local match and compares the recorded step names with a fixed list,
 * once headless and once with a window and a cached map. The comparison covers the full list, so a
 * step that is added, lost or moved fails the test.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {
namespace {

using testing::MatchWorld;

class MatchStartUp : public MatchWorld {};

TEST_F(MatchStartUp, HeadlessLocalMatchBuildsInOrder) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    // Without a window the terrain is generated and the drops are seated directly; there is no
    // reveal to wait for.
    const std::vector<std::string> expected{
        "companion", "seeds", "configure_mode", "music", "theme", "layout_weather", "reseed", "curtain", "hud", "camera",
        "terrain_generated", "wind", "scenery", "turn_machine", "ai", "hud_signals", "spawned", "ammo",
        "drops_seated", "rescue_check", "landscape_mines", "start_match", "match_banner", "mode_begin", "done"};
    EXPECT_EQ(steps, expected);
    ASSERT_TRUE(mc->terrain());
    EXPECT_NE(TerrainDisplay::display_of(*mc->terrain()), nullptr) << "the terrain is on screen";
}

TEST_F(MatchStartUp, WindowedMatchOnACachedMapBuildsInOrderAndPlaysTheReveal) {
    testing::FakeWindow window;
    tree.set_window(&window);
    // The map has to be in the cache before the match starts. The start-up then logs "prebaked"
    // and builds from image and collision instead of generating.
    ASSERT_TRUE(MapPool::save_baked(testing::flat_terrain_image(3600, 900, 500), 820.0, "twin_shores",
                                    pool->cache_dir(), "cache_1_twin_shores"));
    MatchController* mc = start_local(2);
    run_start_up(mc, 2400);
    ASSERT_TRUE(mc->startup_finished());
    const std::vector<std::string> expected{
        "companion", "seeds", "configure_mode", "music", "theme", "layout_weather", "reseed", "prebaked", "curtain", "hud",
        "camera", "terrain_image", "terrain_collision", "wind", "scenery", "turn_machine", "ai", "hud_signals",
        "spawned", "ammo", "reveal", "drops_landed", "rescue_check", "landscape_mines", "start_match", "match_banner",
        "mode_begin", "done"};
    EXPECT_EQ(steps, expected);
    ASSERT_TRUE(mc->terrain());
    EXPECT_NE(TerrainDisplay::display_of(*mc->terrain()), nullptr);
    // This is the water line stored with the baked map, so it shows that the cached data was used.
    EXPECT_DOUBLE_EQ(mc->terrain()->water_line_y, 820.0);
    ASSERT_TRUE(mc->turn_machine());
    EXPECT_EQ(mc->turn_machine()->state, TurnMachine::State::ACTIVE);
    // By the end of the start-up the drops must have landed and drowning must be armed. The
    // fallback of true makes a missing key fail.
    for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc)) {
        EXPECT_FALSE(z->get_meta<bool>("intro_drop", true)) << z->zorp_name();
        EXPECT_FALSE(z->get_meta<bool>("defer_drown", true)) << z->zorp_name();
        EXPECT_TRUE(z->can_drown()) << z->zorp_name();
    }
}

}  // namespace
}  // namespace zorps
