/*
 * Checks that the game can be started and played from its first screen, by stepping a SceneTree
 * frame by frame and feeding it key events. The fixture points the user data and resource paths at
 * a temporary folder and the build output before each test. Three tests register the screens,
 * create the services on a fresh tree and step it until a MatchController is the current scene.
 * The last test goes through run_game instead and judges its exit code, its error text and the
 * file it leaves.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/input/keys.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms_record.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/hud/match_hud.hpp"
#include "ui/menus/boot_screen.hpp"
#include "ui/menus/main_menu.hpp"

namespace zorps {
namespace {

class FirstScreen : public ::testing::Test {
protected:
    void SetUp() override {
        set_user_data_dir(_dir);
        // The resources the build made, pre-baked maps and sprites among them.
        set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin"});
    }
    void TearDown() override {
        set_resource_roots({});
    }

    // Reads the log from the test's own data folder. A log that cannot be opened gives an empty
    // string, so the searches made on it fail rather than crash.
    std::string log_text() const {
        std::ifstream in(_dir / "zorps_debug.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The quick game of the first screen, stepped until its start-up has finished.
    MatchController* start_quick_game(SceneTree& tree) {
        register_screens();
        ::testing::internal::CaptureStdout();
        // The services must exist before the Game can be looked up on the tree, and what they
        // print is captured to keep the test output short.
        create_services(tree, AppOptions{});
        ::testing::internal::GetCapturedStdout();
        Game* game = services::game(tree);
        if (game == nullptr) return nullptr;
        MatchController::start_quick_local_match(*game, 2);
        MatchController* mc = nullptr;
        // The current scene is asked for again after each step because it may change while the
        // match loads. The cast gives null for any other scene, so the loop goes on until start-up
        // finishes or 900 frames have passed.
        for (int i = 0; i < 900 && (mc == nullptr || !mc->startup_finished()); ++i) {
            tree.step(1);
            mc = dynamic_cast<MatchController*>(tree.current_scene());
        }
        // Null covers both a match that never became the current scene and one still starting up,
        // so callers need a single check.
        return mc != nullptr && mc->startup_finished() ? mc : nullptr;
    }

    // Must stay declared before _dir, which is initialised from it; members are built in
    // declaration order.
    testing::TempDir _tmp{"zorps_first_screen"};
    std::filesystem::path _dir = _tmp.path();
};

// A new player's road: the boot screen, a key to the menu, then the quick game by keys alone.
TEST_F(FirstScreen, BootLeadsToTheMenuAndTheKeyboardStartsAQuickGame) {
    SceneTree tree;
    register_screens();
    ::testing::internal::CaptureStdout();
    create_services(tree, AppOptions{});
    ASSERT_TRUE(open_first_screen(tree));
    tree.step(1);
    ASSERT_NE(dynamic_cast<Boot*>(tree.current_scene()), nullptr);
    // Press and release are separate events; without the release the key would still count as held
    // when the menu opens.
    tree.push_input(InputEvent::key(key::RETURN, true));
    tree.push_input(InputEvent::key(key::RETURN, false));
    tree.step_seconds(1.5);
    auto* menu = dynamic_cast<MainMenu*>(tree.current_scene());
    ASSERT_NE(menu, nullptr) << "the boot screen leads to the main menu";
    tree.step(2);
    for (const std::int32_t k : {key::RETURN, key::UP, key::RETURN}) {  // Quick Game, Normal
        tree.push_input(InputEvent::key(k, true));
        tree.push_input(InputEvent::key(k, false));
        // Frames run between the keys so that each one is handled before the next arrives.
        tree.step(2);
    }
    tree.step(2);
    ::testing::internal::GetCapturedStdout();
    auto* mc = dynamic_cast<MatchController*>(tree.current_scene());
    ASSERT_NE(mc, nullptr) << "the quick game started";
    EXPECT_EQ(services::game(tree)->local_ai_difficulty, 2);
    EXPECT_EQ(services::game(tree)->mode, Game::Mode::LOCAL_MATCH);
}

TEST_F(FirstScreen, QuickGameStartsAndTurnsChangeOnTheClock) {
    SceneTree tree;
    register_screens();
    ::testing::internal::CaptureStdout();
    create_services(tree, AppOptions{});
    Game* game = services::game(tree);
    ASSERT_NE(game, nullptr);
    MatchController::start_quick_local_match(*game, 2);
    EXPECT_EQ(game->mode, Game::Mode::LOCAL_MATCH);
    // Short turns through the match terms, as a player may set them, so turns pass quickly.
    ASSERT_TRUE(game->match_terms);
    // Set after the quick match has been asked for and before the first step, so the shorter time
    // is in place when the match scene starts up.
    game->match_terms->turn_time = 2;

    MatchController* mc = nullptr;
    for (int i = 0; i < 900 && (mc == nullptr || !mc->startup_finished()); ++i) {
        tree.step(1);
        mc = dynamic_cast<MatchController*>(tree.current_scene());
    }
    ASSERT_NE(mc, nullptr);
    ASSERT_TRUE(mc->startup_finished());
    ASSERT_TRUE(mc->turn_machine());
    ASSERT_TRUE(mc->terrain());
    EXPECT_NE(TerrainDisplay::display_of(*mc->terrain()), nullptr);
    EXPECT_EQ(mc->match_teams().size(), 2u);
    EXPECT_FALSE(mc->match_teams()[0].is_ai);
    EXPECT_TRUE(mc->match_teams()[1].is_ai);

    std::vector<int> teams_seen;
    // The signal reports only turns that start after the connection, so the team already on turn
    // is noted by hand.
    if (const auto* z = mc->turn_machine()->active_zorp_as<ZorpActor>()) teams_seen.push_back(z->team_id());
    mc->turn_machine()->turn_started.connect(mc->handle(), [&teams_seen](Node* n) {
        if (auto* z = dynamic_cast<ZorpActor*>(n)) teams_seen.push_back(z->team_id());
    });
    // Long enough for a few turns even when each settle runs to its 10 s cap.
    tree.step(60 * 45);
    ::testing::internal::GetCapturedStdout();

    // At 60 steps a second the run lasts 45 s. A 2 s turn with a 10 s settle takes 12 s, so by
    // those two times the fourth turn opens at about 36 s.
    ASSERT_GE(teams_seen.size(), 4u);
    // With two teams, unequal neighbours mean strict alternation: 0, 1, 0, 1 passes and 0, 0, 1
    // fails at index 1.
    for (std::size_t i = 1; i < teams_seen.size(); ++i) EXPECT_NE(teams_seen[i], teams_seen[i - 1]) << i;
    EXPECT_NE(mc->turn_machine()->state, TurnMachine::State::MATCH_OVER);
    ASSERT_TRUE(MatchHUD::of(*mc));
    EXPECT_FALSE(MatchHUD::of(*mc)->active_name().empty());
    EXPECT_FALSE(MatchHUD::of(*mc)->map_theme_label().empty());

    const std::string log = log_text();
    EXPECT_NE(log.find("I/spawn mode=sides teams=2 zorps=8"), std::string::npos);
    EXPECT_NE(log.find("I/spawn live_zorps=8 active="), std::string::npos);
    EXPECT_NE(log.find("I/turn turn 4: "), std::string::npos);
}

TEST_F(FirstScreen, ThePlayersCreatureWalksAndJumpsOnTheKeyboardOnItsTurn) {
    SceneTree tree;
    MatchController* mc = start_quick_game(tree);
    ASSERT_NE(mc, nullptr);
    TurnMachine* tm = mc->turn_machine();
    ASSERT_NE(tm, nullptr);
    // The computer may open: its turn passes by itself.
    const auto active = [tm] { return tm->active_zorp_as<ZorpActor>(); };
    // Team 0 is the one played from the keyboard. The active creature is looked up anew on every
    // pass, as it changes with the turn and may be null between turns.
    for (int i = 0; i < 1500 && (active() == nullptr || active()->team_id() != 0); ++i) tree.step(1);
    ZorpActor* z = active();
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->team_id(), 0);
    EXPECT_TRUE(z->input_enabled());
    // Lets the creature come to rest, so that y0 below is a standing height.
    tree.step(20);

    // A jump from the spawn floor.
    const double y0 = z->position().y;
    // Y grows downwards, so the highest point is the smallest y: from y0 = 400 the jump has to get
    // above 392.
    double highest = y0;
    tree.push_input(InputEvent::key(key::RETURN, true));
    for (int i = 0; i < 20; ++i) {
        // The height is sampled every frame, since the creature may already be falling again by
        // the twentieth.
        tree.step(1);
        highest = std::min(highest, z->position().y);
    }
    tree.push_input(InputEvent::key(key::RETURN, false));
    EXPECT_LT(highest, y0 - 8.0);
    tree.step(60);

    // Toward the middle first; a wall on that side (maps differ) leaves the other way to try.
    const auto walk = [&tree, z](std::int32_t key_code) {
        const double x = z->position().x;
        tree.push_input(InputEvent::key(key_code, true));
        tree.step(45);
        tree.push_input(InputEvent::key(key_code, false));
        tree.step(30);
        return z->position().x - x;
    };
    const double right = walk(key::D);
    // The left walk is tried only when the right one gained 5 units or less; otherwise 0.0 stands
    // for a walk not made.
    const double left = right > 5.0 ? 0.0 : walk(key::A);
    EXPECT_TRUE(right > 5.0 || left < -5.0) << "right " << right << " left " << left;
    // Still the same creature's turn, so the distances were not cut short by a change of turn.
    EXPECT_EQ(tm->active_zorp.get(), z);
}

// With no frame to run, a screenshot asked for is still taken, of the first screen as it opened;
// one that cannot be written fails the run instead of passing for done.
TEST_F(FirstScreen, ScreenshotWithoutFramesIsWrittenOrTheRunFails) {
    AppOptions opt;
    opt.headless = true;
    opt.quit_after_frames = 0;
    opt.user_data_dir = _dir.string();
    opt.screenshot_path = (_dir / "shot.png").string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_game(opt), 0);
    // The parent folder does not exist, which makes the write fail; the last check makes sure the
    // run did not create it.
    opt.screenshot_path = (_dir / "missing" / "shot.png").string();
    EXPECT_EQ(run_game(opt), 1);
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the screenshot"), std::string::npos) << err;
    std::ifstream png(_dir / "shot.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with byte 0x89 and then the letters PNG, hence the offset of one. The
    // buffer starts zeroed, so a missing or short file fails the comparison.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(_dir / "missing"));
}

}  // namespace
}  // namespace zorps
