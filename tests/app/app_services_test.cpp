#include "app/app_services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "engine/input/input_map.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/input_bootstrap.hpp"
#include "services/schemes.hpp"
#include "services/services.hpp"
#include "services/zorps_api.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/maps/map_themes.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the user-data folder and the web address at the test's own, and back afterwards.
class AppServices : public ::testing::Test {
protected:
    void SetUp() override {
        _old_dir = user_data_dir();
        set_user_data_dir(dir.path());
        if (const char* env = std::getenv("ZORPS_API_BASE")) _old_env = env;
        unsetenv("ZORPS_API_BASE");
    }
    void TearDown() override {
        set_user_data_dir(_old_dir);
        if (_old_env) {
            setenv("ZORPS_API_BASE", _old_env->c_str(), 1);
        } else {
            unsetenv("ZORPS_API_BASE");
        }
    }
    testing::TempDir dir{"zorps_app_services"};

private:
    std::filesystem::path _old_dir;
    std::optional<std::string> _old_env;
};

TEST_F(AppServices, CreatesEveryServiceInStartUpOrder) {
    write_text(dir / "settings.cfg", "[match]\nspawn_mode = \"cliffs\"\n[net]\napi_base = \"http://127.0.0.1:1/x\"\n");
    SceneTree tree;
    ::testing::internal::CaptureStdout();
    create_services(tree, AppOptions{});
    const std::string out = ::testing::internal::GetCapturedStdout();

    std::vector<std::string> names;
    for (const auto& c : tree.root().children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"DebugLog", "Settings", "Game", "Weapons", "Schemes", "Teams",
                                               "AudioBus", "InputBootstrap", "Cutscenes", "Net", "ZorpsAPI", "MapPool"}));
    EXPECT_NE(services::game(tree), nullptr);
    EXPECT_NE(services::settings(tree), nullptr);
    EXPECT_NE(services::weapons(tree), nullptr);
    EXPECT_NE(services::schemes(tree), nullptr);
    EXPECT_NE(services::teams(tree), nullptr);
    EXPECT_NE(services::audio_bus(tree), nullptr);
    EXPECT_NE(services::debug_log(tree), nullptr);
    EXPECT_NE(services::input_bootstrap(tree), nullptr);
    EXPECT_NE(services::cutscenes(tree), nullptr);
    ASSERT_NE(services::net(tree), nullptr);
    EXPECT_EQ(services::game(*services::teams(tree)), services::game(tree));
    // Net reads the same web address, and its match configurations draw from the catalogues.
    EXPECT_EQ(services::net(tree)->api_base, "http://127.0.0.1:1/x");
    EXPECT_EQ(services::net(tree)->map_theme_ids, MapThemes::theme_ids());
    EXPECT_TRUE(services::net(tree)->layout_for_seed && services::net(tree)->pick_weather);

    // Settings came first: Game took the saved spawn mode.
    EXPECT_EQ(services::game(tree)->spawn_mode, "cliffs");
    // Game knows the theme catalogue, so a quick game picks among real themes.
    EXPECT_EQ(services::game(tree)->map_theme_ids, MapThemes::theme_ids());
    // The start line and the boot line, both on standard output.
    EXPECT_NE(out.find("Zorps " + std::string(Game::VERSION) + "\n"), std::string::npos);
    EXPECT_NE(out.find("I/boot Zorps " + std::string(Game::VERSION) + " session="), std::string::npos);
    EXPECT_EQ(services::debug_log(tree)->upload_url(), "http://127.0.0.1:1/x/client_log.php");
    // The web service client reads the same address.
    ASSERT_NE(services::zorps_api(tree), nullptr);
    EXPECT_EQ(services::zorps_api(tree)->api_base, "http://127.0.0.1:1/x");
    // Keyboard and gamepad bindings both in place.
    InputMap& map = tree.extension<InputMap>();
    EXPECT_EQ(map.action_bindings("fire").front(), InputBinding::key(' '));
    EXPECT_EQ(map.action_bindings("fire").back(), InputBinding::joy_button(10));
}

// settings.cfg is read once at start-up, by Settings; the log takes its web address from there,
// so a file the parser refuses is moved aside before anything else has touched it.
TEST_F(AppServices, DeeplyNestedSettingsFileIsKeptAsBadAtStartUp) {
    const std::string nested = "[net]\napi_base = \"http://127.0.0.1:1/x\"\n[audio]\nmaster = " +
                               std::string(10000, '[') + "\n";
    write_text(dir / "settings.cfg", nested);
    SceneTree tree;
    ::testing::internal::CaptureStdout();
    create_services(tree, AppOptions{});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_text(dir / "settings.cfg.bad"), nested);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg"));
    EXPECT_EQ(services::settings(tree)->master_volume, 1.0);
    EXPECT_EQ(services::debug_log(tree)->upload_url(), std::string(services::DEFAULT_API_BASE) + "/client_log.php");
    EXPECT_NE(out.find("settings.cfg cannot be parsed"), std::string::npos);
}

}  // namespace
}  // namespace zorps
