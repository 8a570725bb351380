#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/scene/node2d.hpp"

namespace zorps {

class Image;
class SceneTreeTimer;
class StaticBody2D;

// The terrain's static collision body, the child "TerrainCollision" of a terrain in the scene:
// one body of axis-aligned boxes, one per horizontal run of solid blocks, on layer 1 with mask 0.
// Pixel tests read the image; physics bodies collide with this body, which follows edits either at
// once or through one coalesced rebuild REBUILD_DELAY after the first queued edit.
class TerrainCollision : public Node2D {
public:
    static constexpr const char* NAME = "TerrainCollision";
    static constexpr double REBUILD_DELAY = 0.06;
    static constexpr std::uint32_t COLLISION_LAYER = 1;

    TerrainCollision();
    ~TerrainCollision() override;
    void exit_tree() override;

    // Replaces the body's boxes from the whole image at once; block_size is clamped to 8..16.
    // Leaves a queued rebuild as it is.
    void rebuild(const Image& image, int block_size);
    // Notes a change; the first one while none is queued starts the timer, and when it fires
    // `when_due` rebuilds (skipped when nothing changed since). Outside a scene nothing is queued.
    void queue_rebuild(std::function<void()> when_due);
    // Drops the queued rebuild (an immediate rebuild made it pointless).
    void cancel_queued();
    void _deferred_rebuild();

    bool rebuild_queued() const { return _rebuild_queued; }
    bool rebuild_dirty() const { return _rebuild_dirty; }
    // How many rebuilds this body has had.
    int rebuild_count() const { return _rebuild_count; }
    StaticBody2D* body() const;

private:
    bool _rebuild_queued = false;
    bool _rebuild_dirty = false;
    int _rebuild_count = 0;
    std::shared_ptr<SceneTreeTimer> _rebuild_timer;
    std::function<void()> _when_due;
};

}  // namespace zorps
