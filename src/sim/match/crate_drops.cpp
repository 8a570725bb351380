/*
 * Runs a match's supply crates, rising water, creature speech and HUD text, working on the
 * MatchController reached through _mc. Random drops and the objective crate both pass through
 * _spawn_crate_at, which connects the pickup to _on_crate_picked; that handler heals or adds
 * ammunition and then shows the result. Drops and crate contents draw from _mc._rng, while speech
 * draws from cosmetic_random, so a spoken line does not shift the match's own draws.
 */
#include "sim/match/crate_drops.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/match/match_view.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"

namespace zorps {

namespace {

constexpr Color HEAL_NUMBER_COLOR{0.4, 1.0, 0.45};
constexpr Color PLACEMENT_COLOR{0.55, 0.95, 0.75};
constexpr Color BETWEEN_TURNS_COLOR{0.85, 1.0, 0.75};

// Changes ASCII letters only. Bytes from 0x80 up belong to multi-byte UTF-8 characters and stay as
// they are, so "é" is kept in lower case.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The first `n` characters of a UTF-8 text (never a split character).
std::string first_chars(const std::string& s, std::size_t n) {
    // Here i counts bytes and count counts characters: each round takes a lead byte and then its
    // continuation bytes (10xxxxxx). With n = 2, "aéb" is cut after three bytes, giving "aé".
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return s.substr(0, i);
}

// Maps a weapon id to the name of the creature's action animation; an id in no row plays "fire".
const char* action_for_weapon(const std::string& id) {
    struct Row {
        const char* anim;
        std::initializer_list<const char*> ids;
    };
    static const Row rows[] = {
        {"punch", {"enzyme_punch"}},
        {"bat", {"slap_stick", "prod"}},
        {"throw", {"culture_grenade", "petrol_bomb", "holy_hand_culture", "spore_cluster", "dynamite", "mine", "ming_vase"}},
        {"dig", {"enzyme_torch", "flamethrower", "ribosome_drill", "scaffold"}},
        {"rope", {"pilus_rope", "elastic_pilus"}},
        {"jump", {"kamikaze_zorp", "mitosis_warp"}},
    };
    for (const Row& row : rows)
        for (const char* w : row.ids)
            if (id == w) return row.anim;
    return "fire";
}

}  // namespace

// --- crates ------------------------------------------------------------------------------------

void CrateDrops::_maybe_drop_crate() {
    // The order of draws is fixed: chance, then x, then kind. A failed chance takes one draw and a
    // drop takes three, so reordering them changes what a given seed produces.
    const double chance = _mc._raw_scheme().crate_chance;
    if (_mc._rng.randf() > chance) return;
    const PixelTerrain* t = _mc._terrain.get();
    const double width = t != nullptr && t->width() > 0 ? t->width() : _mc.terrain_size.x;
    const double x = _mc._rng.randf_range(DROP_MARGIN, width - DROP_MARGIN);
    const double kind = _mc._rng.randf();
    // One draw splits the types: below 0.3 is health, from 0.3 to below 0.5 utility, the rest
    // weapon. A draw of 0.42 gives a utility crate.
    const CrateType type = kind < 0.3 ? CrateType::HEALTH : (kind < 0.5 ? CrateType::UTILITY : CrateType::WEAPON);
    _spawn_crate_at({x, DROP_Y}, type, -1);
    _mc._play_sfx("crate");
}

// Builds the crate completely before add_child hands its ownership to the match; the returned
// pointer does not own it. The pickup handler captures this object, which must therefore still
// exist when a crate is picked up.
SupplyCrate* CrateDrops::_spawn_crate_at(Vec2 position, CrateType type, int team_lock, bool resting) {
    auto made = std::make_unique<SupplyCrate>();
    PixelTerrain* t = _mc._terrain.get();
    made->terrain = t;
    made->crate_type = type;
    made->allowed_team_id = team_lock;
    made->water_line_y = t != nullptr ? t->water_line_y : NO_TERRAIN_WATER_Y;
    made->set_position(position);
    made->velocity = {0.0, 40.0};
    if (resting) made->rest_from_start();
    made->picked_up.connect(_mc.handle(), [this](SupplyCrate* crate, ZorpActor* zorp) { _on_crate_picked(crate, zorp); });
    return _mc.add_child(std::move(made));
}

SupplyCrate* CrateDrops::spawn_objective_crate() {
    // Since y grows downward, the offset puts the crate 140 units above the spawn position. It is
    // locked to team 0, the team whose pickup sets the crate_collected flag below.
    return _spawn_crate_at(_mc._spawn_position(3, 5) + Vec2{0.0, -140.0}, CrateType::HEALTH, 0);
}

void CrateDrops::_on_crate_picked(SupplyCrate* crate, ZorpActor* zorp) {
    if (crate == nullptr || zorp == nullptr) return;
    _mc._play_sfx("crate", 1.2);
    _mc._play_sfx("crate_land", 1.1);
    std::string text = "Crate";
    const Weapons* weapons = services::weapons(_mc);
    switch (crate->crate_type) {
        case CrateType::HEALTH: {
            // A creature above its full health keeps it: a health crate never takes any away.
            const double healed = zorp->heal(HEALTH_GRANT);
            if (healed > 0.0) {
                char line[48];
                // Rounded up so that a small heal never reads "+0": 0.3 shows as "+1 Health". The
                // floating number gets the amount negated, as damage below zero.
                std::snprintf(line, sizeof line, "+%d Health", static_cast<int>(std::ceil(healed)));
                text = line;
                VFX::damage_number(&_mc, zorp->global_position(), -healed, HEAL_NUMBER_COLOR);
            } else {
                text = "Health (full)";
            }
            break;
        }
        case CrateType::WEAPON:
        case CrateType::UTILITY: {
            const bool utility = crate->crate_type == CrateType::UTILITY;
            // These ids stand in when there is no weapons service, and then no random draw is
            // taken.
            std::string id = utility ? "pilus_rope" : "dynamite";
            if (weapons != nullptr)
                id = utility ? weapons->pick_crate_utility(_mc._rng) : weapons->pick_crate_weapon(_mc._rng);
            const int stock = _mc._weapon_runtime.get_ammo(zorp->team_id(), id);
            // An unlimited stock stays unlimited; anything else gains one use.
            if (!AmmoTable::is_unlimited(stock)) _mc._weapon_runtime.ammo_by_team[zorp->team_id()].set(id, stock + 1);
            const WeaponRecord rec = weapons != nullptr ? weapons->get_weapon(id) : WeaponRecord{};
            text = !rec.display_name.empty() ? rec.display_name : (utility ? "Utility" : "Weapon");
            break;
        }
    }
    VFX::speech(&_mc, zorp->global_position(), text);
    _mc._flash(upper(text), 1.35);
    // Any crate picked up by team 0 sets the flag and raises the signal, whatever its type and
    // however it was spawned.
    if (zorp->team_id() == 0) {
        _mc._mission_flags["crate_collected"] = true;
        MatchController::ObjectiveData data;
        data.match = &_mc;
        _mc.objective_updated.emit("crate_collected", data);
    }
}

// --- water -------------------------------------------------------------------------------------

void CrateDrops::_rise_water(double delta) {
    const PixelTerrain* t = _mc._terrain.get();
    const TurnMachine* tm = _mc._turn_machine.get();
    if (t == nullptr || tm == nullptr) return;
    // The water rises as y falls, and max stops it at WATER_STOP_Y. With a rate of 20 and a delta
    // of 0.1, a line at 600 moves to 598 if the stop lies higher up.
    hand_on_water_line(std::max(WATER_STOP_Y, t->water_line_y - tm->water_rise_rate * delta));
}

// Creatures, crates, the water plane and the weather are each told the line separately, so a
// change has to pass through here to keep them in step. The terrain's value is also what
// _spawn_crate_at gives to later crates.
void CrateDrops::hand_on_water_line(double y) {
    if (PixelTerrain* t = _mc._terrain.get()) t->water_line_y = y;
    if (SceneTree* st = _mc.tree()) {
        for (ZorpActor* z : st->nodes_in_group_as<ZorpActor>("zorps")) z->set_water_line(y);
        for (SupplyCrate* c : st->nodes_in_group_as<SupplyCrate>("crates")) c->water_line_y = y;
    }
    if (WaterPlane* water = _mc._water_plane.get()) water->set_water_line(y);
    if (WeatherFX* weather = _mc._weather.get()) weather->set_water_line(y);
}

// --- speech and the HUD ------------------------------------------------------------------------

void CrateDrops::_say(ZorpActor* zorp, const std::string& event) {
    if (zorp == nullptr || event.empty()) return;
    const SceneTree* st = _mc.tree();
    const std::uint64_t now = st != nullptr ? st->now_msec() : 0;
    const bool urgent = event == "death" || event == "drown" || event == "victory";
    // One hold time is shared by all creatures, so an ordinary line is dropped while another's
    // hold lasts. Death, drown and victory ignore the hold but start one of their own.
    if (!urgent && now < _speech_cool_msec) return;
    _speech_cool_msec = now + (urgent ? URGENT_SPEECH_HOLD_MSEC : SPEECH_HOLD_MSEC);
    const TeamRecord team = _mc._team_data(zorp->team_id());
    const std::string bank = team.speech_bank.empty() ? std::string("british_lab") : team.speech_bank;
    const std::string line = Teams::speech_line(bank, event);
    // Text and voice are looked up separately, and either may be missing without silencing the
    // other.
    if (!line.empty()) VFX::speech(&_mc, zorp->global_position(), line);
    const std::string voice = Teams::speech_voice_key(bank, event);
    if (!voice.empty()) _mc._play_sfx(voice, cosmetic_random().randf_range(0.94, 1.08));
}

void CrateDrops::_say_by_chance(ZorpActor* zorp, const std::string& event, double chance) {
    if (cosmetic_random().randf() < chance) _say(zorp, event);
}

std::string CrateDrops::_team_health_summary() const {
    std::string out;
    const std::vector<ZorpActor*> living = _mc._living_zorps();
    // Teams keep the match order, and one with no living creature is left out. Health is summed
    // before rounding down: a team "Red" with creatures at 50.5 and 49.9 reads "Red 100(2)".
    for (const TeamRecord& team : _mc._teams.match_teams()) {
        double total = 0.0;
        int count = 0;
        for (const ZorpActor* z : living) {
            if (z->team_id() != team.id) continue;
            total += z->health();
            ++count;
        }
        if (count == 0) continue;
        char item[96];
        // Ten characters take at most 40 bytes of valid UTF-8, which leaves the buffer room for
        // both numbers.
        std::snprintf(item, sizeof item, "%s %d(%d)", first_chars(team.name.empty() ? "Team" : team.name, 10).c_str(),
                      static_cast<int>(std::floor(total)), count);
        if (!out.empty()) out += "   ";
        out += item;
    }
    if (const TurnMachine* tm = _mc._turn_machine.get(); tm != nullptr && tm->sudden_death) {
        if (!out.empty()) out += "   ";
        out += "SD";
    }
    return out;
}

void CrateDrops::_update_hud() {
    MatchView* hud = _mc.view();
    if (hud == nullptr) return;
    const double wind = _mc._wind ? _mc._wind->wind_force() : 0.0;
    // Placement is handled before the turn machine is looked at, so its prompt shows even without
    // one. A queue of 8 at index 3 reads "5 LEFT".
    if (_mc._spawning.placing()) {
        const int left = std::max(0, static_cast<int>(_mc._spawning.place_queue().size()) - _mc._spawning.place_index());
        char line[64];
        std::snprintf(line, sizeof line, "CLICK TO PLACE \u00b7 %d LEFT", left);
        hud->update_match(line, 0, wind, "Placement", _team_health_summary(), false, PLACEMENT_COLOR);
        return;
    }
    const TurnMachine* tm = _mc._turn_machine.get();
    // Returning here leaves the last HUD text standing once the match is over.
    if (tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER) return;

    const ZorpActor* z = _mc.active_creature();
    const std::string name = z != nullptr ? _mc._team_name(z->team_id()) + " \u00b7 " + z->zorp_name() : std::string("...");
    const Color color = z != nullptr ? z->team_color() : BETWEEN_TURNS_COLOR;
    const std::string& weapon_id = _mc._aiming.selected_weapon_id();
    const Weapons* weapons = services::weapons(_mc);
    const WeaponRecord rec = weapons != nullptr ? weapons->get_weapon(weapon_id) : WeaponRecord{};
    const std::string weapon_name = rec.display_name.empty() ? weapon_id : rec.display_name;
    // Between turns no team holds the weapon: its name alone, not a count of nobody's stock.
    std::string weapon_text = weapon_name;
    if (z != nullptr) {
        const int stock = _mc._weapon_runtime.get_ammo(z->team_id(), weapon_id);
        // A negative stock means unlimited and is shown as the infinity sign.
        weapon_text += "  \u00d7" + (stock < 0 ? std::string("\u221e") : std::to_string(stock));
    }
    // Remaining time is rounded up, so 0.2 still shows 1 and the clock reads 0 only when the time
    // has run out.
    hud->update_match(name, static_cast<int>(std::ceil(tm->_time_remaining)), wind, weapon_text,
                      _team_health_summary(), tm->state == TurnMachine::State::RETREAT, color);
    hud->set_weapon_tip(rec.notes, weapon_name);
}

void CrateDrops::_play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id) {
    // A creature already queued for deletion still has a valid pointer, so the null test alone
    // would not keep it from starting an action.
    if (zorp == nullptr || zorp->is_queued_for_deletion()) return;
    zorp->play_action(action_for_weapon(weapon_id), 0.4);
}

}  // namespace zorps
