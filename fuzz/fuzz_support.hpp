#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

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



}  // namespace zorps::fuzz
