/*
 * Checks how the API base address is chosen from the environment, the Settings node and a built-in
 * default, and what service lookups return when nothing suitable is in the scene tree. The address
 * test uses a fixture that swaps process-wide state, the user-data folder and one environment
 * variable, so both must be put back for later tests to start from the same conditions.
 */
#include "services/services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/input_bootstrap.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "service_temp_dir.hpp"

namespace zorps {
namespace {

// Points the user-data folder and the web address at the test's own, and back afterwards.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _old_dir = user_data_dir();
        set_user_data_dir(dir.path());
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once unsetenv changes the environment.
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
    testing::ServiceTempDir dir;

private:
    std::filesystem::path _old_dir;
    std::optional<std::string> _old_env;
};

TEST_F(ServicesTest, ApiBaseFromEnvironmentSettingsOrDefault) {
    SceneTree tree;
    EXPECT_EQ(services::api_base(tree), services::DEFAULT_API_BASE);  // no Settings service
    auto* settings = tree.root().add_child(std::make_unique<Settings>());
    EXPECT_EQ(services::api_base(tree), services::DEFAULT_API_BASE);
    // The setting outranks the default, and its trailing slash is dropped from the result.
    settings->api_base = "https://zorps.example/api/";
    EXPECT_EQ(services::api_base(tree), "https://zorps.example/api");
    setenv("ZORPS_API_BASE", "http://127.0.0.1:9999/zorps/api", 1);
    EXPECT_EQ(services::api_base(tree), "http://127.0.0.1:9999/zorps/api");
    unsetenv("ZORPS_API_BASE");
    // With the variable unset again, an ftp address in the setting is refused and the default is
    // returned.
    settings->api_base = "ftp://zorps.example/";
    EXPECT_EQ(services::api_base(tree), services::DEFAULT_API_BASE);
}

TEST(ServiceAccessors, AbsentServicesAreNull) {
    SceneTree tree;
    EXPECT_EQ(services::game(tree), nullptr);
    EXPECT_EQ(services::audio_bus(tree), nullptr);
    Node detached;
    EXPECT_EQ(services::game(detached), nullptr);
    // A node of another type under the name is not taken for the service.
    tree.root().add_child(std::make_unique<Node>("Game"));
    EXPECT_EQ(services::game(tree), nullptr);
}

}  // namespace
}  // namespace zorps
