#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// The weapons that act on the turn or the whole match rather than on a place: skipping the
// turn, surrendering the team, and the nuclear test (the sea rises and everyone is sickened).
class MetaWeapon : public WeaponBehavior {
public:
    static constexpr double NUCLEAR_WATER_RISE = 35.0;
    static constexpr double NUCLEAR_DAMAGE = 10.0;

    explicit MetaWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "MetaWeapon"; }

    WeaponRecord weapon;

private:
    static void _surrender(ZorpActor& zorp, WeaponHost& host);
    static void _nuclear_test(WeaponHost& host);
};

}  // namespace zorps
