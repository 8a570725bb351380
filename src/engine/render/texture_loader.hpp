#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/io/image.hpp"

namespace zorps {

class Texture;

std::shared_ptr<Texture> texture_from_image(const Image& image);
// A picture of the game resources as RGBA8; nothing when missing or undecodable (no log: every
// picture the game loads is optional).
std::optional<Image> load_resource_image(std::string_view resource_path);
// A picture of the game resources as a texture of the size its header gives, decoded (and then
// passed through `adjust`, when given) only when it is first drawn. Nothing when the file is
// missing or is no PNG; a file that later fails to decode logs once and draws transparent.
std::shared_ptr<Texture> load_resource_texture(std::string_view resource_path,
                                               std::function<void(Image&)> adjust = {});
// Width and height from a PNG file's header, without decoding it.
std::optional<std::pair<int, int>> png_size(const std::filesystem::path& path);

}  // namespace zorps
