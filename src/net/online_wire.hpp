#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/terrain/terrain_edit.hpp"

namespace zorps {

class Weapons;

// The wire forms of a real-time match. Everything read here came from another peer: it is
// checked where it is read, and refused with a reason instead of being bent into range.
namespace online_wire {

inline constexpr double MAX_HOLD_SECONDS = 1.25;
inline constexpr std::size_t MAX_WEAPON_ID_CHARS = 64;

// A client's hold of "fire" that began in ACTIVE, carried from step to step.
struct FireHold {
    bool held = false;
    double seconds = 0.0;
};

// One step of a player's controls as an intent message. In ACTIVE fire travels as the hold
// ("charge_start", "charging" with the seconds held, "fire" with the power); in the other
// states a press, hold and release travel as they are ("fire_down", "fire_held", "fire_up"),
// so a walker can be set off and a rope let go after the shot. The remaining keys carry what a
// local player does besides walking, aiming and firing (marks, the reticle stick, key holds).
nlohmann::json intent_to_wire(const PlayerIntent& intent, bool active, FireHold& hold, double dt);

// Nothing (with `why` set) for anything but finite numbers in range: a walk axis within -1..1, a
// facing of -1, 0 or 1, a charge within its range, an aim point inside `world`, a reticle stick
// within -1..1, a weapon the catalogue knows (any short id without a catalogue).
std::optional<PlayerIntent> intent_from_wire(const nlohmann::json& wire, const Rect2& world, const Weapons* weapons,
                                             std::string* why);

// Every terrain edit but a whole image, as a state message ("carve", "add", "rect", "girder").
std::optional<nlohmann::json> edit_to_wire(const TerrainEdit& edit);
std::optional<TerrainEdit> edit_from_wire(const nlohmann::json& wire, std::string* why);

// An explosion the server's rules made, for the clients to show: "blast" with its centre and
// radius, "light" for a bomblet's.
nlohmann::json blast_to_wire(Vec2 at, double radius, bool light);
struct Blast {
    Vec2 at;
    double radius = 0.0;
    bool light = false;
};
std::optional<Blast> blast_from_wire(const nlohmann::json& wire, std::string* why);

// A number of a record: `fallback` when the key is missing, not a number or not finite.
double number_or(const nlohmann::json& record, const char* key, double fallback);

}  // namespace online_wire
}  // namespace zorps
