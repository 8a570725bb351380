// The record of an asynchronous match as the web service sends a visit (match_get.php): a
// loopback server answers with the input, and the match's companion reads it as it prepares the
// match, taking its terms, scheme, theme, seed and teams into the game's state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "modes/async_match.hpp"
#include "services/game.hpp"
#include "services/zorps_api.hpp"
#include "tests/support/match_services.hpp"

namespace {

using namespace zorps;

fuzz::ReplyServer* server = nullptr;
SceneTree* tree = nullptr;
Game* game = nullptr;

void start() {
    if (tree) return;
    fuzz::scratch_dir();
    server = new fuzz::ReplyServer();
    tree = new SceneTree();
    game = testing::MatchServices::add_to(*tree, fuzz::scratch_dir()).game;
    ZorpsAPI::Options options;
    options.auth_file = fuzz::scratch_dir() / ZorpsAPI::AUTH_FILE;
    options.api_base = "http://127.0.0.1:" + std::to_string(server->port()) + "/zorps/api";
    tree->root().add_child(std::make_unique<ZorpsAPI>(options));
    game->async_match_uid = "fuzz-match";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    start();
    server->answer(200, std::string_view(reinterpret_cast<const char*>(data), size));
    auto* am = tree->root().add_child(std::make_unique<AsyncMatch>());
    am->setup(nullptr);
    {
        Task<bool> prepared = am->prepare_config();
        prepared.resume();
        fuzz::step_until(*tree, [&] { return prepared.done(); });
    }
    (void)tree->root().remove_child(am);
    return 0;
}
