/*
 * Turns the scene tree into draw calls and repaints no more than it has to. render_frame flattens
 * the tree through collect into one list of items, sorted by z within each pass, and compares it
 * with the list kept from the last frame. When the two line up, changed_regions yields the boxes
 * to repaint, and no boxes means the frame is skipped; otherwise draw_items paints the whole
 * canvas, pass by pass. Both ways out go through keep_as_last_frame, because the next comparison
 * rests on these items and their bounds.
 */
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

// Hangs on the node, so the recorded drawing outlasts the frame and is replayed until the node
// queues a redraw.
struct CanvasCache : NodeAttachment {
    Canvas canvas;
};

Canvas& canvas_of(Node& node) {
    if (auto* c = dynamic_cast<CanvasCache*>(node.attachment())) return c->canvas;
    auto cache = std::make_unique<CanvasCache>();
    // Taken before the move; the cache keeps its heap address when the pointer changes hands, so
    // the reference stays valid.
    Canvas& ref = cache->canvas;
    node.set_attachment(std::move(cache));
    return ref;
}

}  // namespace

Renderer::Renderer(RenderBackend& backend, TextRenderer* text)
    : _backend(backend), _text(text ? text : &TextRenderer::shared()) {}

// Walks depth first and pushes a parent before its children, so after the stable sort children of
// equal z paint over it. The node passed in gets no item itself, only its descendants do.
void Renderer::collect(Node& node, const Transform2D& xform, const Color& modulate, int z, std::vector<Item>& items,
                       std::vector<CanvasLayer*>& layers, Clip clip) {
    for (const auto& owned : node.children()) {
        Node& child = *owned;
        if (child.is_queued_for_deletion()) continue;
        if (auto* layer = child.as_canvas_layer()) {
            // The layer's subtree is not walked here: render_frame collects it as a pass of its
            // own, without this branch's transform, colour or clip.
            layers.push_back(layer);
            continue;
        }
        Transform2D xf = xform;
        Color mod = modulate;
        int cz = z;
        Color own = modulate;
        Clip inner = clip;
        if (auto* n2 = child.as_node2d()) {
            // Drops the whole branch, layers inside it included. A redraw queued on a hidden node
            // stays queued until the node is collected again.
            if (!n2->visible()) continue;
            xf = xform * n2->transform();
            mod = modulate * n2->modulate();
            // Under a parent at z 2, a z_index of 3 gives 5 when relative and 3 when not.
            cz = n2->z_as_relative() ? z + n2->z_index() : n2->z_index();
            // Self modulate colours this item only; children inherit mod, which leaves it out.
            own = mod * n2->self_modulate();
            Rect2 local;
            if (n2->clips_children(local)) {
                // The clip is the box around the transformed rectangle: exact for the unrotated
                // panels that clip.
                Rect2 box{xf.xform(local.position), {}};
                box = box.expand(xf.xform(local.position + Vec2{local.size.x, 0.0}));
                box = box.expand(xf.xform(local.position + Vec2{0.0, local.size.y}));
                box = box.expand(xf.xform(local.end()));
                inner.rect = inner.on ? inner.rect.intersection(box) : box;
                inner.on = true;
            }
        }
        // Stores the inherited clip, not inner: a node that clips its children is not cut by its
        // own rectangle.
        items.push_back(Item{&child, cz, xf, own, clip.on, clip.rect, {}});
        collect(child, xf, mod, cz, items, layers, inner);
    }
}

namespace {

Rect2 to_rect2(const Rect2i& r) { return Rect2{{double(r.x), double(r.y)}, {double(r.w), double(r.h)}}; }

// The canvas is drawn again only when a node asked for it.
void refresh_canvas(Node& node, Canvas& canvas, int& redraws) {
    if (!node.redraw_queued()) return;
    // Cleared before draw, so a redraw the node queues while drawing is not lost.
    node.clear_redraw_queued();
    canvas.clear();
    node.draw(canvas);
    ++redraws;
}

bool same_place(const auto& a, const auto& b) {
    return a.z == b.z && a.xform == b.xform && a.modulate == b.modulate && a.clipped == b.clipped &&
           (!a.clipped || a.clip == b.clip);
}

}  // namespace

