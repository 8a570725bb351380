#include "tools/assetgen/png.hpp"

#include <cstdio>

#include <stb_image_write.h>

#include "tools/assetgen/common.hpp"

namespace zorps::assetgen {

namespace {

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return out;
    if (stbi_write_png_to_func(append_bytes, &out, width, height, 4, rgba.data(), width * 4) == 0) out.clear();
    return out;
}

bool save_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::vector<std::uint8_t> bytes = encode_png(width, height, rgba);
    if (bytes.empty()) {
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", path.c_str());
        return false;
    }
    return write_file_atomic(path, bytes);
}

bool save_png(const std::filesystem::path& path, const Canvas& canvas) {
    return save_png(path, canvas.width(), canvas.height(), canvas.to_rgba8());
}

}  // namespace zorps::assetgen
