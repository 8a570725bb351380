/*
 * Samples the alpha of a terrain image block by block, joins solid neighbours within a block row
 * into boxes and hands them to one StaticBody2D child. No image is kept here: rebuild gets one
 * from its caller, and the delayed path only runs the callback it was given. Two flags steer that
 * path, one for a running timer and one for a change not yet served. Leaving the scene and
 * destruction both cancel the timer, whose callback uses this object.
 */
#include "sim/terrain/terrain_collision.hpp"

#include <algorithm>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

TerrainCollision::TerrainCollision() : Node2D(NAME) {}

TerrainCollision::~TerrainCollision() {
    if (_rebuild_timer) _rebuild_timer->cancel();
}

void TerrainCollision::exit_tree() {
    // The rebuild timer belongs to the scene: leaving it drops a pending rebuild.
    if (_rebuild_timer) _rebuild_timer->cancel();
    _rebuild_timer.reset();
    _rebuild_queued = false;
}

StaticBody2D* TerrainCollision::body() const {
    for (const auto& child : children())
        if (auto* b = dynamic_cast<StaticBody2D*>(child.get()); b != nullptr && !b->is_queued_for_deletion()) return b;
    return nullptr;
}

void TerrainCollision::queue_rebuild(std::function<void()> when_due) {
    _rebuild_dirty = true;
    // A later call only renews the dirty mark. Its when_due is dropped and the delay still counts
    // from the first call, so a steady stream of edits cannot keep pushing the rebuild back.
    if (_rebuild_queued) return;
    // The timer belongs to the scene: a terrain outside one queues nothing.
    SceneTree* t = tree();
    if (!t) return;
    _rebuild_queued = true;
    _when_due = std::move(when_due);
    _rebuild_timer = t->create_timer(*this, REBUILD_DELAY, [this] { _deferred_rebuild(); }, true);
}

void TerrainCollision::cancel_queued() {
    if (_rebuild_timer) _rebuild_timer->cancel();
    _rebuild_timer.reset();
    _rebuild_queued = false;
    _rebuild_dirty = false;
}

void TerrainCollision::_deferred_rebuild() {
    _rebuild_queued = false;
    _rebuild_timer.reset();
    if (!_rebuild_dirty) return;
    _rebuild_dirty = false;
    if (_when_due) _when_due();
}

void TerrainCollision::rebuild(const Image& image, int block_size) {
    if (image.empty()) return;
    const int w = image.width(), h = image.height();
    const int bs = std::clamp(block_size, 8, 16);

    std::vector<Rect2> boxes;
    boxes.reserve(1024);
    const std::uint8_t* data = image.data();
    const std::size_t stride = image.stride();
    auto solid_at = [&](int x, int y) { return data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] > 127; };
    // Rounded up so a partial last block counts: width 100 with blocks of 16 gives 7 columns, and
    // a box on the last one ends at 112, past the image. The min() calls below keep the samples
    // inside.
    const int cols = (w + bs - 1) / bs;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(cols));
    for (int gy = 0; gy < h; gy += bs) {
        const int yt = std::min(gy + 1, h - 1), yc = std::min(gy + bs / 2, h - 1), yb = std::min(gy + bs - 2, h - 1);
        for (int c = 0; c < cols; ++c) {
            const int gx = c * bs;
            const int xl = std::min(gx + 1, w - 1), xc = std::min(gx + bs / 2, w - 1), xr = std::min(gx + bs - 2, w - 1);
            if (solid_at(xc, yc)) {
                block[static_cast<std::size_t>(c)] = 1;
                continue;
            }
            // With an empty centre, two of the four inset corners must be solid. In a 16 pixel
            // block at 0 those lie at 1 and 14, so ground touching just one corner gives no box.
            const int n = solid_at(xl, yt) + solid_at(xr, yt) + solid_at(xl, yb) + solid_at(xr, yb);
            block[static_cast<std::size_t>(c)] = n >= 2 ? 1 : 0;
        }
        for (int c = 0; c < cols;) {
            if (!block[static_cast<std::size_t>(c)]) {
                ++c;
                continue;
            }
            int e = c + 1;
            while (e < cols && block[static_cast<std::size_t>(e)]) ++e;
            boxes.emplace_back(static_cast<double>(c * bs), static_cast<double>(gy), static_cast<double>((e - c) * bs),
                               static_cast<double>(bs));
            c = e;
        }
    }

    // One body, its boxes replaced whole. Keeping the node means a collider pointer taken from
    // a slide collision never dangles across a rebuild.
    StaticBody2D* b = body();
    for (std::size_t i = child_count(); i-- > 0;) {
        Node* child = this->child(i);
        if (child != b && !child->is_queued_for_deletion()) child->queue_free();
    }
    if (!b) {
        auto made = std::make_unique<StaticBody2D>("TerrainBody");
        made->set_collision_layer(COLLISION_LAYER);
        made->set_collision_mask(0);
        b = add_child(std::move(made));
    }
    b->set_boxes(std::move(boxes));
    b->grid();  // index now, not on the first query
    ++_rebuild_count;
}

}  // namespace zorps
