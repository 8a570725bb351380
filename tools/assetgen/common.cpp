/*
 * Puts a byte buffer on disk in steps: make the folder, fill and close a sibling .tmp file, rename
 * it over the target. A failed step prints to stderr and returns false.
 */
#include "tools/assetgen/common.hpp"

#include <cstdio>
#include <system_error>

namespace zorps::assetgen {

// Build outputs need no fsync: a crash mid-build leaves no stamp, so the next build redoes them.
bool write_file_atomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot make folder %s: %s\n", path.parent_path().c_str(),
                     ec.message().c_str());
        return false;
    }
    const std::filesystem::path tmp = path.string() + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", tmp.c_str());
        return false;
    }
    const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what fwrite only buffered, so a full disk may first show up here. It also
    // runs after a short write, which releases the handle either way.
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        std::fprintf(stderr, "assetgen: short write to %s\n", tmp.c_str());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message has to come before the removal, which overwrites ec.
        std::fprintf(stderr, "assetgen: cannot move %s into place: %s\n", path.c_str(), ec.message().c_str());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace zorps::assetgen
