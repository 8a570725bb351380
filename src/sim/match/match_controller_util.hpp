#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorps {

class Game;
class Image;
class Node;

// Small pieces the match start-up shares between its files.
namespace match_util {

// The real-time configuration when the match is online and has one; null otherwise.
const nlohmann::json* online_config(const Game* game);
// The "config" map of the loaded asynchronous match in mode ASYNC; null otherwise. A loaded
// match without a "config" map gives an empty map (its keys then take their defaults).
const nlohmann::json* async_config(const Game* game);

// A seed from a message: whole numbers by their two's-complement bits, a real by its whole part;
// nothing when the key is missing or is not a number.
std::optional<std::uint64_t> seed_of(const nlohmann::json& config, const char* key = "seed");
// A text value, or the fallback when the key is missing or not text.
std::string text_of(const nlohmann::json& object, const char* key, std::string_view fallback);

// FNV-1a over the bytes.
std::uint32_t hash32(std::string_view text);

// Fits a map image to the world size with nearest-neighbour sampling and answers where its
// water line falls on the fitted image: the line is scaled with the image's height, so the
// water keeps its place against the land.
double fit_image_to_world(Image& image, double water_line_y, int width, int height);

// Leaves the online game, if any: closes the connection and clears Game's online session.
void leave_online_game(Node& from, Game& game);

}  // namespace match_util

}  // namespace zorps