// Draws one pass, with region null for the whole canvas. A full pass measures each drawn item's
// bounds afresh; a region pass relies on those changed_regions has set and uses them to pass over
// items outside the region.
void Renderer::draw_items(Item* first, Item* last, const Rect2i* region) {
    DrawList list(&_backend);
    list.set_text_renderer(_text);
    const Rect2 limit = region ? to_rect2(*region) : Rect2{};
    bool clipping = region != nullptr;
    Rect2 clip_now = limit;
    if (region) _backend.set_clip_rect(&clip_now);
    for (Item* item = first; item != last; ++item) {
        Item& it = *item;
        Canvas& canvas = canvas_of(*it.node);
        refresh_canvas(*it.node, canvas, _stats.redraws);
        if (canvas.empty() || it.modulate.a <= 0.0) {
            it.bounds = {};
            continue;
        }
        if (region && it.bounds.intersection(*region).empty()) continue;
        Rect2 want = it.clipped ? it.clip : limit;
        if (region && it.clipped) want = it.clip.intersection(limit);
        const bool clip = it.clipped || region;
        if (clip != clipping || (clip && !(want == clip_now))) {
            // Triangles batched so far belong to the old clip, so they must reach the back end
            // before it changes.
            list.flush();
            clipping = clip;
            clip_now = want;
            _backend.set_clip_rect(clipping ? &clip_now : nullptr);
        }
        if (clipping && !clip_now.has_area()) continue;
        // Counted per region: an item drawn in two regions adds two.
        ++_stats.items;
        // Discards what earlier items left, so that the bounds taken after add_canvas cover this
        // item alone.
        list.take_bounds();
        list.add_canvas(canvas, it.xform, it.modulate);
        if (!region) it.bounds = list.take_bounds();
    }
    list.flush();
    if (clipping) _backend.set_clip_rect(nullptr);
}

// True when both lists hold the same nodes in the same order and passes, which lets
// changed_regions pair items by index. Last frame's node pointers are only compared, never
// followed, as those nodes may be gone.
bool Renderer::comparable_to_last_frame(Color clear) const {
    if (!_drawn_once || !(clear == _last_clear) || Texture::changes() != _last_texture_changes) return false;
    if (_pass_ends != _last_pass_ends || _items.size() != _last_items.size()) return false;
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (_items[i].node != _last_items[i].node) return false;
    return true;
}

