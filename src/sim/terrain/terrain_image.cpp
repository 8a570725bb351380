/*
 * Finds the surface row of a pixel column, tests for spawn columns and records changed rectangles
 * for the display.
 */
#include "sim/terrain/terrain_image.hpp"

#include <algorithm>

#include "sim/terrain/pixel_terrain_math.hpp"

namespace zorps {

bool TerrainImage::_in_spawn_band_x(int x, int width) {
    return x < terrain_px::trunc_i(0.34 * width) || x > terrain_px::trunc_i(0.66 * width);
}

int TerrainImage::_column_surface_y(int x, int rows) const {
    if (!has_image() || x < 0 || x >= width()) return -1;
    const int n = std::min(rows, height());
    // Starts at the alpha byte of row 0 and steps by the stride, so one addition moves down a row.
    const std::uint8_t* a = _image->data() + static_cast<std::size_t>(x) * 4 + 3;
    const std::size_t stride = _image->stride();
    for (int y = 0; y < n; ++y, a += stride)
        if (*a >= SOLID_ALPHA) return y;
    return -1;
}

void TerrainImage::mark_dirty(const Rect2i& r) {
    if (!has_image()) return;
    _dirty.add(r.intersection(Rect2i{0, 0, width(), height()}));
}

}  // namespace zorps
