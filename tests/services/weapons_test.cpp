/*
 * Pins the built-in weapon catalogue to a full table of expected values and checks the ways of
 * reading it: by id, by panel and through JSON. The reference rows already hold what the boost and
 * era rules leave behind, so one test compares whole records and others look at single rules.
 * get_weapon hands out a copy while find and the panel lists point at shared rows, and several
 * tests turn on that difference. The last part checks that a WeaponDef written out as a dictionary
 * can be read back as a WeaponRecord.
 */
#include "services/weapons.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace zorps {
namespace {

// One expected weapon. The fields before extra are spelled out for each row, and what neither they
// nor extra set is expected at the WeaponRecord default. Rows are filled by position, so moving a
// field here means reordering the values in the whole table.
struct Row {
    const char* id;
    const char* display_name;
    const char* panel;
    int panel_slot;
    const char* behavior_type;
    int default_ammo;
    double damage;
    double blast_radius;
    bool wind_affected;
    const char* crate_rarity;
    double ai_weight;
    const char* era;
    const char* notes;
    // Applied to the expected record after the plain fields, to set values that have no column of
    // their own. It is null when there are none; for dynamite it sets drop_and_run and a fuse of
    // 5.
    std::function<void(WeaponRecord&)> extra;
};

// The catalogue as it must be held after the row rules, in registration order.
const std::vector<Row>& expected_rows() {
    // Static, so the rows are built on the first call and the returned reference stays valid
    // afterwards. The numbers are final ones: a boosted weapon is listed with its multiplied and
    // rounded damage and radius, and a later-era weapon with ammo 0 and rarity never, even if it
    // was registered with something else.
    static const std::vector<Row> rows = {
        {"cytokine_jet", "Jet Pack", "UTIL", 0, "utility", 2, 0, 0, false, "uncommon", 0.6, "classic", "Fuel flight",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"spore_bazooka", "Bazooka", "F1", 0, "projectile", -1, 92, 98, true, "never", 1.2, "classic",
         "Wind-affected rocket",
         [](WeaponRecord& w) {
             w.projectile_speed = 1650;
             w.gravity_scale = 0.5;
         }},
        {"homing_antibody", "Homing Missile", "F1", 1, "projectile", 1, 85, 71, true, "uncommon", 1.05, "classic",
         "High arc, then homes",
         [](WeaponRecord& w) {
             w.projectile_speed = 1080;
             w.gravity_scale = 0.52;
             w.homing = true;
             w.homing_turn = 195;
             w.homing_fuel = 6.2;
             w.homing_delay = 0.88;
             w.homing_ramp = 0.95;
         }},
        {"culture_mortar", "Mortar", "F1", 2, "lobbed", 2, 47, 41, true, "common", 0.9, "classic",
         "Arcing shell with bomblets",
         [](WeaponRecord& w) {
             w.projectile_speed = 1320;
             w.gravity_scale = 0.66;
             w.cluster_count = 5;
         }},
        {"spore_cluster", "Cluster Bomb", "F1", 3, "lobbed", 2, 53, 49, false, "common", 0.95, "classic",
         "Main blast then bomblets",
         [](WeaponRecord& w) {
             w.fuse_seconds = 3;
             w.projectile_speed = 920;
             w.gravity_scale = 0.72;
             w.cluster_count = 8;
         }},
        {"culture_grenade", "Grenade", "F2", 0, "lobbed", -1, 73, 63, false, "never", 1.1, "classic", "Timed lob",
         [](WeaponRecord& w) {
             w.fuse_seconds = 3;
             w.projectile_speed = 640;
         }},
        {"petrol_bomb", "Petrol Bomb", "F2", 1, "lobbed", 0, 21, 34, false, "never", 0.85, "later",
         "Molotov — later-era",
         [](WeaponRecord& w) {
             w.projectile_speed = 700;
             w.leaves_fire = true;
         }},
        {"seismic_quake", "Earthquake", "F2", 2, "strike", 0, 0, 0, false, "never", 0.5, "later",
         "Map shake — later-era", [](WeaponRecord& w) { w.delay_turns = 2; }},
        {"serum_shotgun", "Shotgun", "F3", 0, "hitscan", 5, 32, 24, false, "common", 1.1, "classic",
         "Two terrain-digging shots",
         [](WeaponRecord& w) {
             w.retreat_ends_turn = false;
             w.shots = 2;
         }},
        {"pipette_pistol", "Handgun", "F3", 1, "hitscan", 5, 5, 8, false, "common", 0.55, "classic",
         "Six tap-fire shots",
         [](WeaponRecord& w) {
             w.retreat_ends_turn = false;
             w.shots = 6;
         }},
        {"auto_injector", "Uzi", "F3", 2, "hitscan", 2, 5, 6, false, "common", 0.7, "classic", "Spray",
         [](WeaponRecord& w) {
             w.shots = 20;
             w.spray_interval = 0.065;
             w.spray_spread = 4.5;
             w.spray_recoil = 0.22;
         }},
        {"culture_minigun", "Minigun", "F3", 3, "hitscan", 0, 5, 6, false, "never", 0.8, "later",
         "Heavy spray — later-era",
         [](WeaponRecord& w) {
             w.delay_turns = 1;
             w.shots = 55;
             w.spray_interval = 0.072;
             w.spray_spread = 5.5;
             w.spray_recoil = 0.38;
         }},
        {"enzyme_punch", "Fire Punch", "F4", 0, "melee", -1, 30, 0, false, "never", 0.8, "classic", "Leap uppercut",
         nullptr},
        {"kamikaze_zorp", "Kamikaze", "F4", 1, "melee", -1, 90, 72, false, "never", 0.55, "classic",
         "Fly through terrain, then boom", nullptr},
        {"prod", "Prod", "F4", 2, "melee", -1, 0, 0, false, "never", 0.9, "classic", "Shove off edges", nullptr},
        {"slap_stick", "Baseball Bat", "F4", 3, "melee", 2, 30, 0, false, "uncommon", 0.9, "classic", "Knockback bat",
         nullptr},
        {"dynamite", "Dynamite", "F5", 0, "placed", 2, 100, 76, false, "common", 1, "classic", "Drop and run",
         [](WeaponRecord& w) {
             w.drop_and_run = true;
             w.fuse_seconds = 5;
         }},
        {"mine", "Mine", "F5", 1, "placed", 2, 61, 51, false, "common", 0.9, "classic", "Proximity mine",
         [](WeaponRecord& w) { w.drop_and_run = true; }},
        {"culture_sheep", "Sheep", "F5", 2, "walker", 1, 100, 68, false, "uncommon", 1, "classic",
         "Bounce-run · Space to boom", nullptr},
        {"ming_vase", "Ming Vase", "F5", 3, "placed", 0, 71, 61, false, "never", 0.2, "later", "Later-era joke item",
         [](WeaponRecord& w) { w.cluster_count = 6; }},
        {"air_strike", "Air Strike", "F6", 0, "strike", 1, 68, 59, true, "uncommon", 0.9, "classic",
         "Five bombs — imprecise", [](WeaponRecord& w) { w.delay_turns = 1; }},
        {"carpet_bomb", "Carpet Bomb", "F6", 1, "strike", 0, 61, 54, true, "never", 0.5, "later", "Later-era carpet",
         [](WeaponRecord& w) { w.delay_turns = 2; }},
        {"enzyme_torch", "Blowtorch", "F7", 0, "utility", 3, 15, 8, false, "common", 0.8, "classic",
         "Aim first · hold Fire to dig straight",
         [](WeaponRecord& w) {
             w.retreat_ends_turn = false;
             w.channel = true;
         }},
        {"ribosome_drill", "Pneumatic Drill", "F7", 1, "utility", 2, 0, 0, false, "common", 0.75, "classic",
         "Hold fire to drill down",
         [](WeaponRecord& w) {
             w.retreat_ends_turn = false;
             w.channel = true;
         }},
        {"scaffold", "Girder", "F7", 2, "utility", 3, 0, 0, false, "common", 0.55, "classic",
         "Click to place steel cover · Aim rotates", [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"flamethrower", "Flamethrower", "F7", 3, "utility", 0, 10, 12, false, "never", 0.7, "later",
         "Later-era flame cone",
         [](WeaponRecord& w) {
             w.retreat_ends_turn = false;
             w.channel = true;
         }},
        {"pilus_rope", "Ninja Rope", "F8", 0, "utility", 5, 0, 0, false, "common", 1.3, "classic", "Swing rope",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"elastic_pilus", "Bungee", "F8", 1, "utility", 2, 0, 0, false, "common", 0.7, "classic", "Safe drop tether",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"sporechute", "Parachute", "F8", 2, "utility", -1, 0, 0, false, "never", 0.9, "classic", "Wind parachute",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"mitosis_warp", "Teleport", "F8", 3, "utility", 2, 0, 0, false, "common", 1, "classic",
         "Click a spot to warp", nullptr},
        {"holy_hand_culture", "Holy Grenade", "F9", 0, "lobbed", 0, 118, 71, false, "never", 1.1, "later",
         "Later-era big boom",
         [](WeaponRecord& w) {
             w.fuse_seconds = 3;
             w.projectile_speed = 680;
         }},
        {"concrete_culture_idol", "Vaduraro Rodudo", "F9", 1, "strike", 0, 118, 85, false, "never", 0.35, "later",
         "Later-era anvil", [](WeaponRecord& w) { w.delay_turns = 4; }},
        {"nuclear_test", "Nuclear Test", "F9", 2, "meta", 0, 0, 0, false, "never", 0.4, "later",
         "Later-era water rise", [](WeaponRecord& w) { w.delay_turns = 3; }},
        {"pandemic_rain", "Meteor Storm", "F9", 3, "strike", 0, 47, 43, false, "never", 0.3, "later",
         "Later-era chaos rain", [](WeaponRecord& w) { w.delay_turns = 4; }},
        {"skip_go", "Skip Turn", "F10", 0, "meta", -1, 0, 0, false, "never", 0.2, "classic", "End turn",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
        {"surrender", "Surrender", "F10", 1, "meta", -1, 0, 0, false, "never", 0, "classic", "Forfeit team",
         [](WeaponRecord& w) { w.retreat_ends_turn = false; }},
    };
    return rows;
}

// Ids whose quorls_name must be filled in and differ from display_name. For the other 28 rows the
// two names must be equal, so giving a weapon a separate name, or taking it away, means changing
// this set too.
const std::set<std::string> TRIBUTE_ROWS = {"ming_vase",    "enzyme_torch", "flamethrower", "holy_hand_culture",
                                            "nuclear_test", "skip_go",      "carpet_bomb",  "pandemic_rain"};

// Walks the catalogue and the reference side by side, so a row in the wrong place fails just as a
// wrong value does. The size checks have to end the test, because the loop uses one index for both
// lists.
TEST(Weapons, EveryRowHoldsItsValuesAfterTheRowRules) {
    const Weapons weapons;
    const auto& rows = expected_rows();
    ASSERT_EQ(weapons.by_id().size(), rows.size());
    ASSERT_EQ(rows.size(), 36u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.id);
        const WeaponRecord& held = weapons.by_id()[i];
        // Starting from the defaults means that fields left out of the table are checked as well.
        // Dynamite, for example, must still have the default homing and spray values.
        WeaponRecord want;
        want.id = r.id;
        want.display_name = r.display_name;
        // Taken from the catalogue itself, so this field is equal by construction when the whole
        // records are compared.
        want.quorls_name = held.quorls_name;  // checked below
        want.panel = r.panel;
        want.panel_slot = r.panel_slot;
        want.behavior_type = r.behavior_type;
        want.default_ammo = r.default_ammo;
        want.damage = r.damage;
        want.blast_radius = r.blast_radius;
        want.wind_affected = r.wind_affected;
        want.crate_rarity = r.crate_rarity;
        want.ai_weight = r.ai_weight;
        want.era = r.era;
        want.notes = r.notes;
        // Calling an empty std::function throws, and rows without further settings hold nullptr.
        if (r.extra) r.extra(want);
        EXPECT_EQ(held, want);

        if (TRIBUTE_ROWS.count(r.id)) {
            EXPECT_NE(held.quorls_name, held.display_name);
            EXPECT_FALSE(held.quorls_name.empty());
        } else {
            EXPECT_EQ(held.quorls_name, held.display_name);
        }
    }
}

// The boost multiplies damage by 1.18 and radius by 1.22 and rounds both to whole numbers. For
// spore_bazooka 78 x 1.18 = 92.04 becomes 92 and 80 x 1.22 = 97.6 becomes 98. Projectile and
// placed rows get it, while melee, hitscan and utility rows keep the values they were registered
// with.
TEST(Weapons, BoostRuleOnlyTouchesExplosiveBehaviours) {
    const Weapons weapons;
    struct Case {
        const char* id;
        double damage;
        double radius;
    };
    const Case cases[] = {
        {"spore_bazooka", 92, 98},  // 78 x 1.18, 80 x 1.22
        {"dynamite", 100, 76},      // 100.3 and 75.64 round to nearest
        {"ming_vase", 71, 61},      // 70.8 up, 61 exactly
        {"petrol_bomb", 21, 34},
        {"kamikaze_zorp", 90, 72},  // melee: never boosted
        {"serum_shotgun", 32, 24},  // hitscan
        {"enzyme_torch", 15, 8},    // utility
        {"pipette_pistol", 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const WeaponRecord w = weapons.get_weapon(c.id);
        // Exact comparison works because the expected values are whole numbers, which a double
        // holds without error.
        EXPECT_EQ(w.damage, c.damage);
        EXPECT_EQ(w.blast_radius, c.radius);
    }
    const WeaponRecord bazooka = weapons.get_weapon("spore_bazooka");
    EXPECT_EQ(bazooka.projectile_speed, 1650);
    EXPECT_EQ(bazooka.gravity_scale, 0.5);
}

// The era overrides what a row was registered with: a later row ends up with no ammo and rarity
// never, which also keeps it out of weapon crates. Giving such a row ammo therefore has no effect
// as long as its era stays later.
TEST(Weapons, EraRuleEmptiesLaterRowsWhateverTheyWereGiven) {
    const Weapons weapons;
    int later = 0;
    for (const WeaponRecord& w : weapons.by_id()) {
        if (w.era != "later") continue;
        ++later;
        SCOPED_TRACE(w.id);
        EXPECT_EQ(w.default_ammo, 0);
        EXPECT_EQ(w.crate_rarity, "never");
        EXPECT_FALSE(weapons.is_classic(w.id));
    }
    // Without this count the test would pass if no row were marked later, since the loop would
    // then check nothing. Moving a weapon from one era to the other changes the number.
    EXPECT_EQ(later, 10);
    // Both were registered with one use.
    EXPECT_EQ(weapons.get_weapon("holy_hand_culture").default_ammo, 0);
    EXPECT_EQ(weapons.get_weapon("culture_minigun").default_ammo, 0);
}

// Edits to the returned record must not reach the catalogue: with damage set to 1 on the copy, a
// fresh lookup still gives 100. The checks also go through find and the panel list, because those
// two expose the shared row and would show a change at once.
TEST(Weapons, GetWeaponHandsOutADeepCopy) {
    const Weapons weapons;
    WeaponRecord w = weapons.get_weapon("dynamite");
    w.damage = 1;
    w.notes = "changed";
    w.panel = "F1";
    EXPECT_EQ(weapons.get_weapon("dynamite").damage, 100);
    EXPECT_EQ(weapons.find("dynamite")->notes, "Drop and run");
    EXPECT_EQ(weapons.panel_weapons("F5")[0]->panel, "F5");
}

// The two lookups report an unknown id differently: get_weapon returns a default record that
// empty() recognises, and find returns a null pointer. Code that skips the empty() test would go
// on with plausible defaults, such as a projectile speed of 420.
TEST(Weapons, UnknownIdGivesTheEmptyRecord) {
    const Weapons weapons;
    const WeaponRecord w = weapons.get_weapon("banana_bomb");
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w, WeaponRecord{});
    EXPECT_EQ(weapons.find("banana_bomb"), nullptr);
}

// Slots on a panel count up from 0 without gaps, so a weapon's place in the list and its
// panel_slot must agree. F2, for instance, holds slots 0, 1 and 2. Registration order gives no
// such promise by itself, as the slot is a field of the record.
TEST(Weapons, PanelsListTheSharedRowsInSlotOrder) {
    const Weapons weapons;
    // F1 to F10 and UTIL make 11, so a panel that is not in the table below is caught here.
    EXPECT_EQ(weapons.by_panel().size(), 11u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> panels = {
        {"F1", {"spore_bazooka", "homing_antibody", "culture_mortar", "spore_cluster"}},
        {"F2", {"culture_grenade", "petrol_bomb", "seismic_quake"}},
        {"F3", {"serum_shotgun", "pipette_pistol", "auto_injector", "culture_minigun"}},
        {"F4", {"enzyme_punch", "kamikaze_zorp", "prod", "slap_stick"}},
        {"F5", {"dynamite", "mine", "culture_sheep", "ming_vase"}},
        {"F6", {"air_strike", "carpet_bomb"}},
        {"F7", {"enzyme_torch", "ribosome_drill", "scaffold", "flamethrower"}},
        {"F8", {"pilus_rope", "elastic_pilus", "sporechute", "mitosis_warp"}},
        {"F9", {"holy_hand_culture", "concrete_culture_idol", "nuclear_test", "pandemic_rain"}},
        {"F10", {"skip_go", "surrender"}},
        {"UTIL", {"cytokine_jet"}},
    };
    for (const auto& [panel, ids] : panels) {
        SCOPED_TRACE(panel);
        const auto& list = weapons.panel_weapons(panel);
        // Has to end the test on a mismatch, because the loop indexes the panel's list up to the
        // length of ids.
        ASSERT_EQ(list.size(), ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(list[i]->id, ids[i]);
            EXPECT_EQ(list[i]->panel_slot, static_cast<int>(i));
            EXPECT_EQ(list[i], weapons.find(ids[i]));  // the same row, not a copy
        }
    }
    // An unknown panel gives an empty list, so callers can loop over the result without testing
    // the name first.
    EXPECT_TRUE(weapons.panel_weapons("F11").empty());
}

// The order of the 32 keys is part of what is promised. ordered_json keeps keys in the order they
// were inserted, so the writing code must add them in this sequence. homing_antibody suits the
// round trip because its homing fields are set, and one lost on the way would make the records
// differ.
TEST(Weapons, RecordJsonKeepsTheKeyOrderAndRoundTrips) {
    const Weapons weapons;
    const WeaponRecord w = weapons.get_weapon("homing_antibody");
    nlohmann::ordered_json j = w;
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> want = {
        "id",           "display_name",   "quorls_name",   "panel",          "panel_slot",       "behavior_type",
        "default_ammo", "delay_turns",    "damage",        "blast_radius",   "wind_affected",    "retreat_ends_turn",
        "drop_and_run", "crate_rarity",   "ai_weight",     "era",            "fuse_seconds",     "projectile_speed",
        "gravity_scale", "cluster_count", "shots",         "spray_interval", "spray_spread",     "spray_recoil",
        "channel",      "homing",         "homing_turn",   "homing_fuel",    "homing_delay",     "homing_ramp",
        "leaves_fire",  "notes"};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(j.get<WeaponRecord>(), w);

    // Plain nlohmann::json sorts its keys, so this shows that reading goes by name and does not
    // depend on position.
    nlohmann::json plain = w;
    EXPECT_EQ(plain.get<WeaponRecord>(), w);
}

// Reading is lenient: a value of the wrong type leaves the field at its default and does not
// throw. The string leaves damage at 0.0 and the number 1 is not taken as a bool, but 4.9 is a
// number and is cut to 4.
TEST(Weapons, RecordFromJsonKeepsDefaultsForWrongTypes) {
    const auto j = nlohmann::json::parse(R"({"id": "x", "damage": "lots", "shots": 4.9, "homing": 1})");
    const WeaponRecord w = j.get<WeaponRecord>();
    EXPECT_EQ(w.id, "x");
    EXPECT_EQ(w.damage, 0.0);
    EXPECT_EQ(w.shots, 4);
    EXPECT_FALSE(w.homing);
    // The key is absent from the input, so the field keeps its default.
    EXPECT_EQ(w.projectile_speed, 420.0);
}

}  // namespace
}  // namespace zorps

#include "services/weapon_def.hpp"

namespace zorps {
namespace {

// to_dict writes 20 of the record's 32 keys, so a record read from it has the other 12 at their
// defaults. A field added to WeaponDef does not reach the record unless to_dict writes it too.
TEST(WeaponDef, ToDictGivesTheFirstTwentyFieldsAsRecordKeys) {
    WeaponDef def;
    def.id = "test_gun";
    def.notes = "Pew";
    // Filled in so that its absence from the dictionary cannot be put down to an empty value.
    def.icon_path = "icons/test_gun.png";
    const nlohmann::ordered_json d = def.to_dict();
    ASSERT_EQ(d.size(), 20u);
    EXPECT_FALSE(d.contains("icon_path"));
    // Because the reader passes over missing keys in silence, a misspelled one shows up only in
    // the values. Damage is a good witness: WeaponDef starts at 50.0 and WeaponRecord at 0.0, so a
    // lost key would read as 0.0.
    const WeaponRecord w = d.get<WeaponRecord>();
    EXPECT_EQ(w.id, "test_gun");
    EXPECT_EQ(w.panel, "F1");
    EXPECT_EQ(w.behavior_type, "projectile");
    EXPECT_EQ(w.damage, 50.0);
    EXPECT_EQ(w.blast_radius, 40.0);
    EXPECT_EQ(w.crate_rarity, "common");
    EXPECT_EQ(w.ai_weight, 1.0);
    EXPECT_EQ(w.notes, "Pew");
    // Its keys come in the record's order.
    nlohmann::ordered_json full = w;
    // This iterator only moves forward, so each dictionary key must be found after the previous
    // match. If the dictionary gave quorls_name before display_name, the search for display_name
    // would run to the end and fail. Keys that only the record has are stepped over.
    auto it = full.begin();
    for (auto k = d.begin(); k != d.end(); ++k) {
        while (it != full.end() && it.key() != k.key()) ++it;
        ASSERT_NE(it, full.end()) << k.key();
    }
}

}  // namespace
}  // namespace zorps