namespace {

double area(const Rect2i& r) { return r.empty() ? 0.0 : double(r.w) * double(r.h); }

// Joins boxes that overlap or lie so close that one box costs little more than two, then the
// pairs that grow least, until at most MAX_REGIONS are left.
std::vector<Rect2i> join_boxes(std::vector<Rect2i> boxes) {
    constexpr std::size_t MAX_REGIONS = 4;
    constexpr double SLACK = 32.0 * 32.0;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const Rect2i both = boxes[i].merge(boxes[j]);
                // Two 100 x 100 boxes side by side with a gap of 10 join: 21000 is within 20000 +
                // 1024. With a gap of 11 the joint box is 21100 and they stay apart.
                if (area(both) > area(boxes[i]) + area(boxes[j]) + SLACK) continue;
                boxes[i] = both;
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                // Ends both loops and starts over, since the grown box may now be worth joining
                // with one already passed.
                joined = true;
            }
    }
    while (boxes.size() > MAX_REGIONS) {
        std::size_t bi = 0, bj = 1;
        double best = 1e300;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const double growth = area(boxes[i].merge(boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (growth < best) best = growth, bi = i, bj = j;
            }
        boxes[bi] = boxes[bi].merge(boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return boxes;
}

}  // namespace

// Needs comparable_to_last_frame to have held. Canvases are refreshed here, which clears their
// redraw flags, so draw_items replays them without recording them again.
std::vector<Rect2i> Renderer::changed_regions() {
    const Vec2 size = _backend.logical_size();
    const Rect2i whole{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    std::vector<Rect2i> boxes;
    DrawList measure(nullptr);
    measure.set_text_renderer(_text);
    for (std::size_t i = 0; i < _items.size(); ++i) {
        Item& it = _items[i];
        const Item& was = _last_items[i];
        // Unchanged items carry their bounds forward; region drawing and the next frame's
        // comparison both need them.
        it.bounds = was.bounds;
        if (!it.node->redraw_queued() && same_place(it, was)) continue;
        Canvas& canvas = canvas_of(*it.node);
        refresh_canvas(*it.node, canvas, _stats.redraws);
        it.bounds = {};
        if (!canvas.empty() && it.modulate.a > 0.0) {
            measure.add_canvas(canvas, it.xform, it.modulate);
            it.bounds = measure.take_bounds();
            if (it.clipped) {
                // Rounds outwards. A clip from 10.5 with size 20 ends at 30.5; floor gives 10 and
                // the extra pixel a width of 21, reaching 31, where 20 would stop short at 30.
                const Rect2i clip{static_cast<int>(std::floor(it.clip.position.x)),
                                  static_cast<int>(std::floor(it.clip.position.y)),
                                  static_cast<int>(std::ceil(it.clip.size.x)) + 1,
                                  static_cast<int>(std::ceil(it.clip.size.y)) + 1};
                it.bounds = it.bounds.intersection(clip);
            }
        }
        // Covers the old place as well as the new, so a node that moved or vanished is also wiped
        // from where it was. Changes wholly off the canvas add no box.
        const Rect2i box = was.bounds.merge(it.bounds).intersection(whole);
        if (!box.empty()) boxes.push_back(box);
    }
    return join_boxes(std::move(boxes));
}

void Renderer::keep_as_last_frame(Color clear) {
    // Swapping reuses both buffers; the older list left in _items is cleared when the next frame
    // starts.
    _items.swap(_last_items);
    _pass_ends.swap(_last_pass_ends);
    _last_clear = clear;
    _last_texture_changes = Texture::changes();
    _drawn_once = true;
}

bool Renderer::render_frame(SceneTree& tree) {
    _stats = {};
    Viewport& vp = Viewport::of(tree);
    const auto by_z = [](const Item& a, const Item& b) { return a.z < b.z; };

    std::vector<CanvasLayer*> layers;
    _items.clear();
    _pass_ends.clear();
    collect(tree.root(), vp.canvas_transform(), colors::WHITE, 0, _items, layers, Clip{});
    std::stable_sort(_items.begin(), _items.end(), by_z);
    // With 5 items in the tree and 3 in one layer the ends are 5 and 8, so the passes are items 0
    // to 4 and 5 to 7. Each is sorted alone, and z never lifts an item out of its pass.
    _pass_ends.push_back(_items.size());
    // Layers found inside layers are appended and drawn after, in the order found.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const CanvasLayer* a, const CanvasLayer* b) { return a->layer() < b->layer(); });
    // Goes by index because collect may append to layers and move its storage.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        CanvasLayer* layer = layers[i];
        if (!layer->visible()) continue;
        ++_stats.layers;
        const std::size_t from = _items.size();
        collect(*layer, layer->transform(), colors::WHITE, 0, _items, layers, Clip{});
        std::stable_sort(_items.begin() + static_cast<std::ptrdiff_t>(from), _items.end(), by_z);
        _pass_ends.push_back(_items.size());
    }

    const Color clear = vp.clear_color();
    const Vec2 size = _backend.logical_size();
    const Rect2i whole{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    std::vector<Rect2i> regions;
    if (_skip_unchanged && comparable_to_last_frame(clear)) {
        regions = changed_regions();
        // Here an empty list means nothing changed, and the back end is not called at all. Once
        // past this test, an empty list means the whole canvas is redrawn.
        if (regions.empty()) {
            _stats.skipped = true;
            keep_as_last_frame(clear);
            return false;
        }
        // Past about half the canvas, one clear and one pass cost no more than cutting.
        double changed = 0.0;
        for (const Rect2i& r : regions) changed += area(r);
        // On a 1280 x 720 canvas the limit is 460800 pixels, so a single 700 x 700 box already
        // causes a full redraw.
        if (!_backend.keeps_frame() || changed >= 0.5 * area(whole)) regions.clear();
    }
    _stats.regions = regions.empty() ? std::vector<Rect2i>{whole} : regions;
    if (regions.empty()) {
        _backend.begin_frame(clear);
        std::size_t from = 0;
        for (const std::size_t end : _pass_ends) {
            draw_items(_items.data() + from, _items.data() + end, nullptr);
            from = end;
        }
    } else {
        _backend.begin_frame_regions(clear, regions);
        // Every region runs through all passes in order, so layers still stack correctly inside
        // it.
        for (const Rect2i& region : regions) {
            std::size_t from = 0;
            for (const std::size_t end : _pass_ends) {
                draw_items(_items.data() + from, _items.data() + end, &region);
                from = end;
            }
        }
    }
    _backend.end_frame();
    keep_as_last_frame(clear);
    return true;
}

}  // namespace zorps
