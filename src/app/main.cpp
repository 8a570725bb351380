#include <cstdio>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "engine/scene/scene_tree.hpp"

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
    zorps::SceneTree tree;
    int frames = 0;
    while (!tree.quit_requested() && (opt.quit_after_frames < 0 || frames < opt.quit_after_frames)) {
        tree.iteration(zorps::SceneTree::PHYSICS_DT);
        ++frames;
        if (opt.quit_after_frames < 0 && opt.headless) break;
    }
    return tree.exit_code();
}
