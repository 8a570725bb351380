#pragma once

#include <cstdint>
#include <string_view>

namespace zorps {

class Image;

// Small pieces the match start-up shares between its files.
namespace match_util {

// FNV-1a over the bytes.
std::uint32_t hash32(std::string_view text);

// Fits a map image to the world size with nearest-neighbour sampling and answers where its
// water line falls on the fitted image: the line is scaled with the image's height, so the
// water keeps its place against the land.
double fit_image_to_world(Image& image, double water_line_y, int width, int height);

}  // namespace match_util

}  // namespace zorps
