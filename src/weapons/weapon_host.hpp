#pragma once

#include <memory>

#include "engine/core/vec2.hpp"
#include "sim/world/world_host.hpp"

namespace zorps {

class MatchView;
class Projectile;
class ZorpMine;
class ZorpTool;

// What a weapon behaviour may ask of the match during its `fire` (the match controller is the
// one host). The spawners build, configure and launch; the behaviour only chooses which one to
// call and passes the firer, the record, the charge and the aim on. None of these spends ammo
// or decides the turn: the firing entry does both once `fire` has answered.
class WeaponHost : public WorldHost {
public:
    // A shell of the weapon launched 22 px along the aim from the firer's muzzle with the charge
    // curves applied (lobbed: the thrown-shell rules). The match owns it; null when none was made.
    virtual Projectile* spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge,
                                                Vec2 aim_dir, bool lobbed) = 0;
    // One bomb dropped from `sky_point` (kept at least 180 px from the firer in x).
    virtual Projectile* spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                                Vec2 initial_velocity) = 0;
    // One instant shot along `aim_dir`: chips the terrain, hurts and pushes the creature it meets.
    virtual void fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet) = 0;
    // The timed spray and the dive run on their own after the call; a second start while one
    // of the same kind runs is ignored. Their first step happens inside the call.
    virtual void begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) = 0;
    virtual void begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) = 0;
    // A mine of the record at the point; one that is not prearmed draws the camera.
    virtual ZorpMine* spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity,
                                 bool prearmed) = 0;

    // --- what the close-combat, strike, tool, turn and walker weapons ask ---
    // The match HUD, null while there is none.
    virtual MatchView* weapon_view() const = 0;
    // The match's aim point: where a strike falls (set by the strike mark, the computer, a replay).
    virtual Vec2 weapon_aim_point() const = 0;
    virtual void hide_aim_reticle() = 0;
    // The world's width and height in pixels.
    virtual Vec2 weapon_world_size() const = 0;
    // Shakes every creature, mine and crate for a while, then lets the turn settle; returns at once.
    virtual void start_earthquake(ZorpActor* source) = 0;
    // The live tool of the turn, null when none (a freed tool is none).
    virtual Node* active_tool() const = 0;
    // Frees any live tool, adds `tool` to the match as the live one and sets it up for `zorp`.
    virtual void activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon) = 0;
    // The girder preview for the active creature (it spends the girder itself once placed).
    virtual void begin_girder_placement() = 0;
    // Warps `zorp` to the confirmed landing or the open space nearest the aim point; false when
    // there is none (nothing happened).
    virtual bool perform_teleport(ZorpActor& zorp) = 0;
    // The water surface now lies at `y`: the terrain, every creature, every crate, the water and
    // the weather take the level, as rising water hands it on.
    virtual void hand_on_water_line(double y) = 0;
};

}  // namespace zorps
