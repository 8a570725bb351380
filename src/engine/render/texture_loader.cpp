/*
 * Turns PNG files and decoded images into textures along two routes. The eager route decodes at
 * once and hands back an image, which can then be wrapped as a texture. The lazy route reads just
 * the header for the size and gives the texture a filler that opens the file again when its pixels
 * are first asked for. Both resolve the resource path first and report failure with an empty
 * result, not an exception of their own.
 */
#include "engine/render/texture_loader.hpp"

#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

std::shared_ptr<Texture> texture_from_image(const Image& image) {
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(image.width(), image.height(), image.data());
}

std::optional<Image> load_resource_image(std::string_view resource_path) {
    if (resource_path.empty()) return std::nullopt;
    const auto path = resolve_resource(resource_path);
    if (!path) return std::nullopt;
    auto img = Image::load_png(*path);
    if (!img || img->empty()) return std::nullopt;
    return img;
}

std::optional<std::pair<int, int>> png_size(const std::filesystem::path& path) {
    // The signature, then the IHDR chunk: length, type, width and height (big-endian).
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t head[24] = {};
    std::ifstream in(path, std::ios::binary);
    // A file shorter than 24 bytes fails here, so the checks below work on a fully read header.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    // The chunk type sits at offset 12: 8 signature bytes, then 4 bytes of chunk length.
    if (std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    // Bytes are widened to unsigned before shifting, since a top byte of 0x80 or more would
    // otherwise shift into the sign bit of int. Example: 00 00 05 00 gives 5 << 8 = 1280.
    auto be32 = [](const std::uint8_t* p) {
        return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
               (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
    };
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (w == 0 || h == 0 || static_cast<std::uint64_t>(w) * h > Image::DEFAULT_MAX_PIXELS) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

std::shared_ptr<Texture> load_resource_texture(std::string_view resource_path, std::function<void(Image&)> adjust) {
    if (resource_path.empty()) return nullptr;
    const auto path = resolve_resource(resource_path);
    if (!path) return nullptr;
    const auto size = png_size(*path);
    if (!size) return nullptr;
    const int w = size->first, h = size->second;
    // The lambda owns copies of the path, size and adjuster because it runs after this function
    // has returned.
    return std::make_shared<Texture>(w, h, [file = *path, w, h, adjust = std::move(adjust)](std::uint8_t* rgba) {
        auto img = Image::load_png(file);
        // The buffer was sized from the header, so a decoded picture of other dimensions is
        // refused before the copy.
        if (!img || img->width() != w || img->height() != h) {
            engine_log(LogLevel::Warning, "render", "cannot decode the picture " + file.string());
            return false;
        }
        // Runs after the size check, so `adjust` may change pixels but must keep the dimensions:
        // the copy below takes w * h * 4 bytes.
        if (adjust) adjust(*img);
        std::memcpy(rgba, img->data(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
        return true;
    });
}

}  // namespace zorps
