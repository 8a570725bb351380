#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Instant shots: one slightly spread ray per call, or, for a turn-ending weapon of several shots,
// the whole burst handed to the controller as a spray.
class HitscanWeapon : public WeaponBehavior {
public:
    explicit HitscanWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "HitscanWeapon"; }

    WeaponRecord weapon;
};

}  // namespace zorps
