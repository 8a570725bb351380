/*
 * Offers stateless helpers for match start-up: a text hash, fitting a map image to the world, and
 * a test for a match without a display.
 */
#include "sim/match/match_controller_util.hpp"

#include <cmath>

#include "engine/io/image.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps::match_util {

std::uint32_t hash32(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        // The cast makes bytes from 0x80 up count the same whether char is signed or not.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

double fit_image_to_world(Image& image, double water_line_y, int width, int height) {
    const int src_h = image.height();
    if (image.width() == width && src_h == height) return water_line_y;
    if (src_h <= 0 || !image.resize_nearest(width, height)) return water_line_y;
    // A line at 400 in an image 500 high lands at 800 when the height becomes 1000.
    return water_line_y * static_cast<double>(height) / static_cast<double>(src_h);
}

bool shown_nowhere(const MatchController& match) {
    const SceneTree* tree = match.tree();
    const MatchCompanion* companion = match.companion();
    return tree != nullptr && tree->window() == nullptr && companion != nullptr && companion->links_machines() &&
           companion->decides_match();
}

}  // namespace zorps::match_util
