/*
 * Stands in for the match by appending a Call to one list for each action asked of it, in order,
 * so tests can check what was asked and in which sequence. Plain queries leave no entry and answer
 * from public fields that a test sets beforehand. Explosions, shots and dives have no effect
 * beyond their entry. Activating a tool does more: it really adds the tool as a child and tracks
 * it through live_tool.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"
#include "sim/tools/zorp_tool.hpp"
#include "ui/hud/match_hud.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps::testing {

// A match stand-in for weapon behaviours and small match objects: it records every call and
// builds nothing (its spawners answer null), so a test sees exactly what was asked of the match.
class FakeWeaponHost : public Node2D, public WeaponHost {
public:
    // Entries are filled by position, so reordering or inserting fields would shift values in the
    // calls below. Fields an operation has no use for keep empty or zero values.
    struct Call {
        std::string op;
        std::string weapon_id;
        Vec2 point;          // position, sky point or mine point
        Vec2 dir;            // aim direction or starting velocity
        double charge = 0.0;
        bool flag = false;   // lobbed, spray pellet or prearmed
        // Borrowed, and may outlive the actor; comparing it is fine, but reading through it needs
        // the actor still alive.
        ZorpActor* who = nullptr;
    };

    FakeWeaponHost() : Node2D("Match") {}

    // Nodes hung under the host node become children of this fake and go with it.
    Node& world_host_node() override { return *this; }
    bool world_fire_held() const override { return fire_held; }
    // The active player holds "fire" (walkers wait for its release before they arm).
    bool fire_held = false;
    PixelTerrain* world_terrain() const override { return terrain; }
    CameraFX* world_camera() const override { return nullptr; }
    TurnMachine* world_turn_machine() const override { return turn_machine; }
    // Hands out the shared generator itself, so each draw moves on the sequence that later callers
    // see.
    RandomSource& world_random() override { return rng; }

    void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) override {
        calls.push_back({"explode_at", weapon.id, position, {}, 0.0, false, source});
    }
    void on_mine_triggered(ZorpActor* by) override { calls.push_back({"on_mine_triggered", "", {}, {}, 0.0, false, by}); }
    // The team number is stored as text in weapon_id, so team 1 reads as "1". who is the one
    // attacked; the attacker is not kept.
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* /*source*/) override {
        calls.push_back({"note_attacker", std::to_string(team_id), {}, {}, 0.0, false, target});
    }

    // Answers null until a test sets shell_to_give, and then gives out that same shell at each
    // call without making or owning one.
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
    // flag tells a spray pellet from a single shot. begin_hitscan_spray below leaves flag false,
    // so a spray is recognised there by its op.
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

    // Converting MatchHUD to its base MatchView needs the full class, hence the HUD header above.
    MatchView* weapon_view() const override { return hud; }
    Vec2 weapon_aim_point() const override { return aim_point; }
    void hide_aim_reticle() override { calls.push_back({"hide_aim_reticle", "", {}, {}, 0.0, false, nullptr}); }
    Vec2 weapon_world_size() const override { return world_size; }
    void start_earthquake(ZorpActor* source) override {
        calls.push_back({"start_earthquake", "", {}, {}, 0.0, false, source});
    }
    // Follows the NodeRef, so it turns null by itself once the tool has been freed.
    Node* active_tool() const override { return live_tool.get(); }
    // Adds the tool as the match does, freeing the live one first, but does not set it up.
    void activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon) override {
        calls.push_back({"activate_tool", weapon.id, {}, {}, 0.0, false, &zorp});
        // queue_free only schedules the removal, so the old tool can still be among the children
        // when the new one is added; live_tool tells which is current.
        if (Node* old = live_tool.get()) old->queue_free();
        live_tool = add_child(std::move(tool));
    }
    void begin_girder_placement() override { calls.push_back({"begin_girder_placement", "", {}, {}, 0.0, false, nullptr}); }
    // The creature is not moved; set teleport_result to false beforehand to try the refused case.
    bool perform_teleport(ZorpActor& zorp) override {
        calls.push_back({"perform_teleport", "", {}, {}, 0.0, false, &zorp});
        return teleport_result;
    }
    // The height goes into point.y with x left at 0, and water_line keeps the latest value.
    void hand_on_water_line(double y) override {
        calls.push_back({"hand_on_water_line", "", {0.0, y}, {}, 0.0, false, nullptr});
        water_line = y;
    }

    // Matches op exactly. A misspelt name gives 0, so a check for zero calls would pass without
    // testing anything.
    int count(const std::string& op) const {
        int n = 0;
        for (const Call& c : calls) n += c.op == op ? 1 : 0;
        return n;
    }

    // Grows for the life of the fake and is not cleared by it; a test with several phases must
    // clear it or count from where it stood.
    std::vector<Call> calls;
    // Starts from a fixed value, so a new fake repeats the same draws on each run.
    RandomNumberGenerator rng{11};
    PixelTerrain* terrain = nullptr;
    Projectile* shell_to_give = nullptr;
    MatchHUD* hud = nullptr;
    TurnMachine* turn_machine = nullptr;
    Vec2 aim_point;
    Vec2 world_size{3600.0, 900.0};
    // A reference, not ownership: the tool belongs to the tree as this node's child.
    NodeRef<ZorpTool> live_tool;
    bool teleport_result = true;
    double water_line = 0.0;
};

}  // namespace zorps::testing
