#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/io/paths.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "tests/support/match_scene.hpp"

namespace {

using namespace zorps;

// The resources made by this build, when present, so the frame carries the real pictures.
std::filesystem::path build_resources() {
    const std::filesystem::path bin = std::filesystem::path(ZORPS_BUILD_DIR) / "bin";
    return std::filesystem::exists(bin / "assets") ? bin : std::filesystem::path{};
}

// A quick game on the classic theme, its start-up done.
std::unique_ptr<testing::MatchScene> match_scene() {
    auto scene = std::make_unique<testing::MatchScene>(build_resources());
    scene->start("classic");
    scene->tree.step(2);
    return scene;
}

// One frame of a match at 1280 x 720: stepping the tree and drawing it through SDL's
// software renderer.
void BM_MatchFrameSoftware(benchmark::State& state) {
    auto scene = match_scene();
    SceneTree* tree = &scene->tree;
    auto backend = SdlRenderBackend::create_offscreen(1280, 720);
    Renderer renderer(*backend);
    renderer.render_frame(*tree);
    for (auto _ : state) {
        tree->step(1);
        renderer.render_frame(*tree);
    }
    state.counters["items"] = renderer.stats().items;
}
BENCHMARK(BM_MatchFrameSoftware)->Unit(benchmark::kMillisecond);

// The same frame without rasterising: the cost of walking, recording and tessellating.
void BM_MatchFrameTessellateOnly(benchmark::State& state) {
    auto scene = match_scene();
    SceneTree* tree = &scene->tree;
    NullRenderBackend backend;
    Renderer renderer(backend);
    renderer.render_frame(*tree);
    for (auto _ : state) {
        tree->step(1);
        renderer.render_frame(*tree);
    }
    state.counters["triangles"] = static_cast<double>(backend.triangle_count());
}
BENCHMARK(BM_MatchFrameTessellateOnly)->Unit(benchmark::kMillisecond);

// One carve of radius 40 on the match terrain, then the frame's display refresh and upload:
// only the carve's dirty rectangle is copied and uploaded.
void BM_TerrainRefreshAfterCarve(benchmark::State& state) {
    auto scene = match_scene();
    SceneTree* tree = &scene->tree;
    PixelTerrain* terrain = static_cast<MatchController*>(tree->current_scene())->terrain();
    auto backend = SdlRenderBackend::create_offscreen(1280, 720);
    Renderer renderer(*backend);
    renderer.render_frame(*tree);
    Sprite2D* display = TerrainDisplay::display_of(*terrain);
    const Texture* tex = display->texture().get();
    std::uint64_t pixels_before = tex->pixels_updated();
    std::uint64_t uploads_before = backend->uploaded_pixels();
    double x = 200.0;
    std::int64_t carves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        terrain->carve_circle({x, 300.0}, 40.0);
        x = x > 3400.0 ? 200.0 : x + 97.0;
        state.ResumeTiming();
        terrain->process(0.0);  // the once-a-frame display flush
        tex->take_pending_uploads();
        ++carves;
    }
    state.counters["px_copied_per_carve"] =
        static_cast<double>(tex->pixels_updated() - pixels_before) / static_cast<double>(std::max<std::int64_t>(carves, 1));
    state.counters["full_image_px"] = static_cast<double>(terrain->width()) * terrain->height();
    (void)uploads_before;
}
BENCHMARK(BM_TerrainRefreshAfterCarve)->Unit(benchmark::kMicrosecond);

// The upload half: a dirty rectangle of one carve pushed into the SDL texture.
void BM_TerrainUploadDirtyRect(benchmark::State& state) {
    std::vector<std::uint8_t> img(3600u * 900u * 4u, 200);
    auto tex = std::make_shared<Texture>(3600, 900, img.data());
    auto backend = SdlRenderBackend::create_offscreen(64, 64);
    auto frame = [&] {
        backend->begin_frame({0, 0, 0, 1});
        DrawList list(backend.get());
        // Turned, so SDL draws it from its own copy of the texture, as a window's renderer does.
        list.textured_quad(tex.get(), TextureFilter::Nearest, Transform2D::from_parts({32, 0}, 0.5, {1, 1}),
                           Rect2{0, 0, 64, 64}, {}, colors::WHITE, false, false);
        list.flush();
        backend->end_frame();
    };
    frame();
    const std::uint64_t before = backend->uploaded_pixels();
    std::int64_t n = 0;
    for (auto _ : state) {
        tex->update_region(img.data(), Rect2i{1000, 300, 132, 132});
        frame();
        ++n;
    }
    state.counters["px_uploaded_per_frame"] =
        static_cast<double>(backend->uploaded_pixels() - before) / static_cast<double>(std::max<std::int64_t>(n, 1));
}
BENCHMARK(BM_TerrainUploadDirtyRect)->Unit(benchmark::kMicrosecond);

}  // namespace
