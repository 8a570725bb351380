#pragma once

#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

// Close combat: the fire punch (a leaping uppercut that digs upward and hits every enemy above
// the fist), the kamikaze dive (handed to the match) and the close strikes, the bat whose
// knock-back grows with the charge and the prod that shoves anyone, teammates too, harmlessly.
// Hits deal their damage directly, not through an explosion, and credit the attacker.
class MeleeWeapon : public WeaponBehavior {
public:
    static constexpr double PUNCH_DAMAGE = 30.0;
    static constexpr double PUNCH_REACH_X = 40.0;
    static constexpr double PUNCH_REACH_UP = 90.0;
    static constexpr double PUNCH_REACH_DOWN = 28.0;
    static constexpr double PUNCH_REACH = 96.0;
    static constexpr double BAT_REACH = 52.0;
    static constexpr double STRIKE_REACH = 40.0;
    // A torso this far behind the firer along the aim is out of a close strike's arc.
    static constexpr double BEHIND_SLACK = 8.0;
    static constexpr const char* PUNCH_MISS_BANNER = "WHOOSH!";

    explicit MeleeWeapon(WeaponRecord record) : weapon(std::move(record)) {}

    bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) override;
    std::string_view behavior_name() const override { return "MeleeWeapon"; }

    // The knock-back speed of a close strike at that charge.
    double strike_knockback(double power) const;

    WeaponRecord weapon;

private:
    void _fire_punch(ZorpActor& zorp, WeaponHost& host) const;
    void _close_strike(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& host) const;
};

}  // namespace zorps
