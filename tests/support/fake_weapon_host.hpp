#pragma once

#include <string>
#include <vector>

#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "services/weapon_record.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps::testing {

// A match stand-in for weapon behaviours and small match objects: it records every call and
// builds nothing (its spawners answer null), so a test sees exactly what was asked of the match.
class FakeWeaponHost : public Node2D, public WeaponHost {
public:
    struct Call {
        std::string op;
        std::string weapon_id;
        Vec2 point;          // position, sky point or mine point
        Vec2 dir;            // aim direction or starting velocity
        double charge = 0.0;
        bool flag = false;   // lobbed, spray pellet or prearmed
        ZorpActor* who = nullptr;
    };

    FakeWeaponHost() : Node2D("Match") {}

    Node& world_host_node() override { return *this; }
    PixelTerrain* world_terrain() const override { return terrain; }
    CameraFX* world_camera() const override { return nullptr; }
    TurnMachine* world_turn_machine() const override { return nullptr; }

    void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) override {
        calls.push_back({"explode_at", weapon.id, position, {}, 0.0, false, source});
    }
    void on_mine_triggered(ZorpActor* by) override { calls.push_back({"on_mine_triggered", "", {}, {}, 0.0, false, by}); }
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* /*source*/) override {
        calls.push_back({"note_attacker", std::to_string(team_id), {}, {}, 0.0, false, target});
    }

    Projectile* spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge, Vec2 aim_dir,
                                        bool lobbed) override {
        calls.push_back({"spawn_weapon_projectile", weapon.id, {}, aim_dir, charge, lobbed, &firer});
        return shell_to_give;
    }
    Projectile* spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                        Vec2 initial_velocity) override {
        calls.push_back({"spawn_strike_projectile", weapon.id, sky_point, initial_velocity, 0.0, false, firer});
        return nullptr;
    }
    void fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet) override {
        calls.push_back({"fire_hitscan", weapon.id, {}, aim_dir, 0.0, spray_pellet, firer});
    }
    void begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) override {
        calls.push_back({"begin_hitscan_spray", weapon.id, {}, aim_dir, 0.0, false, &zorp});
    }
    void begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) override {
        calls.push_back({"begin_kamikaze_dive", weapon.id, {}, aim_dir, 0.0, false, &zorp});
    }
    ZorpMine* spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity,
                         bool prearmed) override {
        calls.push_back({"spawn_mine", weapon.id, world_pos, initial_velocity, 0.0, prearmed, placer});
        return nullptr;
    }

    int count(const std::string& op) const {
        int n = 0;
        for (const Call& c : calls) n += c.op == op ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
    PixelTerrain* terrain = nullptr;
    Projectile* shell_to_give = nullptr;
};

}  // namespace zorps::testing
