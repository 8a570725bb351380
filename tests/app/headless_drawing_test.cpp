// A headless run steps the tree without drawing it. Drawing must never change the game: the
// same seeded match played with every frame drawn and with none drawn logs the same lines and
// leaves every creature in the same place.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

struct MatchRecord {
    std::vector<std::string> log;  // without the time stamps
    std::vector<std::string> creatures;
    int draws = 0;
};

// A quick game between computer teams on fixed seeds, `frames` frames long.
MatchRecord play(bool drawn, int frames) {
    testing::TempDir dir("zorps_headless_drawing");
    set_user_data_dir(dir.path());
    set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin"});
    ScopedCosmeticRandom scenery(77);
    ScopedFixedEntropy fresh_seeds(20261231);  // the match's "fresh" seeds, the same both times
    MatchRecord out;
    {
        SceneTree tree;
        register_screens();
        AppOptions options;
        options.headless = true;
        ::testing::internal::CaptureStdout();
        create_services(tree, options);
        for (TeamRecord& t : services::teams(tree)->teams) t.is_ai = true;
        MatchController::start_quick_local_match(*services::game(tree), 2);
        NullRenderBackend backend(Viewport::of(tree).size());
        Renderer renderer(backend);
        for (int i = 0; i < frames; ++i) {
            step_headless_frame(tree);
            if (drawn) {
                renderer.render_frame(tree);
                out.draws += renderer.stats().redraws;
            }
        }
        ::testing::internal::GetCapturedStdout();
        for (const std::string& line : services::debug_log(tree)->lines()) {
            // The boot line carries the wall clock.
            const std::size_t stamp_end = line.find("] ");
            const std::string text = stamp_end == std::string::npos ? line : line.substr(stamp_end + 2);
            if (!text.starts_with("I/boot")) out.log.push_back(text);
        }
        for (ZorpActor* z : tree.nodes_in_group_as<ZorpActor>("zorps")) {
            out.creatures.push_back(z->zorp_name() + " " + std::to_string(z->global_position().x) + " " +
                                    std::to_string(z->global_position().y) + " " + std::to_string(z->health()));
        }
    }
    set_resource_roots({});
    return out;
}

TEST(HeadlessDrawing, DrawingChangesNothingInTheMatch) {
    // Long enough for the player's slot to sit out its first turn to the clock when it opens.
    constexpr int FRAMES = 3000;
    const MatchRecord unseen = play(false, FRAMES);
    const MatchRecord drawn = play(true, FRAMES);
    EXPECT_EQ(unseen.draws, 0);
    EXPECT_GT(drawn.draws, FRAMES);  // the drawn run did draw, frame after frame
    // The match got going: turns were taken.
    EXPECT_TRUE(std::any_of(unseen.log.begin(), unseen.log.end(),
                            [](const std::string& l) { return l.find("turn 2:") != std::string::npos; }));
    ASSERT_EQ(unseen.creatures.size(), 8u);
    EXPECT_EQ(unseen.log, drawn.log);
    EXPECT_EQ(unseen.creatures, drawn.creatures);
}

}  // namespace
}  // namespace zorps
