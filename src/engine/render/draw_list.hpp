#pragma once

#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"
#include "engine/core/vec2.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/render_backend.hpp"

namespace zorps {

class Texture;
class TextRenderer;

// Turns canvas commands into triangles in canvas pixels and hands them to the back end in as few
// calls as possible (one per run of the same texture and filter).
class DrawList {
public:
    explicit DrawList(RenderBackend* backend)
        : _backend(backend), _cull(Rect2{{0.0, 0.0}, backend ? backend->logical_size() : Vec2{1e9, 1e9}}) {}
    ~DrawList() { flush(); }

    void set_text_renderer(TextRenderer* text) { _text = text; }
    // Shapes wholly outside this canvas-pixel rectangle are dropped (none: the back end's size).
    void set_cull_rect(Rect2 r) { _cull = r; }

    // Replays one node's commands: `xform` maps node-local points to canvas pixels and `modulate`
    // is the inherited colour multiplier.
    void add_canvas(const Canvas& canvas, const Transform2D& xform, const Color& modulate);
    void add_command(const CanvasCommand& command, const Transform2D& xform, const Color& modulate);

    void fill_polygon(const Transform2D& xform, const std::vector<Vec2>& points, const std::vector<Color>& colors,
                      const Color& modulate, const std::vector<int>* cached_triangles = nullptr);
    void stroke(const Transform2D& xform, const std::vector<Vec2>& points, bool closed, Color color, double width,
                bool antialiased);
    void fill_circle(const Transform2D& xform, Vec2 center, double radius, Color color, int segments,
                     bool antialiased);
    void textured_quad(const Texture* texture, TextureFilter filter, const Transform2D& xform, Rect2 dest,
                       Rect2 src, Color color, bool flip_h, bool flip_v);

    void flush();

    // The pixels the vertices pushed since the last call may touch (a pixel of margin for
    // smoothing), then starts afresh; empty when none were pushed.
    Rect2i take_bounds();

    // Segments a circle of `radius` canvas pixels gets when the caller leaves the count open.
    static int auto_segments(double radius);

private:
    void use(const Texture* texture, TextureFilter filter);
    int push(Vec2 p, const Color& c, float u = 0.0f, float v = 0.0f);
    void tri(int a, int b, int c) {
        _indices.push_back(a);
        _indices.push_back(b);
        _indices.push_back(c);
    }

    bool culled(double x0, double y0, double x1, double y1) const {
        return x1 < _cull.position.x || y1 < _cull.position.y || x0 > _cull.end().x || y0 > _cull.end().y;
    }

    RenderBackend* _backend = nullptr;
    Rect2 _cull;
    TextRenderer* _text = nullptr;
    const Texture* _texture = nullptr;
    TextureFilter _filter = TextureFilter::Nearest;
    std::vector<RenderVertex> _vertices;
    std::vector<int> _indices;
    std::vector<Vec2> _scratch;
    float _lo_x = 0.0f, _lo_y = 0.0f, _hi_x = 0.0f, _hi_y = 0.0f;
    bool _bounded = false;
};

}  // namespace zorps
