#pragma once

#include <vector>

#include "engine/core/rect2.hpp"
#include "sim/terrain/terrain_edit.hpp"

namespace zorps {

class Image;
class TerrainImage;

// What each kind of edit does to the pixels: the disc carve with its clean-up and outline, the
// disc fill, the steel girder, the rectangular cut and the whole-image replacement. Only the
// pixels: the terrain shows, rebuilds and announces (PixelTerrain::apply_edit).
class TerrainEdits {
public:
    // Edits take untrusted numbers (online carves): a larger radius is treated as this one.
    static constexpr double MAX_EDIT_RADIUS = 400.0;

    struct Outcome {
        bool changed = false;
        // Pixel rectangles to show anew.
        std::vector<Rect2i> dirty;
        // The collision body follows at once (girder, image) instead of through a queued rebuild.
        bool rebuild_now = false;
    };

    // Applies `edit` to the pixels and leaves it as applied (its radius capped). Nothing
    // changes without an image, for numbers that are not finite, a girder of fewer than 8
    // pixels, an empty rectangle, or an image of another size than the one there.
    static Outcome apply(TerrainImage& pixels, TerrainEdit& edit);

    // Clears the small solid blobs inside an inclusive pixel rectangle (four-connected within it).
    static void _cull_tiny_islands(Image& img, int x0, int y0, int x1, int y1, int min_pixels);
    // Darkens the edge pixels inside an inclusive pixel rectangle toward the outline colour.
    static void _paint_edge_outline_region(Image& img, int x0, int y0, int x1, int y1);
};

}  // namespace zorps
