#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorps {

// A relative path that came from outside (a file, a message, a command line) and may be
// joined under a root: not empty, not absolute, no ".." component, no backslash, no NUL.
bool is_safe_relative_path(std::string_view relative);

// --- user-data folder -------------------------------------------------------------------

// Where the user-data folder may come from, strongest first.
struct UserDataSources {
    std::optional<std::string> command_line;   // --user-data DIR
    std::optional<std::string> env_user_dir;   // ZORPS_USER_DIR
    std::optional<std::string> xdg_data_home;  // XDG_DATA_HOME (used only when absolute), + "/zorps"
    std::optional<std::string> home;           // HOME, + "/.local/share/zorps"
};

// The folder the sources name (empty values are skipped); the system temp folder's "zorps"
// when none does. Pure: touches nothing.
std::filesystem::path choose_user_data_dir(const UserDataSources& sources);

// The value of "--user-data DIR" or "--user-data=DIR"; the last one wins.
std::optional<std::string> user_data_arg(int argc, const char* const* argv);

// Picks the user-data folder from the command line and the environment. Called once by main;
// without it the first use reads the environment alone.
void init_user_data(int argc, const char* const* argv);

// Overrides the folder (tests, tools). It is created on its next use.
void set_user_data_dir(const std::filesystem::path& dir);

// The user-data folder, absolute, created (with its parents) on first use.
std::filesystem::path user_data_dir();

// user_data_dir() / relative, or nullopt when relative is not safe (see above).
std::optional<std::filesystem::path> user_data_path(std::string_view relative);

// --- game resources -----------------------------------------------------------------------

// The folders resource paths are looked up under, in order: the executable's folder, the
// folder above it (the build folder when the binary sits in bin/), the install share folder
// (<prefix>/share/zorps), then the source tree.
std::vector<std::filesystem::path> default_resource_roots();
const std::vector<std::filesystem::path>& resource_roots();
// Tests point the lookup at their own folders; an empty list restores the defaults.
void set_resource_roots(std::vector<std::filesystem::path> roots);

// The first root / relative that exists (file or folder), as with
// resolve_resource("assets/maps/prebaked/baked_00_x.png"); nullopt when none does or when
// relative is not safe.
std::optional<std::filesystem::path> resolve_resource(std::string_view relative);
bool resource_exists(std::string_view relative);

// The running executable's folder; empty when it cannot be found.
std::filesystem::path executable_dir();

}  // namespace zorps
