#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/render/canvas.hpp"

namespace zorps {

class Texture;

// One vertex in canvas pixels (the logical 1280 x 720 canvas, or whatever the back end reports).
struct RenderVertex {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

// An axis-aligned rectangle of one colour as DrawList::textured_quad emits it: four vertices in
// order with the indices (0 1 2 0 2 3). Nearly every pixel of a frame is drawn by such quads, which
// back ends draw as rectangles, far faster than as general triangles.
struct UprightQuad {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // w or h negative for a mirrored quad
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};
// Whether the six indices at `idx` make such a quad; fills `out` when they do.
bool as_upright_quad(const RenderVertex* v, const int* idx, UprightQuad& out);

// Where the renderer's triangles go. The SDL renderer back ends live in engine/platform/sdl;
// NullRenderBackend below serves tests and headless runs that need no pixels.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // The logical canvas size every frame is laid out on.
    virtual Vec2 logical_size() const = 0;
    virtual void begin_frame(Color clear_color) = 0;
    // Indexed triangles; texture null draws plain vertex colours. Blending is always "alpha over".
    virtual void draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices,
                               int vertex_count, const int* indices, int index_count) = 0;
    virtual void end_frame() = 0;
    // True when the last frame's pixels stay until drawn over, so a frame may redraw a part only.
    virtual bool keeps_frame() const { return false; }
    // Starts a frame that clears and redraws `regions` only (canvas pixels, apart from each
    // other); the pixels outside keep the last frame's. Asked only of a back end that keeps_frame().
    virtual void begin_frame_regions(Color clear_color, const std::vector<Rect2i>& regions) {
        (void)regions;
        begin_frame(clear_color);
    }
    // Drawing after this call is limited to `rect` in canvas pixels (null: no limit). Back ends
    // that cannot clip draw everything.
    virtual void set_clip_rect(const Rect2* rect) { (void)rect; }
    // The last finished frame as RGBA8 rows; false when the back end keeps no pixels.
    virtual bool read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
        (void)rgba, (void)width, (void)height;
        return false;
    }
};

// Counts what it is given and keeps the last frame's triangles for inspection.
class NullRenderBackend : public RenderBackend {
public:
    explicit NullRenderBackend(Vec2 size = {1280.0, 720.0}) : _size(size) {}

    struct Batch {
        const Texture* texture = nullptr;
        TextureFilter filter = TextureFilter::Nearest;
        std::vector<RenderVertex> vertices;
        std::vector<int> indices;
    };

    Vec2 logical_size() const override { return _size; }
    void begin_frame(Color clear_color) override;
    void draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices, int vertex_count,
                       const int* indices, int index_count) override;
    void end_frame() override { ++frames; }

    const std::vector<Batch>& batches() const { return _batches; }
    Color clear_color() const { return _clear; }
    std::size_t triangle_count() const;

    int frames = 0;
    std::uint64_t uploaded_pixels = 0;  // texture pixels "uploaded" since creation

private:
    Vec2 _size;
    Color _clear;
    std::vector<Batch> _batches;
};

}  // namespace zorps
