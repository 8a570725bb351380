#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/pixel_blit.hpp"
#include "engine/render/render_backend.hpp"

namespace zorps {

// Draws every frame into RGBA8 pixels of its own with pixel_blit alone, no graphics library:
// upright pictures as rectangles, plain triangles filled, turned pictures texel by texel. The
// browser build shows these pixels on its canvas.
class SoftwareRenderBackend : public RenderBackend {
public:
    SoftwareRenderBackend(int width, int height);

    Vec2 logical_size() const override { return {static_cast<double>(_width), static_cast<double>(_height)}; }
    void begin_frame(Color clear_color) override;
    void draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices, int vertex_count,
                       const int* indices, int index_count) override;
    void end_frame() override {}
    void set_clip_rect(const Rect2* rect) override;
    bool read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;

    // The frame's rows, tightly packed, opaque.
    const std::uint8_t* pixels() const { return _pixels.data(); }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    PixelTarget target();

    int _width;
    int _height;
    std::vector<std::uint8_t> _pixels;
    std::optional<Rect2i> _clip;
    std::vector<PaintVertex> _corners;  // scratch: the plain triangles of one call
};

}  // namespace zorps
