#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorps {

// What the desktop game takes on its command line.
struct AppOptions {
    bool headless = false;
    int quit_after_frames = -1;  // -1 runs until the window closes
    std::string user_data_dir;   // empty: the default folder (or ZORPS_USER_DIR)
    std::string screenshot_path; // saves the last frame as PNG
    std::vector<std::string> user_args;  // everything after "--", for the game's own use
    bool server = false;                 // the headless dedicated server instead of the game
    std::vector<std::string> server_args;  // every word after --server, read by the server
};

struct AppOptionsResult {
    std::optional<AppOptions> options;
    std::string error;  // one line, set when options is empty
    bool show_help = false;
};

AppOptionsResult parse_app_options(const std::vector<std::string>& args);
const char* app_usage();

}  // namespace zorps
