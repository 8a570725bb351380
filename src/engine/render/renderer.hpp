#pragma once

#include <cstddef>
#include <cstdint>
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
//
// With skip_unchanged on, a frame whose picture would equal the last one drawn (no redraw
// queued, every node where and as it was, no texture's pixels changed) is not drawn at all; the
// window keeps showing the last frame until invalidate() says it was lost. On a back end that
// keeps its pixels, a frame where only some nodes moved or changed redraws just the boxes around
// where they were and are, with every node that reaches into them.
class Renderer {
public:
    explicit Renderer(RenderBackend& backend, TextRenderer* text = nullptr);

    // True when a frame was drawn and presented, false when it was skipped as unchanged.
    bool render_frame(SceneTree& tree);

    void set_skip_unchanged(bool on) { _skip_unchanged = on; }
    // The next frame is drawn whatever it shows (the window's picture was lost or resized).
    void invalidate() { _drawn_once = false; }

    struct Stats {
        int items = 0;      // nodes with commands replayed
        int redraws = 0;    // draw() calls this frame
        int layers = 0;
        bool skipped = false;
        std::vector<Rect2i> regions;  // the parts redrawn; the whole canvas on a full frame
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
        Rect2i bounds;  // the pixels its commands touched when last drawn
    };
    struct Clip {
        bool on = false;
        Rect2 rect;
    };
    void collect(Node& node, const Transform2D& xform, const Color& modulate, int z, std::vector<Item>& items,
                 std::vector<CanvasLayer*>& layers, Clip clip);
    void draw_items(Item* first, Item* last, const Rect2i* region);
    bool comparable_to_last_frame(Color clear) const;
    // The pixels that may differ from the last frame, where changed items were and are now, in
    // a few boxes apart from each other.
    std::vector<Rect2i> changed_regions();
    void keep_as_last_frame(Color clear);

    RenderBackend& _backend;
    TextRenderer* _text;
    Stats _stats;
    // This frame's items, pass after pass (the world, then each layer), and where each pass ends;
    // the last drawn frame's beside them.
    std::vector<Item> _items, _last_items;
    std::vector<std::size_t> _pass_ends, _last_pass_ends;
    Color _last_clear;
    std::uint64_t _last_texture_changes = 0;
    bool _skip_unchanged = false;
    bool _drawn_once = false;
};

}  // namespace zorps
