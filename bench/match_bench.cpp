#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/debug_log.hpp"
#include "services/services.hpp"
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
    const auto& lines = services::debug_log(tree)->lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("turn 1:") != std::string::npos; });
}

// Runs the headless main loop for `frames` frames, as `zorps --headless` runs it.
void headless_frames(SceneTree& tree, int frames) {
    LoopOptions loop;
    loop.headless = true;
    loop.quit_after_frames = frames;
    run_main_loop(tree, loop);
}

// The quick game against the computer as the game starts it headless, up to its first turn.
std::unique_ptr<SceneTree> start_match(int* frames_to_first_turn = nullptr) {
    use_bench_folders();
    auto tree = std::make_unique<SceneTree>();
    register_screens();
    AppOptions options;
    options.headless = true;
    create_services(*tree, options);
    open_first_screen(*tree);
    int frames = 0;
    while (!first_turn_started(*tree) && frames < 3000) {
        headless_frames(*tree, 1);
        ++frames;
    }
    if (frames_to_first_turn) *frames_to_first_turn = frames;
    return tree;
}

// Start-up to the first turn: services, settings, sounds and pictures, the map, the teams.
void BM_HeadlessStartToFirstTurn(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        auto tree = start_match(&frames);
        benchmark::DoNotOptimize(tree.get());
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_HeadlessStartToFirstTurn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A quiet match (the human side's turn, nobody firing) stepped by the headless main loop.
void BM_HeadlessMatchFrames(benchmark::State& state) {
    auto tree = start_match();
    constexpr int FRAMES = 200;
    for (auto _ : state) headless_frames(*tree, FRAMES);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMatchFrames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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
    auto tree = start_match();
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
