#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zorps::testing {

// A fresh folder for one test, removed afterwards.
class ServiceTempDir {
public:
    ServiceTempDir() {
        static int counter = 0;
        _path = std::filesystem::temp_directory_path() /
                ("zorps_services_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~ServiceTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ServiceTempDir(const ServiceTempDir&) = delete;
    ServiceTempDir& operator=(const ServiceTempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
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
