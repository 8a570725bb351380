/*
 * Turns a player intent into JSON and back, for peers and stored replays. Writing and reading walk
 * the same field list, so their keys can't drift apart, and reading then forces the numbers into
 * range before the match sees them.
 */
#include "sim/match/player_intent.hpp"

#include <algorithm>
#include <cmath>

#include "services/record_json.hpp"

namespace zorps {
namespace {

constexpr std::string_view TAG = "intent";
constexpr std::string_view WHAT = "player intent";

// Every key of an intent, in order. The points travel as their two coordinates.
template <typename Intent, typename Visit>
void fields(Intent& i, Visit&& visit) {
    // A field added to PlayerIntent must be listed here too, or it is neither written nor read and
    // arrives with its default.
    visit("move_axis", i.move_axis);
    visit("move_held", i.move_held);
    visit("face", i.face);
    visit("jump", i.jump);
    visit("jump_held", i.jump_held);
    visit("backflip", i.backflip);
    visit("aim_up", i.aim_up);
    visit("aim_down", i.aim_down);
    visit("aim_up_pressed", i.aim_up_pressed);
    visit("aim_down_pressed", i.aim_down_pressed);
    visit("weapon", i.weapon);
    visit("aim_point_set", i.aim_point_set);
    visit("aim_x", i.aim_point.x);
    visit("aim_y", i.aim_point.y);
    visit("aim_stick_x", i.aim_stick.x);
    visit("aim_stick_y", i.aim_stick.y);
    visit("fire_pressed", i.fire_pressed);
    visit("fire_held", i.fire_held);
    visit("fire_released", i.fire_released);
    visit("mark", i.mark);
    visit("unmark", i.unmark);
    visit("cancel", i.cancel);
    visit("skip", i.skip);
}

// NaN and the infinities become 0, not the nearest bound: for -1..1, 3.0 gives 1.0 but infinity
// gives 0.
double finite_in(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0; }

}  // namespace

void to_json(nlohmann::ordered_json& j, const PlayerIntent& intent) {
    j = record_json::write_fields(intent, [](auto& r, auto&& visit) { fields(r, visit); });
}

void to_json(nlohmann::json& j, const PlayerIntent& intent) {
    nlohmann::ordered_json o;
    to_json(o, intent);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, PlayerIntent& intent) {
    record_json::read_fields(j, intent, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
    // What arrives from a peer or a stored replay stays inside the ranges a local pad gives.
    intent.move_axis = finite_in(intent.move_axis, -1.0, 1.0);
    intent.face = std::clamp(intent.face, -1, 1);
    intent.aim_stick = {finite_in(intent.aim_stick.x, -1.0, 1.0), finite_in(intent.aim_stick.y, -1.0, 1.0)};
    // The flag goes together with the point; clearing the point alone would leave the world's
    // origin as the place pointed at.
    if (!intent.aim_point.is_finite()) {
        intent.aim_point = {};
        intent.aim_point_set = false;
    }
}

}  // namespace zorps
