#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Charges put down beside the firer: a mine for the mine weapons, a timed charge for the rest.
class PlacedWeapon : public WeaponBehavior {
public:
    explicit PlacedWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "PlacedWeapon"; }

    WeaponRecord weapon;
};

}  // namespace zorps
