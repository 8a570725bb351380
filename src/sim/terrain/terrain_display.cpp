#include "sim/terrain/terrain_display.hpp"

#include <memory>

#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace {
constexpr const char* DISPLAY_NAME = "Display";
}

Sprite2D* TerrainDisplay::display_of(const PixelTerrain& terrain) {
    return dynamic_cast<Sprite2D*>(terrain.find_child(DISPLAY_NAME, false));
}

Sprite2D* TerrainDisplay::attach(PixelTerrain& terrain) {
    if (Sprite2D* existing = display_of(terrain)) return existing;
    auto sprite = std::make_unique<Sprite2D>(DISPLAY_NAME);
    sprite->set_centered(false);
    sprite->set_filter(TextureFilter::Nearest);
    Sprite2D* raw = terrain.add_child(std::move(sprite));
    terrain.move_child(raw, 0);  // under the collision holder and anything else the terrain holds
    NodeRef<Sprite2D> ref(raw);
    auto texture = std::make_shared<std::shared_ptr<Texture>>();
    terrain.set_display_uploader([ref, texture](const Image& image, const Rect2i& dirty, bool remake) {
        Sprite2D* s = ref.get();
        if (!s || image.empty()) return;
        std::shared_ptr<Texture>& tex = *texture;
        if (remake || !tex || tex->width() != image.width() || tex->height() != image.height()) {
            tex = std::make_shared<Texture>(image.width(), image.height(), image.data());
            s->set_texture(tex);
            return;
        }
        tex->update_region(image.data(), dirty);
    });
    terrain._refresh_display();
    return raw;
}

}  // namespace zorps
