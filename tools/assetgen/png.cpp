/*
 * Encodes RGBA8 pixels as PNG and passes the bytes to write_file_atomic; the Canvas overload first
 * converts its float buffer to bytes.
 */
#include "tools/assetgen/png.hpp"

#include <cstdio>
#include <utility>

#include "engine/io/image.hpp"
#include "tools/assetgen/common.hpp"

namespace zorps::assetgen {

bool save_png(const std::filesystem::path& path, int width, int height, std::vector<std::uint8_t> rgba) {
    const std::optional<Image> img = Image::from_rgba8(width, height, std::move(rgba));
    const std::vector<std::uint8_t> png = img ? img->encode_png() : std::vector<std::uint8_t>{};
    // Empty bytes stand for both failures, a rejected image and a failed encode.
    if (png.empty()) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", path.c_str());
        return false;
    }
    return write_file_atomic(path, png);
}

bool save_png(const std::filesystem::path& path, const Canvas& canvas) {
    return save_png(path, canvas.width(), canvas.height(), canvas.to_rgba8());
}

}  // namespace zorps::assetgen
