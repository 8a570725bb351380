#pragma once

#include <cstdint>

#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "sim/match/zorp_match_hooks.hpp"

namespace zorps {

class CameraFX;
class PixelTerrain;
class WindService;
class WorldPreview;
class ZorpActor;

// Scaffolding for the world preview until the match exists: one creature of the roster's first
// team, steered with the match keys (walk, jump, backflip, aim, face), and a key that drops a test
// explosion at the pointer. Stands in for the match controller as the creature's parent.
class PreviewCreature : public Node2D, public ZorpMatchHooks {
public:
    static constexpr std::int32_t BLAST_KEY = 'x';
    static constexpr double BLAST_RADIUS = 45.0;
    static constexpr double BLAST_DAMAGE = 50.0;
    static constexpr double BLAST_KNOCKBACK = 12.0;

    PreviewCreature(PixelTerrain* terrain, WindService* wind, CameraFX* camera);

    void ready() override;
    void unhandled_input(const InputEvent& event) override;

    PixelTerrain* match_terrain() const override;
    WindService* match_wind_service() const override;

    ZorpActor* zorp() const;
    // A blast at a world point, as the match's explosion routine does it (without the effects
    // of the camera and the turn).
    void drop_test_explosion(Vec2 world_point);

private:
    NodeRef<PixelTerrain> _terrain;
    NodeRef<WindService> _wind;
    NodeRef<CameraFX> _camera;
    NodeRef<ZorpActor> _zorp;
};

// Adds the creature to a preview whose terrain exists; returns it (null without a terrain).
PreviewCreature* add_preview_creature(WorldPreview& preview);

}  // namespace zorps
