#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zorps::testing {

// A fresh folder for one test, removed afterwards. The process id keeps test processes that
// CTest runs side by side out of each other's files.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "zorps_test") {
        static int counter = 0;
        _path = std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

}  // namespace zorps::testing
