#include "engine/render/renderer.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

struct CanvasCache : NodeAttachment {
    Canvas canvas;
};

Canvas& canvas_of(Node& node) {
    if (auto* c = dynamic_cast<CanvasCache*>(node.attachment())) return c->canvas;
    auto cache = std::make_unique<CanvasCache>();
    Canvas& ref = cache->canvas;
    node.set_attachment(std::move(cache));
    return ref;
}

}  // namespace

Renderer::Renderer(RenderBackend& backend, TextRenderer* text)
    : _backend(backend), _text(text ? text : &TextRenderer::shared()) {}

void Renderer::collect(Node& node, const Transform2D& xform, const Color& modulate, int z, std::vector<Item>& items,
                       std::vector<CanvasLayer*>& layers, Clip clip) {
    for (const auto& owned : node.children()) {
        Node& child = *owned;
        if (child.is_queued_for_deletion()) continue;
        if (auto* layer = child.as_canvas_layer()) {
            layers.push_back(layer);
            continue;
        }
        Transform2D xf = xform;
        Color mod = modulate;
        int cz = z;
        Color own = modulate;
        Clip inner = clip;
        if (auto* n2 = child.as_node2d()) {
            if (!n2->visible()) continue;
            xf = xform * n2->transform();
            mod = modulate * n2->modulate();
            cz = n2->z_as_relative() ? z + n2->z_index() : n2->z_index();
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
        items.push_back(Item{&child, cz, xf, own, clip.on, clip.rect});
        collect(child, xf, mod, cz, items, layers, inner);
    }
}

void Renderer::draw_items(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    DrawList list(&_backend);
    list.set_text_renderer(_text);
    bool clipping = false;
    Rect2 clip_now;
    for (Item& it : items) {
        Canvas& canvas = canvas_of(*it.node);
        if (it.node->redraw_queued()) {
            it.node->clear_redraw_queued();
            canvas.clear();
            it.node->draw(canvas);
            ++_stats.redraws;
        }
        if (canvas.empty() || it.modulate.a <= 0.0) continue;
        if (it.clipped != clipping || (it.clipped && !(it.clip == clip_now))) {
            list.flush();
            clipping = it.clipped;
            clip_now = it.clip;
            _backend.set_clip_rect(clipping ? &clip_now : nullptr);
        }
        if (clipping && !clip_now.has_area()) continue;
        ++_stats.items;
        list.add_canvas(canvas, it.xform, it.modulate);
    }
    list.flush();
    if (clipping) _backend.set_clip_rect(nullptr);
}

void Renderer::render_frame(SceneTree& tree) {
    _stats = {};
    Viewport& vp = Viewport::of(tree);
    _backend.begin_frame(vp.clear_color());

    std::vector<CanvasLayer*> layers;
    _items.clear();
    collect(tree.root(), vp.canvas_transform(), colors::WHITE, 0, _items, layers, Clip{});
    draw_items(_items);

    // Layers found inside layers are appended and drawn after, in the order found.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const CanvasLayer* a, const CanvasLayer* b) { return a->layer() < b->layer(); });
    for (std::size_t i = 0; i < layers.size(); ++i) {
        CanvasLayer* layer = layers[i];
        if (!layer->visible()) continue;
        ++_stats.layers;
        _items.clear();
        collect(*layer, layer->transform(), colors::WHITE, 0, _items, layers, Clip{});
        draw_items(_items);
    }
    _backend.end_frame();
}

}  // namespace zorps
