#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/audio_device_sdl.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/services.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const zorps::AppOptionsResult parsed = zorps::parse_app_options(args);
    if (parsed.show_help) {
        std::puts(zorps::app_usage());
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n%s\n", parsed.error.c_str(), zorps::app_usage());
        return 2;
    }
    const zorps::AppOptions& opt = *parsed.options;
    // Without --user-data the folder comes from the environment on first use.
    if (!opt.user_data_dir.empty()) zorps::set_user_data_dir(opt.user_data_dir);

    zorps::SceneTree tree;
    // The sound card before the services, so their streams decode for it; headless stays silent.
    if (!opt.headless) tree.extension<zorps::AudioServer>().set_device(std::make_unique<zorps::SdlAudioDevice>());
    zorps::register_screens();
    zorps::create_services(tree, opt);
    if (opt.quit_after_frames == 0) return 0;
    if (!zorps::open_first_screen(tree)) {
        std::fprintf(stderr, "zorps: the game service did not start\n");
        return 1;
    }

    zorps::LoopOptions loop;
    loop.headless = opt.headless;
    loop.quit_after_frames = opt.quit_after_frames < 0 ? 0 : opt.quit_after_frames;
    loop.screenshot_path = opt.screenshot_path;
    return zorps::run_main_loop(tree, loop);
}
