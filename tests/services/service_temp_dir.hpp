#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace zorps::testing {

class ServiceTempDir : public TempDir {
public:
    ServiceTempDir() : TempDir("zorps_services") {}
};

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Blocks the atomic writer's temporary file with a non-empty folder, so the next write of
// `target` fails before it can touch the old file.
void block_atomic_write(const std::filesystem::path& target);

}  // namespace zorps::testing
