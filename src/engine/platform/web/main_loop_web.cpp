#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/web/event_source_web.hpp"
#include "engine/platform/web/window_web.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/software_render_backend.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

// Puts the frame's pixels on the page's canvas, and keeps the frame times where the page (and
// its tests) can read them: Module.zorpsFrameTimes (milliseconds from the frame's start to its
// pixels on the canvas, the last 600)
// and Module.zorpsFirstFrameAt (performance.now of the first frame shown).
EM_JS(void, zorps_present, (const std::uint8_t* pixels, int width, int height, double started_ms), {
    var canvas = document.getElementById("canvas");
    if (!canvas) return;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    if (!Module.zorpsContext) Module.zorpsContext = canvas.getContext("2d", {alpha: false});
    var view = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.zorpsContext.putImageData(new ImageData(view, width, height), 0, 0);
    var times = Module.zorpsFrameTimes || (Module.zorpsFrameTimes = []);
    times.push(performance.now() - started_ms);
    if (times.length > 600) times.shift();
    if (Module.zorpsFirstFrameAt === undefined) Module.zorpsFirstFrameAt = performance.now();
});

struct BrowserLoop {
    SceneTree* tree = nullptr;
    LoopOptions options;
    BrowserWindow window;
    std::unique_ptr<SoftwareRenderBackend> backend;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<BrowserEventSource> events;
    double last_ms = 0.0;
    int frames = 0;
};

void browser_frame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    SceneTree& tree = *loop->tree;
    const double start = emscripten_get_now();
    loop->events->pump(tree);
    // A hidden tab or a debugger pause must not become one enormous step.
    const double dt = std::clamp((start - loop->last_ms) / 1000.0, 0.0, 0.25);
    loop->last_ms = start;
    tree.iteration(dt);
    loop->renderer->render_frame(tree);
    zorps_present(loop->backend->pixels(), loop->backend->width(), loop->backend->height(), start);
    ++loop->frames;
    const bool limit = loop->options.quit_after_frames > 0 && loop->frames >= loop->options.quit_after_frames;
    if (tree.quit_requested() || limit) {
        tree.set_window(nullptr);
        emscripten_cancel_main_loop();
    }
}

}  // namespace

void step_headless_frame(SceneTree& tree) { tree.iteration(SceneTree::PHYSICS_DT); }

bool save_screenshot(SceneTree& tree, const std::string& path) {
    const Vec2 size = Viewport::of(tree).size();
    SoftwareRenderBackend backend(static_cast<int>(size.x), static_cast<int>(size.y));
    Renderer renderer(backend);
    tree.walk([](Node& n) { n.queue_redraw(); });
    renderer.render_frame(tree);
    tree.walk([](Node& n) { n.queue_redraw(); });
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    backend.read_pixels(px, w, h);
    const std::optional<Image> frame = Image::from_rgba8(w, h, std::move(px));
    return frame && frame->save_png(path);
}

// In the page the loop runs on the browser's animation frames, so this returns at once with 0;
// the tree must outlive the page (the browser build keeps it for good).
int run_main_loop(SceneTree& tree, const LoopOptions& options) {
    auto* loop = new BrowserLoop;  // lives as long as the page
    loop->tree = &tree;
    loop->options = options;
    const Vec2 size = Viewport::of(tree).size();
    loop->backend = std::make_unique<SoftwareRenderBackend>(static_cast<int>(size.x), static_cast<int>(size.y));
    loop->renderer = std::make_unique<Renderer>(*loop->backend);
    loop->events = std::make_unique<BrowserEventSource>(loop->window, size);
    loop->last_ms = emscripten_get_now();
    tree.set_window(&loop->window);
    emscripten_set_main_loop_arg(browser_frame, loop, 0, 0);
    return 0;
}

}  // namespace zorps
