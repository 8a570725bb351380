#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class Texture;

enum class TextureFilter : unsigned char { Nearest, Linear };

// The recorded draw commands of one node, in the node's local space. A node fills its canvas in
// draw(); the renderer replays the list every frame until the node asks for a redraw.
struct CanvasLine {
    Vec2 from, to;
    Color color;
    double width = 1.0;
    bool antialiased = false;
};

struct CanvasPolyline {
    std::vector<Vec2> points;
    Color color;
    double width = 1.0;
    bool antialiased = false;
    bool closed = false;
};

struct CanvasCircle {  // filled disc
    Vec2 center;
    double radius = 0.0;
    Color color;
    int segments = 0;  // 0 picks a count from the radius
    bool antialiased = false;
};

// An arc outline; a full turn (|end - start| >= 2 pi) is a closed ring.
struct CanvasArc {
    Vec2 center;
    double radius = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
    int segments = 0;
    Color color;
    double width = 1.0;
    bool antialiased = false;
};

// Filled polygon, concave allowed. Either one colour or one per point.
struct CanvasPolygon {
    std::vector<Vec2> points;
    std::vector<Color> colors;  // size 1 or points.size()
    // Triangles, worked out on the first replay and kept while the command lives.
    mutable std::vector<int> triangles;
    mutable bool triangulated = false;
};

// Indexed triangles with a colour per vertex (gradients, animated fills).
struct CanvasMesh {
    std::vector<Vec2> points;
    std::vector<Color> colors;  // one per point
    std::vector<int> indices;
};

struct CanvasRect {
    Rect2 rect;
    Color color;
    bool filled = true;
    double width = 1.0;  // outline only
};

// A texture (or a region of it) stretched over a destination rectangle.
struct CanvasTexture {
    std::shared_ptr<const Texture> texture;
    Rect2 dest;
    Rect2 src;  // pixels of the texture; zero size means the whole texture
    Color modulate{1.0, 1.0, 1.0, 1.0};
    bool flip_h = false;
    bool flip_v = false;
    TextureFilter filter = TextureFilter::Nearest;
};

struct TextStyle {
    int size = 16;
    Color color{1.0, 1.0, 1.0, 1.0};
    bool bold = false;
    bool shadow = false;
    Color shadow_color{0.0, 0.0, 0.0, 0.9};
    Vec2 shadow_offset{2.0, 2.0};
};

// Text with its top-left corner at `position`.
struct CanvasText {
    Vec2 position;
    std::string text;
    TextStyle style;
};

// Everything after this command is drawn through `transform` (relative to the node).
struct CanvasSetTransform {
    Vec2 offset;
    double rotation = 0.0;
    Vec2 scale{1.0, 1.0};
};

using CanvasCommand = std::variant<CanvasLine, CanvasPolyline, CanvasCircle, CanvasArc, CanvasPolygon,
                                   CanvasMesh, CanvasRect, CanvasTexture, CanvasText, CanvasSetTransform>;

class Canvas {
public:
    void draw_line(Vec2 from, Vec2 to, Color color, double width = 1.0, bool antialiased = false);
    void draw_polyline(std::vector<Vec2> points, Color color, double width = 1.0, bool antialiased = false);
    void draw_circle(Vec2 center, double radius, Color color, int segments = 0, bool antialiased = false);
    // Outline of a full circle.
    void draw_ring(Vec2 center, double radius, Color color, int segments, double width = 1.0,
                   bool antialiased = false);
    void draw_arc(Vec2 center, double radius, double start_angle, double end_angle, int segments, Color color,
                  double width = 1.0, bool antialiased = false);
    void draw_polygon(std::vector<Vec2> points, Color color);
    void draw_colored_polygon(std::vector<Vec2> points, std::vector<Color> colors);
    void draw_mesh(std::vector<Vec2> points, std::vector<Color> colors, std::vector<int> indices);
    void draw_rect(Rect2 rect, Color color, bool filled = true, double width = 1.0);
    void draw_texture(std::shared_ptr<const Texture> texture, Vec2 position, Color modulate = {1, 1, 1, 1},
                      TextureFilter filter = TextureFilter::Nearest);
    void draw_texture_rect(std::shared_ptr<const Texture> texture, Rect2 dest, Color modulate = {1, 1, 1, 1},
                           bool flip_h = false, bool flip_v = false, TextureFilter filter = TextureFilter::Nearest);
    void draw_texture_region(std::shared_ptr<const Texture> texture, Rect2 dest, Rect2 src,
                             Color modulate = {1, 1, 1, 1}, bool flip_h = false, bool flip_v = false,
                             TextureFilter filter = TextureFilter::Nearest);
    void draw_text(Vec2 position, std::string text, const TextStyle& style);
    void set_transform(Vec2 offset, double rotation = 0.0, Vec2 scale = {1.0, 1.0});

    void clear() { _commands.clear(); }
    bool empty() const { return _commands.empty(); }
    const std::vector<CanvasCommand>& commands() const { return _commands; }

    // Convenience for tests and tools: every command of one kind, in order.
    template <typename T>
    std::vector<const T*> all() const {
        std::vector<const T*> out;
        for (const auto& c : _commands)
            if (const T* p = std::get_if<T>(&c)) out.push_back(p);
        return out;
    }

private:
    std::vector<CanvasCommand> _commands;
};

}  // namespace zorps
