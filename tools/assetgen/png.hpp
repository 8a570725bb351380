#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

// PNG bytes of an RGBA8 picture; empty on failure.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);

bool save_png(const std::filesystem::path& path, const Canvas& canvas);
bool save_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace zorps::assetgen
