#pragma once

#include <string>

#include "engine/core/vec2.hpp"

namespace zorps {

// What the match's view (the HUD) and the local player's controls may ask of the match: the
// answers of its buttons, sliders and cards. The match implements it; its view is handed this
// face when it is made and sees nothing else of the hub's operations.
class MatchViewHost {
public:
    virtual ~MatchViewHost() = default;

    // A weapon picked on the panel, as if the player's intent named it.
    virtual void select_weapon(const std::string& weapon_id) = 0;
    // The reticle moved by the touch stick, in world units.
    virtual void move_aim(Vec2 delta) = 0;
    // The camera goes back to the creature whose turn it is.
    virtual void focus_active_creature() = 0;
    // The strike, teleport or homing mark being placed is dropped.
    virtual void cancel_mark() = 0;
    // The zoom buttons (steps in or out) and the zoom slider (0 far to 1 near).
    virtual void zoom_by_steps(double steps) = 0;
    virtual void zoom_to(double amount) = 0;
    // The results card's continue, the elimination card's watch and leave, the pause's leave.
    virtual void continue_after_results() = 0;
    virtual void watch_after_elimination() = 0;
    virtual void leave_after_elimination() = 0;
    virtual void leave_match() = 0;
};

}  // namespace zorps
