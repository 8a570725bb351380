#include "sim/match/match_controller_util.hpp"

#include <cmath>

#include "engine/io/image.hpp"

namespace zorps::match_util {

std::uint32_t hash32(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

double fit_image_to_world(Image& image, double water_line_y, int width, int height) {
    const int src_h = image.height();
    if (image.width() == width && src_h == height) return water_line_y;
    if (src_h <= 0 || !image.resize_nearest(width, height)) return water_line_y;
    return water_line_y * static_cast<double>(height) / static_cast<double>(src_h);
}

}  // namespace zorps::match_util
