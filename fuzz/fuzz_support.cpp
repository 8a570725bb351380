#include "fuzz/fuzz_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

namespace zorps::fuzz {

namespace {

std::filesystem::path* g_dir = nullptr;

void remove_scratch() {
    std::error_code ec;
    if (g_dir) std::filesystem::remove_all(*g_dir, ec);
}

}  // namespace

const std::filesystem::path& scratch_dir() {
    if (!g_dir) {
        // Memory-backed where the system has it: the game syncs every file it writes.
        std::error_code shm;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", shm) ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path();
        g_dir = new std::filesystem::path(base / ("zorps_fuzz_" + std::to_string(::getpid())));
        std::error_code ec;
        std::filesystem::remove_all(*g_dir, ec);
        std::filesystem::create_directories(*g_dir, ec);
        set_user_data_dir(*g_dir);
        set_log_sink([](LogLevel, std::string_view, std::string_view) {});
        std::atexit(remove_scratch);
    }
    return *g_dir;
}

void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void write_bytes(const std::filesystem::path& path, std::string_view text) {
    write_bytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

Halves split_at(const std::uint8_t* data, std::size_t size, std::string_view mark) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t at = all.find(mark);
    if (at == std::string_view::npos) return {all, {}};
    return {all.substr(0, at), all.substr(at + mark.size())};
}

}  // namespace zorps::fuzz
