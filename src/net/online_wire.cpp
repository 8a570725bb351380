/*
 * Translates player controls, terrain edits and blasts to JSON records and back. The writers leave
 * out flags that are false and the readers take a missing flag as false, so both directions must
 * agree on key names and defaults. A reader checks a record as it goes and leaves at the first
 * refusal with an empty optional and a reason, so a caller gets a whole result or none. The only
 * state carried between calls is the caller's fire hold, which writing an intent advances.
 */
#include "net/online_wire.hpp"

#include <algorithm>
#include <cmath>

#include "services/weapons.hpp"
#include "sim/terrain/terrain_edits.hpp"

namespace zorps::online_wire {

namespace {

// True with `out` set when the key holds a finite number; false when it is missing or not one.
bool finite_number(const nlohmann::json& j, const char* key, double& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    // `out` is written before the finiteness test, so after a false result it may hold an infinity
    // or NaN and must not be used.
    out = it->get<double>();
    return std::isfinite(out);
}

// A value of another kind, such as 1 or "true", reads as false and does not get the record
// refused.
bool flag(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

template <typename T>
std::optional<T> refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return std::nullopt;
}

bool inside(const Rect2& world, double x, double y) {
    return x >= world.position.x && x <= world.end().x && y >= world.position.y && y <= world.end().y;
}

}  // namespace

double number_or(const nlohmann::json& j, const char* key, double fallback) {
    double v = 0.0;
    return j.is_object() && finite_number(j, key, v) ? v : fallback;
}

// Must run once for each step with the same `hold`, because while a hold is open each ACTIVE call
// with the key down adds `dt`. With a `dt` of 0.1, the step of the press sends "charge_start" and
// a charge of 0.1, the next step sends 0.2, and the first step with the key up sends "fire" and
// clears the hold.
nlohmann::json intent_to_wire(const PlayerIntent& in, bool active, FireHold& hold, double dt) {
    nlohmann::json j{{"move", in.move_axis}, {"aim_up", in.aim_up}, {"aim_down", in.aim_down}, {"face", in.face},
                     {"weapon", in.weapon},  {"aim_x", in.aim_point.x}, {"aim_y", in.aim_point.y}};
    const auto put = [&](const char* key, bool on) {
        if (on) j[key] = true;
    };
    put("jump", in.jump);
    put("backflip", in.backflip);
    put("skip", in.skip);
    if (active) {
        // A press restarts the count from zero even if a hold was still open. If the key is
        // already up again in this same step, the branch further down sends "charge_start" and
        // "fire" together, with the power of a zero-second hold.
        if (in.fire_pressed) {
            hold = FireHold{true, 0.0};
            j["charge_start"] = true;
        }
        if (hold.held && in.fire_held) {
            // The cap matches the reader's limit: a hold of 1.2 s plus a step of 0.1 s gives 1.25,
            // not 1.3, which `intent_from_wire` would refuse.
            hold.seconds = std::min(MAX_HOLD_SECONDS, hold.seconds + dt);
            j["charging"] = true;
            j["charge"] = hold.seconds;
        } else if (hold.held) {
            // The server fires on the first step without the key held, so the client does too.
            j["fire"] = true;
            // Here "charge" changes from seconds to power, so the reader checks it against another
            // range when "fire" is set.
            j["charge"] = Weapons::fire_charge_from_hold(hold.seconds, MAX_HOLD_SECONDS);
            hold = FireHold{};
        } else {
            // A key pressed before ACTIVE opened no hold; it travels as a plain "fire_held" and
            // builds up no charge until it is pressed anew.
            put("fire_held", in.fire_held);
        }
    } else {
        put("fire_down", in.fire_pressed);
        put("fire_held", in.fire_held);
        put("fire_up", in.fire_released);
    }
    put("aim_set", in.aim_point_set);
    put("move_held", in.move_held);
    put("jump_held", in.jump_held);
    put("aim_up_pressed", in.aim_up_pressed);
    put("aim_down_pressed", in.aim_down_pressed);
    put("mark", in.mark);
    put("unmark", in.unmark);
    put("cancel", in.cancel);
    if (in.aim_stick.x != 0.0 || in.aim_stick.y != 0.0) {
        j["stick_x"] = in.aim_stick.x;
        j["stick_y"] = in.aim_stick.y;
    }
    return j;
}

std::optional<PlayerIntent> intent_from_wire(const nlohmann::json& j, const Rect2& world, const Weapons* weapons,
                                             std::string* why) {
    using R = std::optional<PlayerIntent>;
    // An empty object is refused although every key below is optional; a record with just one
    // valid key passes, and the other fields keep the defaults of `PlayerIntent`.
    if (!j.is_object() || j.empty()) return refuse<PlayerIntent>(why, "not a record");
    PlayerIntent in;
    if (j.contains("move") && (!finite_number(j, "move", in.move_axis) || in.move_axis < -1.0 || in.move_axis > 1.0))
        return refuse<PlayerIntent>(why, "walk axis not a number within -1..1");
    if (const auto face = j.find("face"); face != j.end()) {
        // Compared as `long long` before narrowing: 4294967297 would turn into 1 as a 32-bit int
        // and pass.
        if (!face->is_number_integer() || face->get<long long>() < -1 || face->get<long long>() > 1)
            return refuse<PlayerIntent>(why, "facing is not -1, 0 or 1");
        in.face = face->get<int>();
    }
    const bool has_x = j.contains("aim_x");
    const bool has_y = j.contains("aim_y");
    // One coordinate without the other is refused, because the missing one fails `finite_number`.
    // The check applies even when "aim_set" is absent.
    if (has_x || has_y) {
        double x = 0.0, y = 0.0;
        if (!finite_number(j, "aim_x", x) || !finite_number(j, "aim_y", y))
            return refuse<PlayerIntent>(why, "aim point not finite");
        if (!inside(world, x, y)) return refuse<PlayerIntent>(why, "aim point outside the world");
        in.aim_point = {x, y};
    }
    if (const auto w = j.find("weapon"); w != j.end()) {
        if (!w->is_string() || w->get_ref<const std::string&>().size() > MAX_WEAPON_ID_CHARS)
            return refuse<PlayerIntent>(why, "weapon is not a short text");
        in.weapon = w->get<std::string>();
        if (!in.weapon.empty() && weapons != nullptr && weapons->find(in.weapon) == nullptr)
            return refuse<PlayerIntent>(why, "weapon not in the catalogue");
    }
    const bool charging = flag(j, "charging");
    const bool fire = flag(j, "fire");
    // Together they would set both `fire_held` and `fire_released` below, and leave it unclear
    // which range applies to "charge".
    if (charging && fire) return refuse<PlayerIntent>(why, "charging and firing at once");
    // The number is checked and then dropped: the returned intent carries the press, hold and
    // release but no charge. The range depends on "fire": 1.2 passes as seconds held but is
    // refused as the power of a shot, and so is 0.05.
    if (j.contains("charge")) {
        double charge = 0.0;
        if (!finite_number(j, "charge", charge)) return refuse<PlayerIntent>(why, "charge not finite");
        const bool ok = fire ? charge >= 0.1 && charge <= 1.0 : charge >= 0.0 && charge <= MAX_HOLD_SECONDS;
        if (!ok) return refuse<PlayerIntent>(why, "charge out of range");
    }
    if (j.contains("stick_x") || j.contains("stick_y")) {
        double x = 0.0, y = 0.0;
        if (!finite_number(j, "stick_x", x) || !finite_number(j, "stick_y", y) || std::abs(x) > 1.0 || std::abs(y) > 1.0)
            return refuse<PlayerIntent>(why, "reticle stick outside -1..1");
        in.aim_stick = {x, y};
    }
    in.aim_up = flag(j, "aim_up");
    in.aim_down = flag(j, "aim_down");
    in.jump = flag(j, "jump");
    in.backflip = flag(j, "backflip");
    in.skip = flag(j, "skip");
    // Both spellings of a press, a hold and a release fold into the same three fields, so past
    // this point an ACTIVE shot looks like any other use of the key. A step with "charging" gives
    // `fire_held`, and the later "fire" gives `fire_released`.
    in.fire_pressed = flag(j, "charge_start") || flag(j, "fire_down");
    in.fire_held = charging || flag(j, "fire_held");
    in.fire_released = fire || flag(j, "fire_up");
    // Without coordinates the flag is ignored; otherwise the default point would be taken for a
    // chosen aim.
    in.aim_point_set = flag(j, "aim_set") && has_x && has_y;
    in.move_held = flag(j, "move_held");
    in.jump_held = flag(j, "jump_held");
    in.aim_up_pressed = flag(j, "aim_up_pressed");
    in.aim_down_pressed = flag(j, "aim_down_pressed");
    in.mark = flag(j, "mark");
    in.unmark = flag(j, "unmark");
    in.cancel = flag(j, "cancel");
    return R(in);
}

// A new kind needs a branch here and one in `edit_from_wire` with the same "type" text and keys,
// or the receiver refuses it as unknown.
std::optional<nlohmann::json> edit_to_wire(const TerrainEdit& e) {
    switch (e.kind) {
        case TerrainEdit::Kind::CARVE_CIRCLE:
            return nlohmann::json{{"type", "carve"}, {"x", e.at.x}, {"y", e.at.y}, {"r", e.radius}};
        case TerrainEdit::Kind::ADD_CIRCLE:
            return nlohmann::json{{"type", "add"}, {"x", e.at.x}, {"y", e.at.y}, {"r", e.radius},
                                  {"color", {e.color.r, e.color.g, e.color.b, e.color.a}}};
        case TerrainEdit::Kind::CARVE_RECT:
            return nlohmann::json{{"type", "rect"}, {"x", e.rect.position.x}, {"y", e.rect.position.y},
                                  {"w", e.rect.size.x},  {"h", e.rect.size.y}};
        case TerrainEdit::Kind::GIRDER:
            return nlohmann::json{{"type", "girder"},          {"x", e.at.x},          {"y", e.at.y},
                                  {"length", e.length},        {"thickness", e.thickness}, {"angle", e.angle_rad}};
        case TerrainEdit::Kind::IMAGE:
            // Only the start-up sets a whole image, built from the configuration every peer shares.
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TerrainEdit> edit_from_wire(const nlohmann::json& j, std::string* why) {
    if (!j.is_object()) return refuse<TerrainEdit>(why, "not a record");
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return refuse<TerrainEdit>(why, "no type");
    const std::string& kind = type->get_ref<const std::string&>();
    double x = 0.0, y = 0.0, a = 0.0, b = 0.0, c = 0.0;
    if (kind == "carve") {
        // Missing parts read as 0 for the centre and 20 for the radius.
        if (j.contains("x") && !finite_number(j, "x", x)) return refuse<TerrainEdit>(why, "carve centre not finite");
        if (j.contains("y") && !finite_number(j, "y", y)) return refuse<TerrainEdit>(why, "carve centre not finite");
        a = 20.0;
        if (j.contains("r") && (!finite_number(j, "r", a) || a < 0.0))
            return refuse<TerrainEdit>(why, "carve radius not a size");
        return TerrainEdit::carve_circle({x, y}, a);
    }
    if (kind == "add") {
        if (!finite_number(j, "x", x) || !finite_number(j, "y", y) || !finite_number(j, "r", a) || a < 0.0)
            return refuse<TerrainEdit>(why, "added earth not finite");
        Color color = Color::from_rgba8(138, 84, 45);
        if (const auto col = j.find("color"); col != j.end()) {
            if (!col->is_array() || col->size() != 4) return refuse<TerrainEdit>(why, "earth colour not four numbers");
            double parts[4];
            for (std::size_t i = 0; i < 4; ++i) {
                const nlohmann::json& v = (*col)[i];
                if (!v.is_number() || !std::isfinite(v.get<double>()))
                    return refuse<TerrainEdit>(why, "earth colour not finite");
                // Colour parts are the one value of an edit that is clamped and not refused: 1.5
                // becomes 1.0.
                parts[i] = std::clamp(v.get<double>(), 0.0, 1.0);
            }
            color = Color{parts[0], parts[1], parts[2], parts[3]};
        }
        return TerrainEdit::add_circle({x, y}, a, color);
    }
    if (kind == "rect") {
        if (!finite_number(j, "x", x) || !finite_number(j, "y", y) || !finite_number(j, "w", a) ||
            !finite_number(j, "h", b) || a < 0.0 || b < 0.0)
            return refuse<TerrainEdit>(why, "cut rectangle not finite");
        return TerrainEdit::carve_rect(Rect2{x, y, a, b});
    }
    if (kind == "girder") {
        if (!finite_number(j, "x", x) || !finite_number(j, "y", y) || !finite_number(j, "length", a) ||
            !finite_number(j, "thickness", b) || !finite_number(j, "angle", c) || a < 0.0 || b < 0.0)
            return refuse<TerrainEdit>(why, "girder not finite");
        return TerrainEdit::girder({x, y}, a, b, c);
    }
    return refuse<TerrainEdit>(why, "unknown edit type");
}

nlohmann::json blast_to_wire(Vec2 at, double radius, bool light) {
    nlohmann::json j{{"type", "blast"}, {"x", at.x}, {"y", at.y}, {"r", radius}};
    if (light) j["light"] = true;
    return j;
}

// The "type" key is not looked at, so the caller must have picked out the blasts already.
std::optional<Blast> blast_from_wire(const nlohmann::json& j, std::string* why) {
    Blast b;
    if (!j.is_object() || !finite_number(j, "x", b.at.x) || !finite_number(j, "y", b.at.y) ||
        !finite_number(j, "r", b.radius) || b.radius < 0.0)
        return refuse<Blast>(why, "blast not finite");
    // Only a picture: an oversized one is shown at the largest edit's size.
    b.radius = std::min(b.radius, TerrainEdits::MAX_EDIT_RADIUS);
    b.light = flag(j, "light");
    return b;
}

}  // namespace zorps::online_wire
