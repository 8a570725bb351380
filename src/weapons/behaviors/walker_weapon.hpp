#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Releases a walking bomb (ExplosiveWalker) beside the firer, walking the way the aim points
// (the firer's facing when the aim is near vertical). Its player sets it off with "fire".
class WalkerWeapon : public WeaponBehavior {
public:
    // Below this |x| the aim counts as straight up or down.
    static constexpr double VERTICAL_AIM = 0.08;

    explicit WalkerWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "WalkerWeapon"; }

    WeaponRecord weapon;
};

}  // namespace zorps
