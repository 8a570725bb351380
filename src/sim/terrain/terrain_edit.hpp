#pragma once

#include <memory>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/io/image.hpp"

namespace zorps {

// One change of a terrain during its life, in the form PixelTerrain::apply_edit takes and
// announces it. An announced edit holds its parameters as applied (a radius already capped), so
// applying the announced edits in order to a copy of the starting terrain gives the same pixels.
struct TerrainEdit {
    enum class Kind { CARVE_CIRCLE, ADD_CIRCLE, CARVE_RECT, GIRDER, IMAGE };

    Kind kind = Kind::CARVE_CIRCLE;
    Vec2 at;              // centre of a circle or a girder
    double radius = 0.0;  // circles
    Color color;          // ADD_CIRCLE
    Rect2 rect;           // CARVE_RECT, in world units
    double length = 0.0;  // GIRDER
    double thickness = 0.0;
    double angle_rad = 0.0;
    std::shared_ptr<const Image> image;  // IMAGE: the whole new terrain

    static TerrainEdit carve_circle(Vec2 at, double radius) {
        TerrainEdit e;
        e.kind = Kind::CARVE_CIRCLE;
        e.at = at;
        e.radius = radius;
        return e;
    }
    static TerrainEdit add_circle(Vec2 at, double radius, Color color) {
        TerrainEdit e;
        e.kind = Kind::ADD_CIRCLE;
        e.at = at;
        e.radius = radius;
        e.color = color;
        return e;
    }
    static TerrainEdit carve_rect(const Rect2& rect) {
        TerrainEdit e;
        e.kind = Kind::CARVE_RECT;
        e.rect = rect;
        return e;
    }
    static TerrainEdit girder(Vec2 center, double length, double thickness, double angle_rad) {
        TerrainEdit e;
        e.kind = Kind::GIRDER;
        e.at = center;
        e.length = length;
        e.thickness = thickness;
        e.angle_rad = angle_rad;
        return e;
    }
    static TerrainEdit whole_image(Image img) {
        TerrainEdit e;
        e.kind = Kind::IMAGE;
        e.image = std::make_shared<const Image>(std::move(img));
        return e;
    }
};

}  // namespace zorps
