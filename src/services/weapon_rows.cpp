/*
 * Holds the built-in weapon catalogue as one _w call per weapon, grouped by panel. Each call gives
 * the common values by position and the rarer ones in a braced WeaponRecord, whose unnamed members
 * keep their defaults. The ids are also spelled out in the ammo tables, the crate picks and the
 * charge rules, so renaming one here means changing it there too.
 */
#include "services/weapons.hpp"

namespace zorps {

// Registration order is the catalogue's order: ammo tables, the crate pool and panel slots follow it.
// Damage and radius are given before the row rules; the builder boosts and era-gates them.
void Weapons::_register_all() {
    // After the id and two names come panel, slot, behaviour, ammo, damage, blast radius, wind
    // flag, crate rarity, AI weight and notes. Braced members must follow the declaration order of
    // WeaponRecord, as C++20 requires. A member that also has a position, such as damage, is
    // overwritten by the positional value.
    _w("cytokine_jet", "Jet Pack", "Jet Pack", "UTIL", 0, "utility", 2, 0, 0, false, "uncommon", 0.6,
       "Fuel flight", {.retreat_ends_turn = false});

    // Stored as damage 92 and radius 98: 78 × 1.18 is 92.04 and 80 × 1.22 is 97.6, both rounded.
    // The ammo of -1 stays -1 under every scheme profile.
    _w("spore_bazooka", "Bazooka", "Bazooka", "F1", 0, "projectile", -1, 78, 80, true, "never", 1.2,
       "Wind-affected rocket", {.projectile_speed = 1650, .gravity_scale = 0.5});
    // The homing flag selects the homing loft and gravity curves, though _is_homing also knows
    // this id by name.
    _w("homing_antibody", "Homing Missile", "Homing Missile", "F1", 1, "projectile", 1, 72, 58, true, "uncommon",
       1.05, "High arc, then homes",
       {.projectile_speed = 1080,
        .gravity_scale = 0.52,
        .homing = true,
        .homing_turn = 195,
        .homing_fuel = 6.2,
        .homing_delay = 0.88,
        .homing_ramp = 0.95});
    // Stored as 47 and 41 (47.2 and 41.48 rounded). The charge rules test this id before the
    // general lobbed case.
    _w("culture_mortar", "Mortar", "Mortar", "F1", 2, "lobbed", 2, 40, 34, true, "common", 0.9,
       "Arcing shell with bomblets", {.projectile_speed = 1320, .gravity_scale = 0.66, .cluster_count = 5});
    _w("spore_cluster", "Cluster Bomb", "Cluster Bomb", "F1", 3, "lobbed", 2, 45, 40, false, "common", 0.95,
       "Main blast then bomblets", {.fuse_seconds = 3, .projectile_speed = 920, .gravity_scale = 0.72, .cluster_count = 8});

    _w("culture_grenade", "Grenade", "Grenade", "F2", 0, "lobbed", -1, 62, 52, false, "never", 1.1, "Timed lob",
       {.fuse_seconds = 3, .projectile_speed = 640});
    // The era turns the ammo of 2 into 0 and the rarity into never, but the boost still applies:
    // 18 and 28 are stored as 21 and 34.
    _w("petrol_bomb", "Petrol Bomb", "Petrol Bomb", "F2", 1, "lobbed", 2, 18, 28, false, "uncommon", 0.85,
       "Molotov — later-era", {.era = "later", .projectile_speed = 700, .leaves_fire = true});
    // Zero damage keeps a strike out of the boost.
    _w("seismic_quake", "Earthquake", "Earthquake", "F2", 2, "strike", 1, 0, 0, false, "rare", 0.5,
       "Map shake — later-era", {.delay_turns = 2, .era = "later"});

    // Hitscan is not a boosted behaviour, so 32 and 24 are stored as written even though the
    // radius is above the boost minimum.
    _w("serum_shotgun", "Shotgun", "Shotgun", "F3", 0, "hitscan", 5, 32, 24, false, "common", 1.1,
       "Two terrain-digging shots", {.retreat_ends_turn = false, .shots = 2});
    _w("pipette_pistol", "Handgun", "Handgun", "F3", 1, "hitscan", 5, 5, 8, false, "common", 0.55,
       "Six tap-fire shots", {.retreat_ends_turn = false, .shots = 6});
    _w("auto_injector", "Uzi", "Uzi", "F3", 2, "hitscan", 2, 5, 6, false, "common", 0.7, "Spray",
       {.shots = 20, .spray_interval = 0.065, .spray_spread = 4.5, .spray_recoil = 0.22});
    _w("culture_minigun", "Minigun", "Minigun", "F3", 3, "hitscan", 1, 5, 6, false, "uncommon", 0.8,
       "Heavy spray — later-era",
       {.delay_turns = 1, .era = "later", .shots = 55, .spray_interval = 0.072, .spray_spread = 5.5, .spray_recoil = 0.38});

    _w("enzyme_punch", "Fire Punch", "Fire Punch", "F4", 0, "melee", -1, 30, 0, false, "never", 0.8,
       "Leap uppercut");
    // Melee is not boosted either, so 90 and 72 stay.
    _w("kamikaze_zorp", "Kamikaze", "Kamikaze", "F4", 1, "melee", -1, 90, 72, false, "never", 0.55,
       "Fly through terrain, then boom");
    _w("prod", "Prod", "Prod", "F4", 2, "melee", -1, 0, 0, false, "never", 0.9, "Shove off edges");
    _w("slap_stick", "Baseball Bat", "Baseball Bat", "F4", 3, "melee", 2, 30, 0, false, "uncommon", 0.9,
       "Knockback bat");

    // pick_crate_weapon falls back on this id when nothing is eligible. Stored as 100 and 76
    // (100.3 and 75.64 rounded).
    _w("dynamite", "Dynamite", "Dynamite", "F5", 0, "placed", 2, 85, 62, false, "common", 1.0, "Drop and run",
       {.drop_and_run = true, .fuse_seconds = 5});
    _w("mine", "Mine", "Mine", "F5", 1, "placed", 2, 52, 42, false, "common", 0.9, "Proximity mine",
       {.drop_and_run = true});
    // The walker behaviour is boosted: 85 and 56 become 100 and 68.
    _w("culture_sheep", "Sheep", "Sheep", "F5", 2, "walker", 1, 85, 56, false, "uncommon", 1.0,
       "Bounce-run · Space to boom");
    _w("ming_vase", "Ming Vase", "Dynasty Beaker", "F5", 3, "placed", 1, 60, 50, false, "rare", 0.2,
       "Later-era joke item", {.era = "later", .cluster_count = 6});

    _w("air_strike", "Air Strike", "Air Strike", "F6", 0, "strike", 1, 58, 48, true, "uncommon", 0.9,
       "Five bombs — imprecise", {.delay_turns = 1});
    _w("carpet_bomb", "Carpet Bomb", "Colony Blanket", "F6", 1, "strike", 1, 52, 44, true, "super", 0.5,
       "Later-era carpet", {.delay_turns = 2, .era = "later"});

    // One of the ids pick_crate_utility may offer; it stays on offer while the row is classic and
    // its ammo is not 0.
    _w("enzyme_torch", "Blowtorch", "Lysis Lamp", "F7", 0, "utility", 3, 15, 8, false, "common", 0.8,
       "Aim first · hold Fire to dig straight", {.retreat_ends_turn = false, .channel = true});
    _w("ribosome_drill", "Pneumatic Drill", "Pneumatic Drill", "F7", 1, "utility", 2, 0, 0, false, "common", 0.75,
       "Hold fire to drill down", {.retreat_ends_turn = false, .channel = true});
    _w("scaffold", "Girder", "Girder", "F7", 2, "utility", 3, 0, 0, false, "common", 0.55,
       "Click to place steel cover · Aim rotates", {.retreat_ends_turn = false});
    _w("flamethrower", "Flamethrower", "Fever Hose", "F7", 3, "utility", 1, 10, 12, false, "uncommon", 0.7,
       "Later-era flame cone", {.retreat_ends_turn = false, .era = "later", .channel = true});

    // The fallback of pick_crate_utility. The base of 5 becomes -1 for starter_generous and stays
    // 5 for starter and pro.
    _w("pilus_rope", "Ninja Rope", "Ninja Rope", "F8", 0, "utility", 5, 0, 0, false, "common", 1.3, "Swing rope",
       {.retreat_ends_turn = false});
    _w("elastic_pilus", "Bungee", "Bungee", "F8", 1, "utility", 2, 0, 0, false, "common", 0.7, "Safe drop tether",
       {.retreat_ends_turn = false});
    _w("sporechute", "Parachute", "Parachute", "F8", 2, "utility", -1, 0, 0, false, "never", 0.9, "Wind parachute",
       {.retreat_ends_turn = false});
    // With no braces, retreat_ends_turn keeps its default of true, unlike the other three rows of
    // this panel.
    _w("mitosis_warp", "Teleport", "Teleport", "F8", 3, "utility", 2, 0, 0, false, "common", 1.0,
       "Click a spot to warp");

    // Stored as 118 and 71, with ammo 0 because of the era.
    _w("holy_hand_culture", "Holy Grenade", "Radiant Incubator", "F9", 0, "lobbed", 1, 100, 58, false, "never", 1.1,
       "Later-era big boom", {.era = "later", .fuse_seconds = 3, .projectile_speed = 680});
    _w("concrete_culture_idol", "Vaduraro Rodudo", "Vaduraro Rodudo", "F9", 1, "strike", 1, 100, 70, false, "super",
       0.35, "Later-era anvil", {.delay_turns = 4, .era = "later"});
    _w("nuclear_test", "Nuclear Test", "Reactor Flask", "F9", 2, "meta", 1, 0, 0, false, "super", 0.4,
       "Later-era water rise", {.delay_turns = 3, .era = "later"});
    _w("pandemic_rain", "Meteor Storm", "Outbreak Shower", "F9", 3, "strike", 1, 40, 35, false, "super", 0.3,
       "Later-era chaos rain", {.delay_turns = 4, .era = "later"});

    // build_scheme_ammo sets this id and surrender to -1 by name after its loop, whatever the
    // profile made of the rows.
    _w("skip_go", "Skip Turn", "Nap in the Agar", "F10", 0, "meta", -1, 0, 0, false, "never", 0.2, "End turn",
       {.retreat_ends_turn = false});
    _w("surrender", "Surrender", "Surrender", "F10", 1, "meta", -1, 0, 0, false, "never", 0.0, "Forfeit team",
       {.retreat_ends_turn = false});
}

}  // namespace zorps
