#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zorps {
class SceneTree;
class Settings;
class Game;
class Weapons;
class Schemes;
class Teams;
}  // namespace zorps

namespace zorps::fuzz {

// A folder of this process's own (in memory where possible, removed at exit), made the
// user-data folder, with the game's log lines silenced so they do not slow the fuzzer.
const std::filesystem::path& scratch_dir();

// Writes the bytes to `path`, replacing what was there.
void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void write_bytes(const std::filesystem::path& path, std::string_view text);

// Splits an input at the first `mark` into what comes before and after it (all of it before,
// nothing after, when the mark is missing): one input can then carry two files.
struct Halves {
    std::string_view first, second;
};
Halves split_at(const std::uint8_t* data, std::size_t size, std::string_view mark);


// The process-wide services the screens read, made as a fresh start of the game makes them, with
// their files in scratch_dir(). Each input gets a fresh set, so nothing one input loads is seen
// by the next.
struct GameServices {
    SceneTree* tree = nullptr;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Weapons* weapons = nullptr;
    Schemes* schemes = nullptr;
    Teams* teams = nullptr;
};
// Adds them to `tree`'s root.
GameServices add_game_services(SceneTree& tree);

}  // namespace zorps::fuzz
