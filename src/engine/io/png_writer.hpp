#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zorps {

// Encodes 8-bit RGBA rows as a PNG. zlib does the deflate: several times faster than the
// single-file encoder at a similar size, which matters for 3600 x 900 map caches.
// Empty result when zlib fails or the size is not positive.
std::vector<std::uint8_t> encode_png_rgba(std::span<const std::uint8_t> pixels, int width, int height,
                                          std::size_t stride);

}  // namespace zorps
