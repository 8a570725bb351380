/*
 * Runs the scene tree turn by turn until the tree asks to quit, a frame limit is reached or, if
 * enabled, a stop signal arrives. Headless runs only step the tree by a fixed time. Windowed runs
 * pump SDL events, follow the window's size, advance the tree by measured time, draw, and sleep
 * for as long as the frame limiter asks. Either kind can end by drawing the tree once more
 * offscreen for a screenshot. The window's objects live in an inner scope, so they are gone before
 * the SDL subsystems shut down.
 */
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/frame_limiter.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/stop_signals.hpp"
#include "engine/platform/sdl/event_source_sdl.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/platform/sdl/window_sdl.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

// Zero or a negative limit means no limit. `frames` counts finished turns, so a limit of 3 gives
// exactly three.
bool limit_reached(const LoopOptions& o, int frames) { return o.quit_after_frames > 0 && frames >= o.quit_after_frames; }

// The tree's viewport is the window's own size, so that screens lay out for the window they are
// shown in rather than for a fixed canvas shown letterboxed. A minimised window (no size) keeps
// the last one.
void follow_window_size(SceneTree& tree, const SdlWindow& window, SdlRenderBackend& backend) {
    const Vec2 size = window.size();
    if (size.x < 1.0 || size.y < 1.0 || size == Viewport::of(tree).size()) return;
    // The backend goes first: if it cannot make the new canvas, the viewport keeps its old size
    // and the two still agree.
    if (backend.resize_canvas(size)) Viewport::of(tree).set_size(size);
}

// The refresh rate of the display the window is on; 0 when the system does not say.
double display_refresh_hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return mode.refresh_rate;
}

// With ZORPS_FRAME_STATS set, a log line every few seconds says how steady the loop runs: loop
// turns a second, frames actually drawn, the share of the canvas they redrew, and the longest turn.
class FrameStats {
public:
    static constexpr double EVERY_S = 5.0;

    FrameStats() : _on(std::getenv("ZORPS_FRAME_STATS") != nullptr) {}

    // The first call only sets the starting time, since a turn's length needs two readings. Later
    // calls add up until EVERY_S has passed, then log and reset. 300 turns in 5 s, 30 of them
    // drawn with shares summing to 15, read as 60.0 a second, 6.0 drawn, 50% of the canvas each.
    void frame(double now, bool drawn, double share) {
        if (!_on) return;
        if (_start < 0.0) {
            _start = _last = now;
            return;
        }
        ++_turns;
        if (drawn) ++_drawn, _share += share;
        _slowest = std::max(_slowest, now - _last);
        _last = now;
        if (now - _start < EVERY_S) return;
        const double span = now - _start;
        char line[160];
        std::snprintf(line, sizeof line, "frames: %.1f a second, %.1f drawn (%.0f%% of the canvas each), slowest %.1f ms",
                      _turns / span, _drawn / span, _drawn ? 100.0 * _share / _drawn : 0.0, _slowest * 1000.0);
        engine_log(LogLevel::Info, "render", line);
        _start = now;
        _turns = _drawn = 0;
        _slowest = _share = 0.0;
    }

private:
    bool _on;
    // A negative `_start` marks that no turn has been seen yet.
    double _start = -1.0, _last = 0.0, _slowest = 0.0, _share = 0.0;
    int _turns = 0, _drawn = 0;
};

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
    // The window's renderer may draw this tree again, so the nodes are asked to record their
    // commands anew.
    tree.walk([](Node& n) { n.queue_redraw(); });
    return ok;
}

// Returns the tree's exit code, or 1 when video, the window, the renderer or a requested
// screenshot fails.
int run_main_loop(SceneTree& tree, const LoopOptions& options) {
    int frames = 0;
    if (options.stop_on_signals) install_stop_signals();
    const auto stopped = [&] { return options.stop_on_signals && stop_signal_received(); };
    if (options.headless) {
        FrameLimiter pace(1.0 / SceneTree::PHYSICS_DT);
        const auto clock_start = std::chrono::steady_clock::now();
        while (!tree.quit_requested() && !limit_reached(options, frames) && !stopped()) {
            step_headless_frame(tree);
            ++frames;
            // Without real time the steps run back to back, as fast as the machine manages.
            if (!options.real_time) continue;
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start).count();
            const double wait = pace.wait_before_next(now);
            if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        // A headless run ended by a signal counts as a success and skips the screenshot.
        if (stopped()) return 0;
        if (!options.screenshot_path.empty() && !save_screenshot(tree, options.screenshot_path)) return 1;
        return tree.exit_code();
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine_log(LogLevel::Error, "window", "video start failed: " + std::string(SDL_GetError()));
        return 1;
    }
    // Stays 1 unless the loop below is reached and left, so a window or backend that fails to open
    // needs no branch of its own.
    int code = 1;
    {
        SdlWindow window;
        if (window.open(options.title, options.width, options.height, options.fullscreen)) {
            // The system may grant another size than the one asked for; the canvas below is
            // created from what was really opened.
            if (const Vec2 opened = window.size(); opened.x >= 1.0 && opened.y >= 1.0) Viewport::of(tree).set_size(opened);
            auto backend = SdlRenderBackend::create_for_window(window.handle(), Viewport::of(tree).size(), options.vsync);
            if (backend) {
                // The tree borrows a pointer to this local window, so it is cleared again before
                // the scope ends.
                tree.set_window(&window);
                SdlEventSource events;
                Renderer renderer(*backend);
                renderer.set_skip_unchanged(true);
                FrameStats stats;
                Uint64 last = SDL_GetPerformanceCounter();
                const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
                FrameLimiter limiter(display_refresh_hz(window.handle()));
                while (!tree.quit_requested() && !limit_reached(options, frames) && !stopped()) {
                    events.pump(tree);
                    // Handled before the tree advances, so this very frame is laid out and drawn
                    // at the new size.
                    if (events.take_window_changed()) {
                        follow_window_size(tree, window, *backend);
                        renderer.invalidate();
                    }
                    const Uint64 now = SDL_GetPerformanceCounter();
                    // A stall (window drag, debugger) must not become one enormous step.
                    const double dt = std::clamp(static_cast<double>(now - last) / freq, 0.0, 0.25);
                    last = now;
                    tree.iteration(dt);
                    const bool drawn = renderer.render_frame(tree);
                    const Vec2 canvas = Viewport::of(tree).size();
                    double share = 0.0;
                    for (const Rect2i& part : renderer.stats().regions)
                        share += part.w * double(part.h) / (canvas.x * canvas.y);
                    stats.frame(static_cast<double>(now) / freq, drawn, share);
                    ++frames;
                    // The clock is read afresh, so the time spent on stepping and drawing counts
                    // towards the frame.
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
