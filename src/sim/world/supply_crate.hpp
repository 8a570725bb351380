#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/vec2.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/turn_crate.hpp"

namespace zorps {

class Area2D;
class Canvas;
class CollisionObject2D;
class PixelTerrain;
class Sprite2D;
class Texture;
class ZorpActor;

namespace zorp_parts {
class Part;
}

// What a crate holds; the number travels as "type" in checkpoints.
enum class CrateType : int { WEAPON = 0, HEALTH = 1, UTILITY = 2 };

// A supply crate: floats down under a small parachute, settles, and is taken by the first living
// creature of the allowed team that touches it. The crate only moves and hands itself over; what
// it grants is the match's business (the handler of `picked_up`).
//
// Lifecycle: falling under the chute -> settled -> taken, or falling again (blast, lost support,
// and then without the chute for good) -> settled ...; any unsettled crate that sinks 40 px below
// its water line (or below y 2000) is lost. Taken and lost crates free themselves and do nothing
// more. While falling or pushed the crate is in "fuses", so a turn cannot end under it.
class SupplyCrate : public CharacterBody2D, public TurnCrate {
public:
    static constexpr double GRAVITY = 980.0;
    static constexpr std::uint32_t COLLISION_LAYER = 8;
    static constexpr std::uint32_t COLLISION_MASK = 1;
    static constexpr std::uint32_t PICKUP_MASK = 2;
    static constexpr int DRAW_LAYER = 26;
    // The box's colour for a crate of that type (also where a client shows one it only hears of).
    static Color box_color(CrateType type);
    static constexpr double CHUTE_GRAVITY_SCALE = 0.22;
    static constexpr double CHUTE_SPEED_CAP = 140.0;
    // The chute opens only once the crate falls faster than this.
    static constexpr double CHUTE_OPEN_SPEED = 80.0;
    static constexpr double DRAG = 40.0;
    static constexpr double SETTLE_SPEED = 70.0;
    static constexpr double SUPPORT_INTERVAL = 0.08;
    static constexpr double FALL_AGAIN_SPEED = 50.0;
    static constexpr double BUSY_SPEED = 28.0;
    static constexpr double PICKUP_REFUSE_SPEED = 120.0;
    static constexpr double LOST_DEPTH = 40.0;
    static constexpr double LOST_Y = 2000.0;
    static constexpr double BLAST_REACH = 2.05;
    static constexpr int MAX_LIFT_PX = 12;
    static constexpr const char* TEXTURE_DIR = "crates/";

    explicit SupplyCrate(std::string name = "SupplyCrate");
    ~SupplyCrate() override;

    // --- set by whoever builds the crate ---
    CrateType crate_type = CrateType::WEAPON;
    // Carried unchanged through checkpoints; the crate never reads it.
    nlohmann::json payload = nlohmann::json::object();
    NodeRef<PixelTerrain> terrain;
    // Only this team's creatures may take it; -1 any team.
    int allowed_team_id = -1;
    // The crate's own copy of the water line; the rising water refreshes it.
    double water_line_y = 620.0;

    // Raised once, when a creature takes the crate (the crate frees itself right after).
    Signal<SupplyCrate*, ZorpActor*> picked_up;

    // --- state ---
    bool is_settled() const { return _settled; }
    bool is_collected() const { return _collected; }
    bool is_airdrop() const { return _airdrop; }
    // A restored crate lies still from the start: settled and without its chute. Before it enters
    // the match.
    void rest_from_start();

    // --- what the match asks ---
    // Not taken or lost, and not resting or still moving faster than 28 px/s.
    bool is_physically_busy() const override;
    // Thrown off the ground by a blast within 2.05 x its radius; a blast farther away only
    // re-checks the ground under it. `blast_radius` is the exploding object's own radius.
    void apply_blast(Vec2 origin, double blast_radius, double knockback_scale = 12.0);
    // A resting crate whose ground was carved away starts falling (without its chute).
    void check_support();

    // --- lifecycle ---
    void ready() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    // --- parts, for drawing checks ---
    Sprite2D* sprite() const { return _sprite; }
    Area2D* pickup_area() const { return _pickup; }
    bool chute_visible() const;

private:
    void _on_pickup_body(CollisionObject2D* body);
    void _settle();
    void _lose();
    void _leave_the_chute();
    void _set_chute_visible(bool on);
    bool _solid_at(Vec2 offset) const;
    bool _ground_probe_hit() const;
    bool _rests_on_collision_block();
    void _play_sfx(const char* key) const;

    bool _settled = false;
    bool _collected = false;
    bool _airdrop = true;
    double _bob = 0.0;
    double _support_cooldown = 0.0;
    Sprite2D* _sprite = nullptr;
    Area2D* _pickup = nullptr;
    zorp_parts::Part* _chute_line = nullptr;
    zorp_parts::Part* _chute_canopy = nullptr;
};

}  // namespace zorps
