/*
 * Turns a running match into JSON records and a Base64 PNG, and puts such records back onto a
 * match. Export copies values straight out of the match, while import passes them through small
 * typed readers that give a fallback or nothing, then clamps, caps or looks them up. The order of
 * an import matters: terrain first, since its image sets the world size used for clamping, then
 * old mines and crates queued for removal before new ones are placed, and the turn state last,
 * since it asks whether the restored active creature lives. restore_turn_machine wraps that
 * import: it rebuilds teams and turn order before it and picks the machine's state after it.
 */
#include "modes/async_snapshot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/base64.hpp"
#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/ammo_table.hpp"
#include "services/debug_log.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
constexpr const char* TAG = "AsyncSnapshot";

// Falls back to the engine log when the match has no debug log service, so a refused value is
// still reported.
void warn(const MatchController& mc, const std::string& text) {
    if (DebugLog* log = services::debug_log(mc))
        log->warn(TAG, text);
    else
        engine_log(LogLevel::Warning, TAG, text);
}

// A finite number under `key`; `fallback` when absent. A value of another type or one that is
// not finite is refused with a log line and also gives `fallback`.
std::optional<double> number_at(const MatchController& mc, const json& obj, const char* key) {
    const auto it = obj.find(key);
    // An explicit null counts as absent, so it gives no log line.
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) {
        warn(mc, std::string("Checkpoint key ") + key + " is not a number; ignored");
        return std::nullopt;
    }
    const double v = it->get<double>();
    // Needed because the callers clamp what they get: std::clamp hands NaN back unchanged, as both
    // of its comparisons are false, and it would end up in a position or a health value.
    if (!std::isfinite(v)) {
        warn(mc, std::string("Checkpoint key ") + key + " is not finite; ignored");
        return std::nullopt;
    }
    return v;
}

double number_or(const MatchController& mc, const json& obj, const char* key, double fallback) {
    return number_at(mc, obj, key).value_or(fallback);
}

