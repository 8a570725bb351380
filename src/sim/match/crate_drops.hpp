#pragma once

#include <cstdint>
#include <string>

#include "engine/core/vec2.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class SupplyCrate;
class ZorpActor;
enum class CrateType : int;

// Crates dropped at turn ends and what a creature finds in them, the sudden-death water and the
// level it hands on, and what the match tells the HUD and the creatures' speech bubbles.
//
// Every crate draw comes from the controller's seeded crate generator, so peers that share a seed
// drop the same crates; speech and voice pitches use the process's unseeded source.
class CrateDrops {
public:
    static constexpr double WATER_STOP_Y = 220.0;
    static constexpr double NO_TERRAIN_WATER_Y = 620.0;
    static constexpr double DROP_Y = 40.0;
    static constexpr double DROP_MARGIN = 180.0;
    static constexpr double HEALTH_GRANT = 30.0;
    static constexpr std::uint64_t URGENT_SPEECH_HOLD_MSEC = 2200;
    static constexpr std::uint64_t SPEECH_HOLD_MSEC = 3200;
    static constexpr double READY_SPEECH_CHANCE = 0.28;
    static constexpr double FIRE_SPEECH_CHANCE = 0.32;
    static constexpr double HITSCAN_HURT_SPEECH_CHANCE = 0.22;
    static constexpr double BLAST_SPEECH_CHANCE = 0.18;  // "hurt" after a blast, and "miss"

    explicit CrateDrops(MatchController& mc) : _mc(mc) {}

    // The turn-end roll: no crate when a draw exceeds the raw scheme's crate chance; else one of
    // HEALTH 30 %, UTILITY 20 %, WEAPON 50 %, open to every team, from the sky over a random x.
    void _maybe_drop_crate();
    // A crate under its chute at `position` moving down at 40 px/s; `team_lock` -1 for any team.
    // A resting crate lies still where it is put, without its chute (a restored one).
    SupplyCrate* _spawn_crate_at(Vec2 position, CrateType type, int team_lock, bool resting = false);
    // A HEALTH crate only team 0 may take, 140 px above the middle spawn place of five.
    SupplyCrate* spawn_objective_crate();
    void _on_crate_picked(SupplyCrate* crate, ZorpActor* zorp);

    // One step of the sudden-death water: up by the turn machine's rate, never above y 220.
    void _rise_water(double delta);
    // The terrain's water line becomes `y`, and every creature, every crate, the water surface
    // and the weather take it as their own. Rising water and the nuclear test both end here.
    void hand_on_water_line(double y);

    // A line of the creature's team speech bank over its head. Ordinary lines are dropped while
    // an earlier line holds the speech; "death", "drown" and "victory" always speak.
    void _say(ZorpActor* zorp, const std::string& event);
    // `_say` when a cosmetic draw falls under `chance`: never the match's own stream, so
    // whether a line is said decides nothing.
    void _say_by_chance(ZorpActor* zorp, const std::string& event, double chance);
    void _update_hud();
    std::string _team_health_summary() const;
    void _play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id);
    // The part's state, read by the hub, the other parts and the tests.
    std::uint64_t speech_cool_msec() const { return _speech_cool_msec; }

private:
    friend struct testing::MatchProbe;
    // The process-clock millisecond before which ordinary speech is dropped.
    std::uint64_t _speech_cool_msec = 0;
    MatchController& _mc;
};

}  // namespace zorps
