// The configuration of an online match as its host sends it to every client (JSON, as the frame
// decoder hands it on): the game takes it as the lobby does and starts the match from it, its
// seed, terms, scheme, theme, layout, weather and teams, on a small world; the start-up runs
// until it has finished (or for at most 0.9 s), then the match is left.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "sim/match/match_controller.hpp"
#include "tests/support/match_services.hpp"

namespace {

using namespace zorps;

struct World {
    ScopedFixedEntropy entropy{20261231};
    SceneTree tree;
    testing::MatchServices services;
};

World* the_world() {
    static World* world = [] {
        const std::filesystem::path res = fuzz::scratch_dir() / "res";
        std::filesystem::create_directories(res);
        set_resource_roots({res});
        auto* w = new World();
        w->services = testing::MatchServices::add_to(w->tree, fuzz::scratch_dir());
        Screens::register_screen(Game::SCENE_MATCH, [] {
            auto mc = std::make_unique<MatchController>();
            mc->terrain_size = {400, 200};
            return mc;
        });
        w->tree.set_current_scene(std::make_unique<Node>("Lobby"));
        return w;
    }();
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World* w = the_world();
    const nlohmann::json config = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    Game* game = w->services.game;
    game->online_match_config = config.is_object() ? config : nlohmann::json::object();
    game->start_online_match();
    w->tree.step(1);  // the match scene comes in after the frame
    fuzz::step_until(w->tree, [&] {
        const auto* mc = dynamic_cast<const MatchController*>(w->tree.current_scene());
        return mc == nullptr || mc->startup_finished();
    });
    w->tree.set_current_scene(std::make_unique<Node>("Lobby"));
    game->clear_online_session();
    return 0;
}