// Integers travel as JSON numbers; a real is taken when it is a whole number in range.
std::optional<int> int_at(const MatchController& mc, const json& obj, const char* key) {
    const std::optional<double> v = number_at(mc, obj, key);
    if (!v) return std::nullopt;
    // 3.0 passes and gives 3, while 2.5 is refused. The bounds keep the cast below inside a 32-bit
    // int; casting a double that does not fit is undefined behaviour.
    if (*v != std::floor(*v) || *v < -1.0e9 || *v > 1.0e9) {
        warn(mc, std::string("Checkpoint key ") + key + " is not a whole number; ignored");
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

int int_or(const MatchController& mc, const json& obj, const char* key, int fallback) {
    return int_at(mc, obj, key).value_or(fallback);
}

// Unlike the number readers this one refuses without a log line, and a number such as 0 or 1 is
// not taken as a boolean. The caller picks the default through value_or or a comparison.
std::optional<bool> bool_at(const json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// A value of another type is treated like a missing one, also without a log line.
std::optional<std::string> text_at(const json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Object keys are the decimal text of a team id.
std::optional<int> team_key(std::string_view key) {
    int v = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    // The whole key must be used up: "2" gives 2 and "-1" gives -1, but "2a", "+2" and " 2" give
    // nothing, as std::from_chars skips no blanks and takes no plus sign. A number too large for
    // int is refused through the error code.
    if (ec != std::errc{} || end != key.data() + key.size()) return std::nullopt;
    return v;
}

Vec2 world_size(const MatchController& mc) {
    // The loaded image decides the size; the match's own terrain_size stands in only while there
    // is no image.
    if (const PixelTerrain* t = mc.terrain(); t != nullptr && t->has_image())
        return {static_cast<double>(t->image()->width()), static_cast<double>(t->image()->height())};
    return {static_cast<double>(mc.terrain_size.x), static_cast<double>(mc.terrain_size.y)};
}

// Both borders count as inside. In a world of 2000 by 900, the point (-5, 950) becomes (0, 900).
Vec2 clamp_into_world(const MatchController& mc, Vec2 p) {
    const Vec2 size = world_size(mc);
    return {std::clamp(p.x, 0.0, size.x), std::clamp(p.y, 0.0, size.y)};
}

// A match outside a scene tree gives an empty list, so callers can loop without a check.
std::vector<Node*> group(const MatchController& mc, const char* name) {
    SceneTree* st = mc.tree();
    return st != nullptr ? st->nodes_in_group(name) : std::vector<Node*>{};
}

// Nodes in the group that are not a T are dropped by the cast, so the result holds no null
// pointers. Nodes already queued for deletion can still be in it, which is why the exporter tests
// for them.
template <typename T>
std::vector<T*> group_as(const MatchController& mc, const char* name) {
    std::vector<T*> out;
    for (Node* n : group(mc, name))
        if (T* t = dynamic_cast<T*>(n)) out.push_back(t);
    return out;
}

// The keys written here are the ones restore_zorps looks up, and "team" with "name" is how it
// finds the creature again. Renaming one means changing both places.
json zorp_entry(const ZorpActor& z) {
    const Vec2 p = z.global_position();
    return json{{"team", z.team_id()},       {"name", z.zorp_name()},          {"x", p.x},
                {"y", p.y},                {"vx", z.velocity.x},           {"vy", z.velocity.y},
                {"hp", z.health()},          {"alive", z.is_alive()},        {"facing", z.aim().facing},
                {"aim", z.aim().angle},      {"state", static_cast<int>(z.state())}};
}

// A crate's payload is carried through unchanged, except that a weapon it names must be one the
// catalogue knows and the whole of it stays small.
json checked_payload(const MatchController& mc, const json& entry) {
    const auto it = entry.find("payload");
    if (it == entry.end() || !it->is_object()) return json::object();
    // Measured as bytes of compact JSON text. A payload of exactly 1024 still passes; a larger one
    // is emptied as a whole, not cut.
    if (it->dump().size() > AsyncSnapshot::MAX_PAYLOAD_CHARS) {
        warn(mc, "Crate payload too large; emptied");
        return json::object();
    }
    json payload = *it;
    if (const auto w = payload.find("weapon_id"); w != payload.end()) {
        const Weapons* weapons = services::weapons(mc);
        // get_weapon returns a record, not a pointer, so an unknown id shows by the record
        // carrying a different id from the one asked for. Without a weapon catalogue no name can
        // be confirmed, and the name is dropped too.
        const bool known = w->is_string() && weapons != nullptr && weapons->get_weapon(w->get<std::string>()).id == w->get<std::string>();
        if (!known) {
            warn(mc, "Crate payload names a weapon the catalogue lacks; dropped");
            // Just this key goes; the rest of the payload stays as it came.
            payload.erase("weapon_id");
        }
    }
    return payload;
}

// Updates creatures that already stand in the match, found by team and name. It neither spawns nor
// removes any: a creature the list leaves out keeps its present state, and of two entries for the
// same creature the later one has the last word.
void restore_zorps(MatchController& mc, const json& list) {
    int seen = 0;
    for (const json& entry : list) {
        if (!entry.is_object()) {
            warn(mc, "Checkpoint creature entry is not an object; skipped");
            continue;
        }
        // Counts object entries even when they match no creature, which also bounds the number of
        // lookups, as each one scans the whole group. Entry 257 ends the loop.
        if (++seen > AsyncSnapshot::MAX_ZORPS) {
            warn(mc, "Checkpoint lists too many creatures; the rest skipped");
            break;
        }
        const int team = int_or(mc, entry, "team", -1);
        const std::string name = text_at(entry, "name").value_or("");
        ZorpActor* z = AsyncSnapshot::_find_zorp(mc, team, name);
        if (z == nullptr) continue;
        // The present position is the fallback for each coordinate on its own, so an entry with
        // just "x" moves the creature sideways and keeps its height.
        Vec2 p = z->global_position();
        p.x = number_or(mc, entry, "x", p.x);
        p.y = number_or(mc, entry, "y", p.y);
        z->set_global_position(clamp_into_world(mc, p));
        z->velocity = {number_or(mc, entry, "vx", 0.0), number_or(mc, entry, "vy", 0.0)};
        // No creature holds more than its most, however it was healed.
        const double hp = number_or(mc, entry, "hp", z->health());
        // The log line covers too much health; a negative value is raised to 0 without one. With a
        // most of 100, 140 becomes 100 and -5 becomes 0.
        if (hp > z->max_health()) warn(mc, "Checkpoint health above the creature's most; taken as its most");
        z->set_health(std::clamp(hp, 0.0, z->max_health()));
        // Reduced to a direction: -3 turns the creature to -1, while 0 and 7 turn it to 1. Without
        // the key it keeps facing as it does.
        if (const auto f = int_at(mc, entry, "facing")) z->face(*f < 0 ? -1 : 1);
        z->aim_at(number_or(mc, entry, "aim", z->aim().angle));
        z->release_input();
        // Dead only when the entry says false outright. A missing key or a value of another type
        // gives an empty optional, which differs from false, so the creature counts as alive.
        const bool alive = bool_at(entry, "alive") != std::optional<bool>(false);
        // A dead entry may still carry "hp" above zero, and that was applied a few steps earlier.
        // It is cleared before restore_life so health and life agree.
        if (!alive) z->set_health(0.0);
        z->restore_life(alive);
    }
}

// The entries of a mine or crate list that are objects with a position, at most `cap` of them,
// each position kept inside the world; the rest is skipped with a log line.
std::vector<std::pair<const json*, Vec2>> placed_entries(const MatchController& mc, const json& list, int cap,
                                                         const std::string& what) {
    // The pointers in the result point into `list`, so the list must outlive it and stay unchanged
    // while it is used. Both callers loop over the result while their own `list` argument is in
    // scope.
    std::vector<std::pair<const json*, Vec2>> out;
    for (const json& entry : list) {
        if (!entry.is_object()) {
            warn(mc, "Checkpoint " + what + " entry is not an object; skipped");
            continue;
        }
        // Counts accepted entries, so those skipped for having no position do not use up the cap.
        if (static_cast<int>(out.size()) >= cap) {
            warn(mc, "Checkpoint lists too many " + what + "s; the rest skipped");
            break;
        }
        const auto x = number_at(mc, entry, "x");
        const auto y = number_at(mc, entry, "y");
        // Both coordinates are required. A creature can keep its present position, but a mine or
        // crate is about to be created and has none to fall back on.
        if (!x || !y) {
            warn(mc, "Checkpoint " + what + " without a position; skipped");
            continue;
        }
        out.emplace_back(&entry, clamp_into_world(mc, {*x, *y}));
    }
    return out;
}

// Places new mines from the list and relies on import_checkpoint having queued the old ones for
// removal. The creatures are fetched once, as they serve every entry.
void restore_mines(MatchController& mc, const json& list) {
    const Weapons* weapons = services::weapons(mc);
    const std::vector<ZorpActor*> zorps = mc.creatures();
    for (const auto& [entry_ptr, at] : placed_entries(mc, list, AsyncSnapshot::MAX_MINES, "mine")) {
        const json& entry = *entry_ptr;
        WeaponRecord record;
        // Without a catalogue the record keeps its default values and the mine is still placed.
        if (weapons != nullptr) {
            const std::string id = text_at(entry, "weapon_id").value_or("mine");
            record = weapons->get_weapon(id);
            // An id the catalogue lacks comes back as a record with another id; the plain "mine"
            // is taken then, so the mine is kept rather than lost.
            if (record.id != id) record = weapons->get_weapon("mine");
        }
        const int owner = int_or(mc, entry, "owner_team", -1);
        ZorpActor* placer = nullptr;
        for (ZorpActor* z : zorps)
            if (z->team_id() == owner) {
                placer = z;
                break;
            }
        // When no creature has the owner's team, as with owner -1, the first creature of the match
        // stands in. With no creatures at all the placer stays null.
        if (placer == nullptr && !zorps.empty()) placer = zorps.front();
        // A mine counts as armed unless its entry says otherwise.
        const bool armed = bool_at(entry, "armed").value_or(true);
        ZorpMine* mine = mc.mode_host().spawn_mine(at, record, placer, {}, armed);
        // A landscape mine stays nobody's: the placer only gives it a body to come from.
        if (mine != nullptr) mine->owner_team_id = owner;
    }
}

void restore_crates(MatchController& mc, const json& list) {
    for (const auto& [entry_ptr, at] : placed_entries(mc, list, AsyncSnapshot::MAX_CRATES, "crate")) {
        const json& entry = *entry_ptr;
        int type = int_or(mc, entry, "type", 0);
        // The range is checked before the cast to CrateType, so a number outside 0 to 2 never
        // becomes an enum value. A type of 5 is logged and becomes 0.
        if (type < 0 || type > 2) {
            warn(mc, "Checkpoint crate of unknown type; taken as a weapon crate");
            type = 0;
        }
        const int lock = int_or(mc, entry, "allowed_team_id", -1);
        SupplyCrate* crate = mc.mode_host().place_crate(at, static_cast<CrateType>(type), lock, true);
        // Set after placing, so the checkpoint's payload replaces whatever the new crate holds. An
        // entry without a payload object leaves it with an empty one.
        if (crate != nullptr) crate->payload = checked_payload(mc, entry);
    }
}

void restore_turn_state(MatchController& mc, const json& state) {
    TurnMachine* tm = mc.turn_machine();
    if (tm == nullptr) return;
    // A missing flag switches sudden death off, whereas the time, the turn count and the cursor
    // below keep the machine's present values when their keys are missing.
    tm->sudden_death = bool_at(state, "sudden_death").value_or(false);
    tm->round_time_left = std::max(0.0, number_or(mc, state, "round_time_left", tm->round_time_left));
    tm->turn_count = std::max(0, int_or(mc, state, "turn_count", tm->turn_count));
    tm->_order_cursor = int_or(mc, state, "order_cursor", tm->_order_cursor);
    ZorpActor* active = AsyncSnapshot::_find_zorp(mc, int_or(mc, state, "active_team_id", -1),
                                                  text_at(state, "active_zorp_name").value_or(""));
    // Must run after restore_zorps, as it depends on who is dead or alive now. The turn mark goes
    // to the active creature if it lives, and input is switched off for all that are not DEAD, the
    // active one included; restore_turn_machine activates that one afterwards.
    for (ZorpActor* z : mc.creatures()) {
        if (z->state() == ZorpActor::State::DEAD) continue;
        z->show_turn(z == active && z->is_alive());
        z->enable_input(false);
    }
    // May be null or a dead creature. restore_turn_machine checks for both before it starts a
    // turn.
    tm->active_zorp = active;
}

}  // namespace

json AsyncSnapshot::export_action(const ZorpActor* zorp, const std::string& action_type, const std::string& weapon_id,
                                  double charge, const json& extra) {
    json a = json::object();
    a["type"] = action_type;
    a["team_id"] = zorp != nullptr ? zorp->team_id() : -1;
    a["zorp_name"] = zorp != nullptr ? zorp->zorp_name() : "";
    a["weapon_id"] = weapon_id;
    a["aim"] = zorp != nullptr ? zorp->aim().angle : 0.0;
    a["facing"] = zorp != nullptr ? zorp->aim().facing : 1;
    a["charge"] = charge;
    a["pos_x"] = zorp != nullptr ? zorp->global_position().x : 0.0;
    a["pos_y"] = zorp != nullptr ? zorp->global_position().y : 0.0;
    // Runs last so that a key in `extra` wins over a base key: an extra "charge" replaces the
    // argument. An `extra` that is not an object is ignored.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
}

json AsyncSnapshot::export_checkpoint(const MatchController& mc) {
    json cp = json::object();
    json zorps = json::array();
    for (ZorpActor* z : group_as<ZorpActor>(mc, "zorps")) zorps.push_back(zorp_entry(*z));
    cp["zorps"] = std::move(zorps);

    json ammo = json::object();
    // JSON object keys are text, so team 2 is stored under "2". team_key turns it back into a
    // number on import.
    for (const auto& [team, table] : mc.weapon_runtime().ammo_by_team) {
        json t;
        to_json(t, table);
        ammo[std::to_string(team)] = std::move(t);
    }
    cp["ammo_by_team"] = std::move(ammo);

    cp["wind"] = mc.wind() != nullptr ? mc.wind()->wind_force() : 0.0;
    cp["water"] = mc.terrain() != nullptr ? mc.terrain()->water_line_y : 0.0;
    const TurnMachine* tm = mc.turn_machine();
    cp["sudden_death"] = tm != nullptr && tm->sudden_death;
    cp["round_time_left"] = tm != nullptr ? tm->round_time_left : 0.0;
    cp["turn_count"] = tm != nullptr ? tm->turn_count : 0;
    cp["order_cursor"] = tm != nullptr ? tm->_order_cursor : -1;

    const ZorpActor* active = tm != nullptr ? tm->active_zorp_as<ZorpActor>() : nullptr;
    // Without an active creature the first team of the match is named, or -1 without teams, so
    // both keys are present in either case.
    if (active != nullptr) {
        cp["active_team_id"] = active->team_id();
        cp["active_zorp_name"] = active->zorp_name();
    } else {
        cp["active_team_id"] = mc.match_teams().empty() ? -1 : mc.match_teams().front().id;
        cp["active_zorp_name"] = "";
    }

    json remembered = json::object();
    for (const auto& [team, weapon] : mc.selected_weapon_by_team()) remembered[std::to_string(team)] = weapon;
    cp["selected_weapon_by_team"] = std::move(remembered);
    cp["selected_weapon_id"] = mc.selected_weapon_id();

    json mines = json::array();
    for (ZorpMine* m : group_as<ZorpMine>(mc, "mines")) {
        // Mines and crates a restore replaced are gone at the frame's end.
        if (!m->is_live() || m->is_queued_for_deletion()) continue;
        const Vec2 p = m->global_position();
        // A mine whose weapon has no id is written as "mine", the id restore_mines also falls back
        // to, so it comes back as a plain mine.
        mines.push_back(json{{"x", p.x},
                             {"y", p.y},
                             {"weapon_id", m->weapon.id.empty() ? std::string("mine") : m->weapon.id},
                             {"owner_team", m->owner_team_id},
                             {"armed", m->is_armed()}});
    }
    cp["mines"] = std::move(mines);

    json crates = json::array();
    for (SupplyCrate* c : group_as<SupplyCrate>(mc, "crates")) {
        // A crate that was picked up can still be in the group; writing it would bring it back on
        // restore.
        if (c->is_collected() || c->is_queued_for_deletion()) continue;
        const Vec2 p = c->global_position();
        crates.push_back(json{{"x", p.x},
                              {"y", p.y},
                              {"type", static_cast<int>(c->crate_type)},
                              {"payload", c->payload.is_object() ? c->payload : json::object()},
                              {"allowed_team_id", c->allowed_team_id}});
    }
    cp["crates"] = std::move(crates);
    cp["match_winner_id"] = mc.match_winner_id();
    cp["scheme_id"] = mc.scheme_id;
    return cp;
}

std::string AsyncSnapshot::export_terrain_b64(const MatchController& mc) {
    const PixelTerrain* t = mc.terrain();
    if (t == nullptr || !t->has_image()) return "";
    // A failed encoding gives the caller the same result as a match without an image.
    const std::vector<std::uint8_t> png = t->image()->encode_png();
    return png.empty() ? "" : base64_encode(png);
}

void AsyncSnapshot::import_terrain(MatchController& mc, const std::string& terrain_b64) {
    PixelTerrain* t = mc.terrain();
    if (t == nullptr || terrain_b64.empty()) return;
    const std::optional<std::vector<std::uint8_t>> bytes = base64_decode(terrain_b64);
    if (!bytes) {
        warn(mc, "Checkpoint terrain is not Base64; terrain kept");
        return;
    }
    // The expected size is taken from the match before anything is loaded, so an image of other
    // dimensions is refused and cannot resize the world under creatures that are already placed.
    const Vec2 size = world_size(mc);
    const PixelTerrain::IntSize expected{static_cast<int>(size.x), static_cast<int>(size.y)};
    const std::optional<Image> img = PixelTerrain::decode_terrain_png(*bytes, expected);
    if (!img || !t->load_from_image(*img, expected)) {
        warn(mc, "Checkpoint terrain is not a PNG of the match's size; terrain kept");
        return;
    }
    // The drawn water takes its height from the terrain, so the two agree after the image is
    // swapped. import_checkpoint sets both again when the record has its own "water".
    if (WaterPlane* water = mc.water_plane()) water->set_water_line(t->water_line_y);
}

void AsyncSnapshot::import_checkpoint(MatchController& mc, const json& state, const std::string& terrain_b64) {
    // This comes before the terrain, so a bad record changes nothing at all, even when the terrain
    // text beside it is good.
    if (!state.is_object()) {
        warn(mc, "Checkpoint is not an object; nothing applied");
        return;
    }
    if (!terrain_b64.empty()) import_terrain(mc, terrain_b64);

    // A missing wind keeps the present force. The result is held to -1 to 1, so 1.7 becomes 1.
    if (WindService* wind = mc.wind()) wind->set_wind_force(std::clamp(number_or(mc, state, "wind", wind->wind_force()), -1.0, 1.0));

    if (PixelTerrain* t = mc.terrain()) {
        if (const auto water = number_at(mc, state, "water")) {
            // The line is clamped to the world's height and then handed to the water plane and the
            // weather as well. Each holds its own copy to be set, so a new holder of the water
            // line must be added here too.
            t->water_line_y = std::clamp(*water, 0.0, world_size(mc).y);
            if (WaterPlane* w = mc.water_plane()) w->set_water_line(t->water_line_y);
            if (WeatherFX* w = mc.weather()) w->set_water_line(t->water_line_y);
        }
    }

    if (const auto it = state.find("ammo_by_team"); it != state.end() && it->is_object()) {
        auto& ammo = mc.weapon_runtime().ammo_by_team;
        // The table is replaced, not merged: a team the record leaves out has no entry afterwards.
        // When "ammo_by_team" is missing or not an object, the present ammunition stays.
        ammo.clear();
        for (auto e = it->begin(); e != it->end(); ++e) {
            const std::optional<int> team = team_key(e.key());
            if (!team) {
                warn(mc, "Checkpoint ammo key " + e.key() + " is not a team id; skipped");
                continue;
            }
            if (!e.value().is_object()) continue;
            AmmoTable table;
            from_json(e.value(), table);
            ammo[*team] = std::move(table);
        }
    }

    if (const auto it = state.find("selected_weapon_by_team"); it != state.end() && it->is_object()) {
        // Collected aside and handed over in one call, so the old memory is replaced as a whole,
        // without the skipped entries.
        std::map<int, std::string> table;
        for (auto e = it->begin(); e != it->end(); ++e) {
            const std::optional<int> team = team_key(e.key());
            if (!team || !e.value().is_string()) {
                warn(mc, "Checkpoint weapon memory entry " + e.key() + " unusable; skipped");
                continue;
            }
            table[*team] = e.value().get<std::string>();
        }
        mc.mode_host().set_selected_weapon_by_team(std::move(table));
    }

    if (const auto id = text_at(state, "selected_weapon_id")) mc.set_selected_weapon_id(*id);
    // Values below -2 are raised to it, so -7 becomes -2. Without the key the present winner
    // stays.
    if (const auto winner = int_at(mc, state, "match_winner_id")) mc.mode_host().set_match_winner_id(std::max(-2, *winner));

    if (const auto it = state.find("zorps"); it != state.end() && it->is_array()) restore_zorps(mc, *it);

    // The old mines and crates must be queued before the new ones are placed, or the new ones
    // would be in these groups and be removed with them. They go even when the record lists none.
    for (Node* n : group(mc, "mines")) n->queue_free();
    for (Node* n : group(mc, "crates")) n->queue_free();
    if (const auto it = state.find("mines"); it != state.end() && it->is_array()) restore_mines(mc, *it);
    if (const auto it = state.find("crates"); it != state.end() && it->is_array()) restore_crates(mc, *it);

    // Last, since it marks the active creature by its restored life.
    restore_turn_state(mc, state);
}

void AsyncSnapshot::restore_turn_machine(MatchController& mc, const json& state, const SchemeRecord& scheme) {
    TurnMachine* tm = mc.turn_machine();
    if (tm == nullptr) return;
    tm->teams_data.clear();
    for (const TeamRecord& t : mc.match_teams()) tm->teams_data.push_back(TurnTeam{t.id, t.zorp_names});
    tm->scheme = scheme;
    tm->turn_time = scheme.turn_time;
    tm->retreat_time = scheme.retreat_time;
    tm->_pending_winner = TurnMachine::NO_RESULT;
    // Built before the import, so that the cursor and turn count from the record are written after
    // it and are the values that stay.
    tm->_build_turn_order();
    // A state that is not an object becomes an empty one. The import then still runs: mines and
    // crates are cleared, no creature is active, and the machine goes on to the next turn.
    const json applied = state.is_object() ? state : json::object();
    // No terrain is passed here, so a caller that wants the saved image must import it separately.
    import_checkpoint(mc, applied);
    ZorpActor* active = tm->active_zorp_as<ZorpActor>();
    // A living active creature gets the scheme's full turn time, since the record holds no time
    // left for the turn. set_active comes after the import because restore_turn_state has just
    // switched input off.
    if (active != nullptr && active->is_alive()) {
        tm->state = TurnMachine::State::ACTIVE;
        tm->_time_remaining = tm->turn_time;
        active->set_active(true);
    } else {
        // Taken when the active creature is missing or dead. The state is set first, so _next_turn
        // begins from BETWEEN.
        tm->state = TurnMachine::State::BETWEEN;
        tm->_next_turn();
    }
}

// Dead creatures are found too, which restore_zorps needs to bring one back to life. If two in a
// team share a name, the first in group order is returned, so names should be unique within a
// team.
ZorpActor* AsyncSnapshot::_find_zorp(const MatchController& mc, int team_id, const std::string& zorp_name) {
    for (ZorpActor* z : group_as<ZorpActor>(mc, "zorps"))
        if (z->team_id() == team_id && z->zorp_name() == zorp_name) return z;
    return nullptr;
}

}  // namespace zorps
