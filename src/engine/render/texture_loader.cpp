#include "engine/render/texture_loader.hpp"

#include "engine/io/paths.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

std::shared_ptr<Texture> texture_from_image(const Image& image) {
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(image.width(), image.height(), image.data());
}

std::optional<Image> load_resource_image(std::string_view resource_path) {
    if (resource_path.empty()) return std::nullopt;
    const auto path = resolve_resource(resource_path);
    if (!path) return std::nullopt;
    auto img = Image::load_png(*path);
    if (!img || img->empty()) return std::nullopt;
    return img;
}

std::shared_ptr<Texture> load_resource_texture(std::string_view resource_path) {
    const auto img = load_resource_image(resource_path);
    return img ? texture_from_image(*img) : nullptr;
}

}  // namespace zorps
