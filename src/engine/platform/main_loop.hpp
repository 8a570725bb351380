#pragma once

#include <string>

namespace zorps {

class SceneTree;

struct LoopOptions {
    bool headless = false;         // no window, fixed 60 Hz frames
    int quit_after_frames = 0;     // stop after this many frames; 0 runs until the tree quits
    std::string screenshot_path;   // when set, the last frame is saved here as PNG
    std::string title = "Zorps";
    int width = 1280;              // window size at opening; the viewport follows the window's
    int height = 720;              // size from then on
    bool fullscreen = false;
    bool vsync = true;
    bool real_time = false;        // headless frames paced to the wall clock at 60 Hz
    bool stop_on_signals = false;  // SIGTERM and SIGINT end the loop with exit code 0
};

// Opens the window (unless headless), then each frame pumps events into the tree, steps it,
// renders and presents, until the tree quits or the frame limit is reached. A windowed loop is
// paced to the display's refresh rate when presenting does not wait for it. A headless loop
// only steps: nothing is drawn but the screenshot's one frame. Returns the tree's exit code, or
// 1 when the window or the screenshot could not be made.
int run_main_loop(SceneTree& tree, const LoopOptions& options);

// One frame of a headless run: one physics tick of game time, nothing drawn.
void step_headless_frame(SceneTree& tree);

// Renders the tree once offscreen at the viewport's size and saves it as PNG.
bool save_screenshot(SceneTree& tree, const std::string& path);

}  // namespace zorps
