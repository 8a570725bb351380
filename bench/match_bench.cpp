#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "sim/match/match_controller.hpp"
#include "visual/water_plane.hpp"

namespace {

using namespace zorps;

// A user folder of its own, so the benches neither read nor write the player's files.
void use_bench_folders() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "zorps_match_bench";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    set_user_data_dir(dir);
    const std::filesystem::path bin = std::filesystem::path(ZORPS_BUILD_DIR) / "bin";
    if (std::filesystem::exists(bin / "assets")) set_resource_roots({bin});
}

bool first_turn_started(SceneTree& tree) {
    const auto* match = dynamic_cast<const MatchController*>(tree.current_scene());
    return match != nullptr && match->startup_finished();
}

// Runs the headless main loop for `frames` frames, as `zorps --headless` runs it.
void headless_frames(SceneTree& tree, int frames) {
    LoopOptions loop;
    loop.headless = true;
    loop.quit_after_frames = frames;
    run_main_loop(tree, loop);
}

// The quick game against the computer, set up as the menu's Quick Game sets it up and stepped
// by the headless main loop up to its first turn. `all_human` gives the computer's side to a
// player, so that nobody moves until told. The same map and spawns every time.
std::unique_ptr<SceneTree> start_match(bool all_human = false, int* frames_to_first_turn = nullptr) {
    use_bench_folders();
    ScopedFixedEntropy same_match{20261231};
    auto tree = std::make_unique<SceneTree>();
    register_screens();
    AppOptions options;
    options.headless = true;
    create_services(*tree, options);
    open_first_screen(*tree);
    headless_frames(*tree, 1);
    Game* game = services::game(*tree);
    Teams* teams = services::teams(*tree);
    teams->ensure_min_teams(2);
    if (all_human)
        for (TeamRecord& team : teams->teams) team.is_ai = false;
    game->local_match_team_count = 2;
    game->active_team_ids = {0, 1};
    game->ensure_active_team_slots(2);
    game->spawn_mode = "sides";
    game->arena_filter = "any";
    game->start_local_match({}, {}, 2);
    int frames = 0;
    while (!first_turn_started(*tree) && frames < 3000) {
        headless_frames(*tree, 1);
        ++frames;
    }
    if (frames_to_first_turn) *frames_to_first_turn = frames;
    if (!first_turn_started(*tree)) std::fprintf(stderr, "the match did not reach its first turn\n");
    return tree;
}

// Start-up to the first turn: services, settings, sounds and pictures, the map, the teams.
void BM_HeadlessStartToFirstTurn(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        auto tree = start_match(false, &frames);
        benchmark::DoNotOptimize(tree.get());
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_HeadlessStartToFirstTurn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A quiet match (players on both sides, nobody firing) stepped by the headless main loop.
void BM_HeadlessMatchFrames(benchmark::State& state) {
    auto tree = start_match(true);
    constexpr int FRAMES = 200;
    for (auto _ : state) headless_frames(*tree, FRAMES);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES, benchmark::Counter::kIsRate);
}
// A fixed run: the match moves on (turns pass, the timer runs) and every run should see the same.
BENCHMARK(BM_HeadlessMatchFrames)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3);

WaterPlane* find_water(Node& node) {
    if (auto* w = dynamic_cast<WaterPlane*>(&node)) return w;
    for (const auto& c : node.children()) {
        if (WaterPlane* w = find_water(*c)) return w;
    }
    return nullptr;
}

// One match frame at 1280 x 720 through SDL's software renderer: a tick, then drawing. With
// the argument 0 the water plane is hidden, so the difference is the water's share.
void BM_QuickGameFrameSoftware(benchmark::State& state) {
    auto tree = start_match(true);
    if (state.range(0) == 0) {
        if (WaterPlane* w = find_water(tree->root())) w->hide();
    }
    auto backend = SdlRenderBackend::create_offscreen(1280, 720);
    Renderer renderer(*backend);
    renderer.render_frame(*tree);
    for (auto _ : state) {
        tree->iteration(SceneTree::PHYSICS_DT);
        renderer.render_frame(*tree);
    }
    state.counters["items"] = renderer.stats().items;
}
BENCHMARK(BM_QuickGameFrameSoftware)->ArgName("water")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
