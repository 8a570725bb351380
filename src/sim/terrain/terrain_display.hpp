#pragma once

namespace zorps {

class PixelTerrain;
class Sprite2D;

// The terrain's picture on screen: a sprite child "Display" with its top-left corner at the
// terrain's origin, sampled nearest-neighbour. Once attached, the terrain hands it its dirty
// rectangles once a frame; only those are copied into the texture, and a new texture is made
// only when the image's size changes. The texture takes its pixels when it is first drawn, so a
// terrain that is never drawn is never copied.
class TerrainDisplay {
public:
    // Idempotent; returns the display sprite.
    static Sprite2D* attach(PixelTerrain& terrain);
    static Sprite2D* display_of(const PixelTerrain& terrain);
};

}  // namespace zorps
