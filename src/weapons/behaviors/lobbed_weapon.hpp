#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Thrown shells: the controller builds a lobbed shell, which rolls on its fuse instead of bouncing.
class LobbedWeapon : public WeaponBehavior {
public:
    explicit LobbedWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "LobbedWeapon"; }

    WeaponRecord weapon;
};

}  // namespace zorps
