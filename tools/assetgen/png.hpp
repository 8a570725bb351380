#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/assetgen/raster.hpp"

namespace zorps::assetgen {

// Writes an RGBA8 picture as PNG, making its folder first.
bool save_png(const std::filesystem::path& path, int width, int height, std::vector<std::uint8_t> rgba);
bool save_png(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace zorps::assetgen
