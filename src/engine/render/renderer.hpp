#pragma once

#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"

namespace zorps {

class CanvasLayer;
class Node;
class RenderBackend;
class SceneTree;
class TextRenderer;

// Draws a scene tree: the world through the current camera, ordered by effective z-index then
// tree order, then each screen-space CanvasLayer by layer number. A node's draw() runs only after
// its queue_redraw(); its recorded commands are replayed every frame.
class Renderer {
public:
    explicit Renderer(RenderBackend& backend, TextRenderer* text = nullptr);

    void render_frame(SceneTree& tree);

    struct Stats {
        int items = 0;      // nodes with commands replayed
        int redraws = 0;    // draw() calls this frame
        int layers = 0;
    };
    const Stats& stats() const { return _stats; }

private:
    struct Item {
        Node* node;
        int z;
        Transform2D xform;
        Color modulate;
        bool clipped = false;
        Rect2 clip;  // canvas pixels
    };
    struct Clip {
        bool on = false;
        Rect2 rect;
    };
    void collect(Node& node, const Transform2D& xform, const Color& modulate, int z, std::vector<Item>& items,
                 std::vector<CanvasLayer*>& layers, Clip clip);
    void draw_items(std::vector<Item>& items);

    RenderBackend& _backend;
    TextRenderer* _text;
    Stats _stats;
    std::vector<Item> _items;
};

}  // namespace zorps
