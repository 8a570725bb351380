#pragma once

#include <limits>
#include <memory>

#include "engine/core/vec2.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class MatchController;
class PixelTerrain;
class Weapons;
class Projectile;
class ZorpActor;

// The shells and instant shots the weapon behaviours ask the controller for: a launched shell
// from a weapon record and a charge, a bomb dropped from the sky, and one hitscan ray that chips
// the terrain and hurts the creature it meets. The computer opponent's planner launches by the
// same rule and flies the same shell.
class ShotSpawner {
public:
    static constexpr double SHELL_START = 22.0;
    static constexpr double STRIKE_MIN_GAP = 180.0;
    static constexpr double TERRAIN_MARCH = 4.0;
    static constexpr Vec2 NO_POINT{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

    // How a shell leaves the muzzle: the figures `spawn_weapon_projectile` launches with.
    struct Launch {
        double speed = 0.0;
        double loft = 0.0;  // added to the vertical speed; negative is upward
        double gravity_scale = 1.0;
        double fuse = 0.0;
        bool explode_on_impact = false;
    };

    explicit ShotSpawner(MatchController& match) : _mc(match) {}

    Projectile* spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge, Vec2 aim_dir,
                                        bool lobbed);
    Projectile* spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                        Vec2 initial_velocity);
    void fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet);

    // The live shell most worth watching, null when none flies.
    Projectile* best_projectile_to_follow() const;

    // The launch figures of a weapon at a charge; needs the catalogue for the charge curves.
    Launch launch_for(const WeaponRecord& weapon, double charge, bool lobbed) const;
    // The same with the catalogue given (null: no charge curves).
    static Launch launch_for(const Weapons* weapons, const WeaponRecord& weapon, double charge, bool lobbed);
    // The shell `spawn_weapon_projectile` fires, configured and placed at `firer`'s muzzle but not
    // yet in a scene nor launched; with `launch_velocity` the computer opponent flies the same
    // shell on a stage of its own.
    static std::unique_ptr<Projectile> make_weapon_shell(const ZorpActor& firer, const WeaponRecord& weapon,
                                                         const Launch& launch, Vec2 aim_dir);
    static Vec2 launch_velocity(const ZorpActor& firer, const Launch& launch, Vec2 aim_dir);
    static double hitscan_reach(const std::string& weapon_id);
    // The first solid point along the ray, NO_POINT when none.
    static Vec2 hitscan_terrain_point(const PixelTerrain* terrain, Vec2 origin, Vec2 dir, double reach);

private:
    void _clear_homing_marks();
    // The shell's blast runs the match's explosion routine with its firer, bomblets and weapon.
    static void _connect_burst(Projectile& shell, MatchController& mc, ZorpActor* firer);

    MatchController& _mc;
};

}  // namespace zorps
