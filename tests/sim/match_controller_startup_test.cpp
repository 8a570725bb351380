/*
 * Runs one headless local match through its whole start-up and compares the recorded step names
 * with a fixed list, so the test pins the order as well as the set of steps.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "sim/camera_fx.hpp"
#include "sim/wind_service.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {
namespace {

using testing::MatchWorld;

class MatchStartUp : public MatchWorld {};

TEST_F(MatchStartUp, HeadlessLocalMatchBuildsInOrder) {
    MatchController* mc = start_local(2);
    run_start_up(mc);
    ASSERT_TRUE(mc->startup_finished());
    const std::vector<std::string> expected{
        "seeds", "configure_mode", "music", "theme", "layout_weather", "reseed", "curtain", "hud", "camera",
        "terrain_generated", "wind", "scenery", "turn_machine", "ai", "hud_signals", "spawned", "ammo",
        "drops_seated", "rescue_check", "start_match", "match_banner", "done"};
    // Vector equality checks length and position, so a step that is added, missing, repeated or
    // swapped fails here.
    EXPECT_EQ(steps, expected);
}

}  // namespace
}  // namespace zorps
