#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.hpp"
#include "app/app_start.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms_record.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match_controller.hpp"
#include "sim/pixel_terrain.hpp"
#include "sim/turn_machine.hpp"
#include "sim/zorp_actor.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/terrain_display.hpp"

namespace zorps {
namespace {

class FirstScreen : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("zorps_first_screen_" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        set_user_data_dir(_dir);
        // The resources the build made, pre-baked maps and sprites among them.
        set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin"});
    }
    void TearDown() override {
        set_resource_roots({});
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    std::string log_text() const {
        std::ifstream in(_dir / "zorps_debug.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path _dir;
};

TEST_F(FirstScreen, QuickGameStartsAndTurnsChangeOnTheClock) {
    SceneTree tree;
    register_screens();
    ::testing::internal::CaptureStdout();
    services::create_services(tree, AppOptions{});
    ASSERT_TRUE(open_first_screen(tree));
    Game* game = services::game(tree);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->mode, Game::Mode::LOCAL_MATCH);
    // Short turns through the match terms, as a player may set them, so turns pass quickly.
    ASSERT_TRUE(game->match_terms);
    game->match_terms->turn_time = 2;

    MatchController* mc = nullptr;
    for (int i = 0; i < 900 && (mc == nullptr || !mc->startup_finished()); ++i) {
        tree.step(1);
        mc = dynamic_cast<MatchController*>(tree.current_scene());
    }
    ASSERT_NE(mc, nullptr);
    ASSERT_TRUE(mc->startup_finished());
    ASSERT_TRUE(mc->turn_machine);
    ASSERT_TRUE(mc->terrain);
    EXPECT_NE(TerrainDisplay::display_of(*mc->terrain), nullptr);
    EXPECT_EQ(mc->match_teams.size(), 2u);
    EXPECT_FALSE(mc->match_teams[0].is_ai);
    EXPECT_TRUE(mc->match_teams[1].is_ai);

    std::vector<int> teams_seen;
    if (const auto* z = mc->turn_machine->active_zorp_as<ZorpActor>()) teams_seen.push_back(z->team_id);
    mc->turn_machine->turn_started.connect(mc->handle(), [&teams_seen](Node* n) {
        if (auto* z = dynamic_cast<ZorpActor*>(n)) teams_seen.push_back(z->team_id);
    });
    tree.step(60 * 15);
    ::testing::internal::GetCapturedStdout();

    ASSERT_GE(teams_seen.size(), 4u);
    for (std::size_t i = 1; i < teams_seen.size(); ++i) EXPECT_NE(teams_seen[i], teams_seen[i - 1]) << i;
    EXPECT_NE(mc->turn_machine->state, TurnMachine::State::MATCH_OVER);
    ASSERT_TRUE(mc->_hud);
    EXPECT_FALSE(mc->_hud->active_name().empty());
    EXPECT_FALSE(mc->_hud->map_theme_label().empty());

    const std::string log = log_text();
    EXPECT_NE(log.find("I/spawn mode=sides teams=2 zorps=8"), std::string::npos);
    EXPECT_NE(log.find("I/spawn live_zorps=8 active="), std::string::npos);
    EXPECT_NE(log.find("I/turn turn 4: "), std::string::npos);
}

}  // namespace
}  // namespace zorps
