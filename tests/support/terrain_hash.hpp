#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/terrain/pixel_terrain.hpp"

namespace zorps::testing {

// FNV-1a over a terrain's pixels: two terrains hash the same when every byte agrees.
inline std::uint64_t terrain_hash(const PixelTerrain& t) {
    std::uint64_t h = 1469598103934665603ull;
    const auto& img = t.image();
    if (!img) return 0;
    const std::size_t n = static_cast<std::size_t>(img->width()) * static_cast<std::size_t>(img->height()) * 4;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ img->data()[i]) * 1099511628211ull;
    return h;
}

}  // namespace zorps::testing
