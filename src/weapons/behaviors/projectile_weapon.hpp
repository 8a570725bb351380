#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Straight shells (the rockets): the controller builds the shell from the record and the charge.
class ProjectileWeapon : public WeaponBehavior {
public:
    explicit ProjectileWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "ProjectileWeapon"; }

    WeaponRecord weapon;
};

}  // namespace zorps
