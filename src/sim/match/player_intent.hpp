#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/vec2.hpp"

namespace zorps {

// What one player does in one physics step: the only way a team's creature, its tools and the
// match's firing, marks and weapon choice learn what the player wants. Local keys, gamepad and
// touch, the computer opponent, a remote peer and an asynchronous replay all hand the match
// these, one a step for the team whose turn it is; the same intents give the same match.
//
// "Pressed" fields are true on the one step a press arrived in (a tap inside one step still
// counts); "held" fields are true on every step the control is down.
struct PlayerIntent {
    // Walking: -1 (left) .. 1 (right).
    double move_axis = 0.0;
    // A move key (left, right, jump, backflip) is down. A creature that gains control while one
    // is still down ignores its moves until all are up; producers without keys leave it false.
    bool move_held = false;
    // -1 face left, +1 face right, 0 keep the facing.
    int face = 0;
    bool jump = false;
    bool jump_held = false;
    bool backflip = false;
    bool aim_up = false;
    bool aim_down = false;
    bool aim_up_pressed = false;
    bool aim_down_pressed = false;
    // A weapon chosen this step, empty when none.
    std::string weapon;
    // Where the player points in the world, when the pointer moved, clicked or fire was pressed.
    bool aim_point_set = false;
    Vec2 aim_point;
    // The reticle stick, each axis -1..1.
    Vec2 aim_stick;
    bool fire_pressed = false;
    bool fire_held = false;
    bool fire_released = false;
    // A click on the map at aim_point: confirms a mark, places a girder or a creature.
    bool mark = false;
    // A click of the other button on the map: cancels a mark (restarts homing marking).
    bool unmark = false;
    // The cancel key: leaves a mark mode or a girder placement.
    bool cancel = false;
    // Skip the turn, or leave the running mark mode or tool.
    bool skip = false;

    bool operator==(const PlayerIntent&) const = default;
};

void to_json(nlohmann::ordered_json& j, const PlayerIntent& intent);
void to_json(nlohmann::json& j, const PlayerIntent& intent);
// Missing keys keep their defaults; a wrongly typed one is logged and keeps its default.
void from_json(const nlohmann::json& j, PlayerIntent& intent);

}  // namespace zorps
