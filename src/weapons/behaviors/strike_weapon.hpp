#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Attacks from the sky on the x of the match's aim point, ignoring the charge and the aim:
// the bomb runs (a line of sky bombs across the mark), the falling idol, the meteor storm and
// the earthquake. The bombs, the idol and the quake carry on alone after the call.
class StrikeWeapon : public WeaponBehavior {
public:
    struct BombRun {
        int bombs;
        double spacing;
        double scatter;
    };
    static constexpr BombRun AIR_STRIKE{5, 40.0, 70.0};
    static constexpr BombRun CARPET{9, 52.0, 100.0};
    static constexpr int METEORS = 12;
    static constexpr double IDOL_DROP_Y = -80.0;

    explicit StrikeWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "StrikeWeapon"; }

    // The run's centre for a mark already scattered: kept inside the map and, when it would fall
    // on the firer, moved 220 px from it toward the map's middle.
    static double run_centre(double scattered_x, double firer_x, double world_width);

    WeaponRecord weapon;

private:
    void _bomb_run(ZorpActor& zorp, double mark_x, WeaponHost& host) const;
    void _drop_idol(ZorpActor& zorp, double mark_x, WeaponHost& host) const;
    void _meteor_storm(ZorpActor& zorp, double mark_x, WeaponHost& host) const;
};

}  // namespace zorps
