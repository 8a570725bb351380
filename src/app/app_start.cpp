/*
 * Starts the program from parsed options and returns its exit code. Both kinds of run share the
 * tree, the screen registry and the services; after that the server gets its own scene and loop
 * settings, while the game opens its first screen. A game run of zero frames never enters the main
 * loop.
 */
#include "app/app_start.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/audio_device_sdl.hpp"
#include "engine/scene/scene_tree.hpp"
#include "server/server_main.hpp"
#include "services/game.hpp"
#include "services/services.hpp"

namespace zorps {

namespace {

int run_server(SceneTree& tree, const AppOptions& opt) {
    const auto started = std::chrono::steady_clock::now();
    const char* env_port = std::getenv("ZORPS_PORT");
    // The start time is captured by value because the scene belongs to the tree, which outlives
    // this function. The steady clock keeps the uptime right when the system time is changed.
    tree.change_scene(std::make_unique<ServerMain>(
        opt.server_args, env_port ? std::optional<std::string>(env_port) : std::nullopt, [started] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }));
    LoopOptions loop;
    loop.headless = true;
    loop.real_time = true;
    loop.stop_on_signals = true;
    // The options mark "no limit" with -1, the loop with 0.
    loop.quit_after_frames = opt.quit_after_frames < 0 ? 0 : opt.quit_after_frames;
    return run_main_loop(tree, loop);
}

}  // namespace

int run_game(const AppOptions& opt) {
    // Without --user-data the folder comes from the environment on first use.
    if (!opt.user_data_dir.empty()) set_user_data_dir(opt.user_data_dir);

    SceneTree tree;
    // The sound card before the services, so their streams decode for it; headless stays silent.
    if (!opt.headless) tree.extension<AudioServer>().set_device(std::make_unique<SdlAudioDevice>());
    // Must come before open_first_screen, which creates the boot screen through the registry.
    register_screens();
    create_services(tree, opt);
    if (opt.server) return run_server(tree, opt);
    // Nothing to run and nothing to picture: the run ends once the services have been created.
    if (opt.quit_after_frames == 0 && opt.screenshot_path.empty()) return 0;
    if (!open_first_screen(tree)) {
        std::fprintf(stderr, "zorps: the game service did not start\n");
        return 1;
    }
    // No frame to run: the picture is the tree as start-up left it.
    if (opt.quit_after_frames == 0) {
        if (save_screenshot(tree, opt.screenshot_path)) return 0;
        std::fprintf(stderr, "zorps: cannot write the screenshot %s\n", opt.screenshot_path.c_str());
        return 1;
    }

    LoopOptions loop;
    loop.headless = opt.headless;
    loop.quit_after_frames = opt.quit_after_frames < 0 ? 0 : opt.quit_after_frames;
    loop.screenshot_path = opt.screenshot_path;
    return run_main_loop(tree, loop);
}

}  // namespace zorps
