#pragma once

#include <cstdint>

#include "engine/core/rect2.hpp"

namespace zorps {

// Enough threads to hide a frame's big pictures behind each other; more only adds waking.
constexpr int MAX_BLIT_WORKERS = 8;

// RGBA8 rows the software back end draws into directly. They are opaque (a frame starts with an
// opaque clear), and what is drawn over them leaves them so.
struct PixelTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;   // bytes from one row to the next
    Rect2i clip;     // only these pixels are written
    // Threads a big picture may be shared out to; 1 draws on the caller alone.
    int workers = MAX_BLIT_WORKERS;
};

// RGBA8 texels, rows top to bottom, tightly packed.
struct PixelSource {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A screen rectangle showing a span of a picture: corner (x0, y0) shows texture coordinate
// (u0, v0), corner (x1, y1) shows (u1, v1), in normalised texture units. Either pair may run
// backwards (a mirrored picture).
struct TexturedRect {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    double u0 = 0.0, v0 = 0.0, u1 = 1.0, v1 = 1.0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // multiplies every texel
};

// Draws `rect` alpha-over into `target`: a pixel is drawn when its centre lies inside the
// rectangle, and shows the texel under that centre (nearest) or the four around it weighed by
// distance (smooth), with the edges clamped. SDL's own blitters take several passes and scratch
// surfaces for a blended, scaled, mirrored picture; this is one pass over the pixels drawn.
void blit_textured_rect(PixelTarget& target, const PixelSource& source, const TexturedRect& rect, bool smooth);

// A corner of a filled triangle: where it is and its colour.
struct PaintVertex {
    double x = 0.0, y = 0.0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Fills the triangle alpha-over into `target`, its colour blended between the corners. A pixel
// is filled when its centre lies inside; a centre on an edge belongs to the triangle right of
// it (or below), so triangles that share an edge fill each of its pixels exactly once.
void fill_triangle(PixelTarget& target, const PaintVertex& a, const PaintVertex& b, const PaintVertex& c);
// Fills `triangles` triangles, three corners each, in order, as fill_triangle would one by one.
void fill_triangles(PixelTarget& target, const PaintVertex* corners, int triangles);

// A corner of a textured triangle: where it is, the texture coordinate there (normalised) and
// the colour that multiplies the texels.
struct TexVertex {
    double x = 0.0, y = 0.0;
    double u = 0.0, v = 0.0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Fills the triangle alpha-over into `target` with the picture mapped across it (affine), the
// texel under each pixel centre (nearest) or the four around it (smooth), the edges clamped.
// Pixel centres on a shared edge go to one side only, as for fill_triangle. For the rare turned
// or sheared picture; upright rectangles go through blit_textured_rect.
void fill_textured_triangle(PixelTarget& target, const PixelSource& source, const TexVertex& a, const TexVertex& b,
                            const TexVertex& c, bool smooth);

}  // namespace zorps
