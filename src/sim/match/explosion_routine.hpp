#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class EnergyBall;
class FirePatch;
class MatchController;
class ZorpActor;

// The one way anything blows up in a match: sound and effects, camera, who attacked whom, damage
// and carving through DamageSystem, the push on mines and crates, credit, the win check, bomblets
// and fire, where the camera looks afterwards, and the settle restart. It keeps no state; it
// writes the controller's camera-direction fields. Also the fire-patch and energy-ball spawners
// and the hook a mine calls when a creature set it off.
class ExplosionRoutine {
public:
    static constexpr double KNOCKBACK_SCALE = 12.0;
    static constexpr double ATTACKER_REACH = 2.05;
    static constexpr int MAX_BOMBLETS = 12;

    explicit ExplosionRoutine(MatchController& match) : _mc(match) {}

    void on_projectile_exploded(Vec2 position, double damage, double radius, ZorpActor* source, int cluster_count,
                                const std::string& weapon_id);
    void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source);
    // What a blast looks and sounds like, without its rules; `light` for a bomblet's.
    void show_blast(Vec2 position, double radius, bool light);
    void on_mine_triggered(ZorpActor* by);
    FirePatch* spawn_fire_patch(Vec2 world_pos, double burn_seconds, double patch_radius);
    EnergyBall* spawn_energy_ball(ZorpActor* placer, const WeaponRecord& definition);
    void spawn_cluster_bomblets(Vec2 position, int count, ZorpActor* source, const std::string& weapon_id);

    // Blast figures by radius, shared with their tests.
    static double shake_for(double radius, bool bomblet);
    static double flash_for(double radius);

private:
    void _spread_fire(Vec2 position);
    void _aim_camera_after(Vec2 position, ZorpActor* thrown);

    MatchController& _mc;
};

}  // namespace zorps
