#include "sim/terrain/terrain_display.hpp"

#include <cstring>
#include <memory>
#include <vector>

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
    NodeRef<PixelTerrain> owner(&terrain);
    auto texture = std::make_shared<std::shared_ptr<Texture>>();
    terrain.set_display_uploader([ref, owner, texture](const Image& image, const std::vector<Rect2i>& dirty,
                                                        bool remake) {
        Sprite2D* s = ref.get();
        if (!s || image.empty()) return;
        std::shared_ptr<Texture>& tex = *texture;
        if (remake || !tex || tex->width() != image.width() || tex->height() != image.height()) {
            // The pixels are copied when the texture is first drawn, from the image as it is then:
            // a terrain nobody draws is never copied.
            const int w = image.width(), h = image.height();
            tex = std::make_shared<Texture>(w, h, [owner, w, h](std::uint8_t* rgba) {
                const PixelTerrain* t = owner.get();
                if (!t || !t->has_image() || t->width() != w || t->height() != h) return false;
                std::memcpy(rgba, t->image()->data(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
                return true;
            });
            s->set_texture(tex);
            return;
        }
        if (!tex->has_pixels()) return;  // the first drawing copies these too
        for (const Rect2i& r : dirty) tex->update_region(image.data(), r);
    });
    terrain._refresh_display();
    return raw;
}

}  // namespace zorps
