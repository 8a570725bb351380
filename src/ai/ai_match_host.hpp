#pragma once

#include <string>
#include <vector>

#include "ai/shot_planner.hpp"
#include "ai/target_choice.hpp"
#include "engine/core/color.hpp"

namespace zorps {

class PixelTerrain;
class RandomSource;
class Weapons;
class ZorpActor;

// What the computer opponent asks of the match it plays in; the match controller answers it
// through MatchAiLink. Every call is made on the main loop between the opponent's waits, for a
// creature that still exists. Nothing here moves a creature: the opponent walks and jumps it
// only through its pad (the team's intents), sets its facing and aim, and every shot goes through
// `fire_ai_weapon`, which applies the same ammo and firing rules a player meets.
class AiMatchHost : public ShotPlanner::Host {
public:
    // False once the match is gone; nothing else is asked after that.
    virtual bool alive() const = 0;
    // The turn machine is ACTIVE and `zorp` is its active creature.
    virtual bool turn_is_active_for(const ZorpActor& zorp) const = 0;
    // Asks the turn machine for the retreat (nothing left to shoot at).
    virtual void begin_retreat() = 0;

    // What the solver and the probes read; the opponent changes neither.
    virtual const PixelTerrain* terrain() const = 0;
    virtual const Weapons& weapons() const = 0;
    virtual double wind_force() const = 0;
    virtual double gravity() const = 0;
    // The match's seeded gameplay stream: every choice of the opponent draws from it.
    virtual RandomSource& ai_random() = 0;
    // The live crates of "crates", in group order.
    virtual std::vector<TargetChoice::Crate> crates() const = 0;

    // The weapon a player would have picked: the match's selected weapon and its tip.
    virtual void select_weapon(const std::string& weapon_id) = 0;
    virtual void flash_banner(const std::string& text, double seconds, Color color) = 0;
    // Edge scrolling off, the camera following `zorp` at zoom 1.14 in full follow.
    virtual void focus_camera(ZorpActor& zorp, bool snap) = 0;
    // The match's own firing entry; it refuses a shot out of turn or without ammo.
    virtual void fire_ai_weapon(ZorpActor& zorp, const std::string& weapon_id, double charge) = 0;
    // Shots still due in this turn's multi-shot sequence.
    virtual int turn_shots_left() const = 0;

    // The guard of every step of a computer turn.
    bool can_act(const ZorpActor* zorp) const;
};

}  // namespace zorps
