#pragma once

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
std::shared_ptr<Texture> load_resource_texture(std::string_view resource_path);

}  // namespace zorps
