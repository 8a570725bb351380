#pragma once

#include <cstdint>
#include <string_view>

namespace zorps {

class Image;
class MatchController;

// Small pieces the match start-up shares between its files.
namespace match_util {

// FNV-1a over the bytes.
std::uint32_t hash32(std::string_view text);

// Fits a map image to the world size with nearest-neighbour sampling and answers where its
// water line falls on the fitted image: the line is scaled with the image's height, so the
// water keeps its place against the land.
double fit_image_to_world(Image& image, double water_line_y, int width, int height);

// Whether the match runs where no one sees it: the server of an online session with no
// window, which plays the match for its clients and shows nothing, so what only shows the match
// (the interface, the creatures' looks, the backdrop) is left out there.
bool shown_nowhere(const MatchController& match);

}  // namespace match_util

}  // namespace zorps
