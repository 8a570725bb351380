#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/frame_limiter.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/event_source_sdl.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/platform/sdl/window_sdl.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

bool limit_reached(const LoopOptions& o, int frames) { return o.quit_after_frames > 0 && frames >= o.quit_after_frames; }

// The refresh rate of the display the window is on; 0 when the system does not say.
double display_refresh_hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return mode.refresh_rate;
}

}  // namespace

void step_headless_frame(SceneTree& tree) { tree.iteration(SceneTree::PHYSICS_DT); }

bool save_screenshot(SceneTree& tree, const std::string& path) {
    const Vec2 size = Viewport::of(tree).size();
    auto backend = SdlRenderBackend::create_offscreen(static_cast<int>(size.x), static_cast<int>(size.y));
    if (!backend) return false;
    Renderer renderer(*backend);
    // Every node must record its commands for this renderer's first frame.
    tree.walk([](Node& n) { n.queue_redraw(); });
    renderer.render_frame(tree);
    const bool ok = backend->save_png(path);
    tree.walk([](Node& n) { n.queue_redraw(); });
    return ok;
}

int run_main_loop(SceneTree& tree, const LoopOptions& options) {
    int frames = 0;
    if (options.headless) {
        while (!tree.quit_requested() && !limit_reached(options, frames)) {
            step_headless_frame(tree);
            ++frames;
        }
        if (!options.screenshot_path.empty() && !save_screenshot(tree, options.screenshot_path)) return 1;
        return tree.exit_code();
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine_log(LogLevel::Error, "window", "video start failed: " + std::string(SDL_GetError()));
        return 1;
    }
    int code = 1;
    {
        SdlWindow window;
        if (window.open(options.title, options.width, options.height, options.fullscreen)) {
            auto backend = SdlRenderBackend::create_for_window(window.handle(), Viewport::of(tree).size(), options.vsync);
            if (backend) {
                tree.set_window(&window);
                SdlEventSource events;
                Renderer renderer(*backend);
                Uint64 last = SDL_GetPerformanceCounter();
                const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
                FrameLimiter limiter(display_refresh_hz(window.handle()));
                while (!tree.quit_requested() && !limit_reached(options, frames)) {
                    events.pump(tree);
                    const Uint64 now = SDL_GetPerformanceCounter();
                    // A stall (window drag, debugger) must not become one enormous step.
                    const double dt = std::clamp(static_cast<double>(now - last) / freq, 0.0, 0.25);
                    last = now;
                    tree.iteration(dt);
                    renderer.render_frame(tree);
                    ++frames;
                    const double wait =
                        limiter.wait_before_next(static_cast<double>(SDL_GetPerformanceCounter()) / freq);
                    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                }
                code = tree.exit_code();
                if (!options.screenshot_path.empty() && !save_screenshot(tree, options.screenshot_path)) code = 1;
                tree.set_window(nullptr);
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return code;
}

}  // namespace zorps
