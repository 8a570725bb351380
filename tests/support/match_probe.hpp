/*
 * Gives tests static access to a MatchController without adding test hooks to its public
 * interface. One group of functions returns references to the controller's parts and fields, so a
 * test can arrange a state by plain assignment; the other forwards to member functions, so the
 * real match logic then runs on that state. The probe keeps no state of its own: everything lives
 * in the controller passed in, and a returned reference must not be used after that controller is
 * gone.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"
#include "services/scheme_record.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/spawn_roster_entry.hpp"
#include "sim/terrain/spawn_spot.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

// Forward declarations are enough here because these types are only passed on as pointers or
// references. A test that looks inside one has to include its header itself.
class FirePatch;
class SupplyCrate;
class ZorpActor;
// The stated underlying type lets the enum be passed by value without its enumerators being known.
// It has to match the type in the full definition, or the two declarations conflict.
enum class CrateType : int;
struct InputEvent;

namespace testing {

// The tests' way to the controller's private state: the parts and the match objects they set up
// by hand. Match code never uses it.
struct MatchProbe {
    // This is the live vector, not a copy. Adding a team can reallocate it, so a reference to a
    // TeamRecord taken earlier must be fetched again afterwards.
    static std::vector<TeamRecord>& match_teams(MatchController& mc) { return mc._teams._match_teams; }
    // The NodeRef itself is returned by reference, so a test can point the controller at another
    // node as well as read the present one.
    static NodeRef<PixelTerrain>& terrain(MatchController& mc) { return mc._terrain; }
    static NodeRef<CameraFX>& camera(MatchController& mc) { return mc._camera; }
    // Unlike its neighbours this performs work: it runs the view's make step with the controller
    // as argument, so calling it is an action and not a lookup.
    static void make_view(MatchController& mc) { mc._view.make(mc); }
    static NodeRef<TurnMachine>& turn_machine(MatchController& mc) { return mc._turn_machine; }
    // Returns the controller's own generator. Drawing from it or reseeding it in a test shifts the
    // numbers the controller draws next.
    static RandomNumberGenerator& crate_rng(MatchController& mc) { return mc._rng; }
    static MatchSpawning& spawning(MatchController& mc) { return mc._spawning; }
    static MatchAiming& aiming(MatchController& mc) { return mc._aiming; }
    static MatchFrameLoop& frame_loop(MatchController& mc) { return mc._frame_loop; }
    static MatchInput& input(MatchController& mc) { return mc._input; }
    static MatchSteering& steering(MatchController& mc) { return mc._steering; }
    static MatchFiring& firing(MatchController& mc) { return mc._firing; }
    static WorldSpawners& world(MatchController& mc) { return mc._world; }
    static CrateDrops& crate_drops(MatchController& mc) { return mc._crate_drops; }
    static MatchDeaths& deaths(MatchController& mc) { return mc._deaths; }
    static MatchEnd& end(MatchController& mc) { return mc._end; }
    // The parts' state a test sets up by hand.
    static bool& homing_armed(MatchController& mc) { return mc._aiming._homing_armed; }
    // The homing fields are independent references, so writing one leaves the others alone: after
    // homing_armed(mc) = true, homing_marking and homing_target still hold their old values. A
    // test has to set each one its case depends on.
    static bool& homing_marking(MatchController& mc) { return mc._aiming._homing_marking; }
    static Vec2& homing_target(MatchController& mc) { return mc._aiming._homing_target; }
    static Vec2& pending_teleport_landing(MatchController& mc) { return mc._aiming._pending_teleport_landing; }
    // Unsigned, so subtracting below 0 wraps round to a huge value instead of going negative.
    static std::uint64_t& speech_cool_msec(MatchController& mc) { return mc._crate_drops._speech_cool_msec; }
    // C++ friendship is not transitive: a part whose private fields are named here must grant
    // MatchProbe access itself, since access to the controller does not extend to its parts.
    static bool& firer_locked(MatchController& mc) { return mc._firing._firer_locked; }
    static int& turn_shots_left(MatchController& mc) { return mc._firing._turn_shots_left; }
    static std::string& turn_shot_weapon(MatchController& mc) { return mc._firing._turn_shot_weapon; }
    // Typed as plain Node, so a test that needs the concrete tool has to cast what it gets.
    static NodeRef<Node>& active_tool(MatchController& mc) { return mc._world._active_tool; }
    static double& action_cam_left(MatchController& mc) { return mc._frame_loop._action_cam_left; }
    static double& death_cam_left(MatchController& mc) { return mc._frame_loop._death_cam_left; }
    static bool& pending_elim_check(MatchController& mc) { return mc._deaths._pending_elim_check; }

    // Gives a started match the companion a match of another mode would have made.
    template <class Companion, class... A>
    static Companion* add_companion(MatchController& mc, A&&... args) {
        // The caller names the companion type and the remaining types are deduced. The child is
        // built first because `_companion` needs an existing pointer to take. Forwarding lets a
        // move-only argument, such as a unique_ptr, pass through.
        Companion* c = mc.emplace_child<Companion>(std::forward<A>(args)...);
        mc._companion.take(c);
        return c;
    }

    // Hands out the bare pointer, so a test can inspect the reticle but not rebind the reference.
    // Check it for null, as IntentFeeder does with its own NodeRef.
    static AimReticle* reticle_node(MatchController& mc) { return mc._reticle_node.get(); }

    // The hub's own operations the parts share, called as a part calls them.
    static FirePatch* spawn_fire_patch(MatchController& mc, Vec2 world_pos, double burn_seconds = 18.0,
                                       double patch_radius = 22.0) {
        // Both numbers are passed on explicitly: a test that gives only a position sends 18.0 and
        // 22.0 from the defaults above.
        return mc.spawn_fire_patch(world_pos, burn_seconds, patch_radius);
    }
    static Vec2 spawn_position(const MatchController& mc, int index, int total) {
        return mc._spawn_position(index, total);
    }
    static Vec2 screen_to_world(const MatchController& mc, Vec2 screen) { return mc._screen_to_world(screen); }
    static void on_terrain_carved(MatchController& mc, Vec2 at, double radius) { mc._on_terrain_carved(at, radius); }
    static void configure_mode(MatchController& mc) { mc._configure_mode(); }
    static bool human_controls_active_zorp(const MatchController& mc) { return mc._human_controls_active_zorp(); }
    static bool is_ai_turn_active(const MatchController& mc) { return mc._is_ai_turn_active(); }
    static bool team_is_ai(const MatchController& mc, int team_id) { return mc._team_is_ai(team_id); }
    static std::string resolve_spawn_mode(const MatchController& mc) { return mc._resolve_spawn_mode(); }
    // The roster comes back by value, so a test can reorder or trim it and then pass it to
    // spawn_roster_at_spots.
    static std::vector<SpawnRosterEntry> build_spawn_roster(const MatchController& mc) {
        return mc._build_spawn_roster();
    }
    // Needs a mutable controller, unlike the queries just above, so it cannot be called through a
    // const reference.
    static SchemeRecord resolved_scheme(MatchController& mc) { return mc._resolved_scheme(); }
    // The Task goes straight to the caller. Nothing here waits for the spawning to finish, so a
    // test must not count on the teams being there just because this returned.
    static Task<void> spawn_teams_async(MatchController& mc) { return mc._spawn_teams_async(); }
    static void spawn_roster_at_spots(MatchController& mc, const std::vector<SpawnRosterEntry>& roster,
                                      const std::vector<SpawnSpot>& spots, bool classic_sides) {
        mc._spawn_roster_at_spots(roster, spots, classic_sides);
    }
    // Pass std::nullopt to name no spot. Since `seat_now` comes last, setting it means spelling
    // out `classic_sides` too, as in spawn_zorp_entry(mc, entry, std::nullopt, false, true).
    static ZorpActor* spawn_zorp_entry(MatchController& mc, const SpawnRosterEntry& entry,
                                       const std::optional<SpawnSpot>& spot, bool classic_sides = false,
                                       bool seat_now = false) {
        return mc._spawn_zorp_entry(entry, spot, classic_sides, seat_now);
    }
    static std::vector<SpawnRosterEntry> interleave_roster_by_team(const MatchController& mc,
                                                                   const std::vector<SpawnRosterEntry>& roster) {
        return mc._interleave_roster_by_team(roster);
    }
    static void banner_placement(MatchController& mc) { mc._banner_placement(); }
    // Time comes from the argument and not from a clock, so a test can advance placement by a
    // chosen step without running frames.
    static void update_placement(MatchController& mc, double dt) { mc._update_placement(dt); }
    static bool handle_placement_input(MatchController& mc, const InputEvent& event) {
        return mc._handle_placement_input(event);
    }
    static void release_intro_drops(MatchController& mc, bool snap_to_floor) { mc._release_intro_drops(snap_to_floor); }
    static int living_zorp_count(const MatchController& mc) { return mc._living_zorp_count(); }
    static void arm_match_drown(MatchController& mc, bool enabled) { mc._arm_match_drown(enabled); }
    static void ensure_living_roster_or_rescue(MatchController& mc) { mc._ensure_living_roster_or_rescue(); }
    static Task<void> camera_pan_to(MatchController& mc, Vec2 point, double zoom, double duration) {
        return mc._camera_pan_to(point, zoom, duration);
    }
    // The list is built at the time of the call and does not follow later deaths, so ask again
    // after anything that may kill a creature.
    static std::vector<ZorpActor*> living_zorps(const MatchController& mc) { return mc._living_zorps(); }
    static void on_weapon_selected(MatchController& mc, const std::string& weapon_id) {
        mc._on_weapon_selected(weapon_id);
    }
    static bool teleport_space_ok(const MatchController& mc, Vec2 stand, const ZorpActor* ignore_zorp) {
        return mc._teleport_space_ok(stand, ignore_zorp);
    }
    static void quake_shove_world(MatchController& mc, double bias, double strength) {
        mc._quake_shove_world(bias, strength);
    }
    static void maybe_drop_crate(MatchController& mc) { mc._maybe_drop_crate(); }
    static SupplyCrate* spawn_crate_at(MatchController& mc, Vec2 position, CrateType type, int team_lock,
                                       bool resting = false) {
        return mc._spawn_crate_at(position, type, team_lock, resting);
    }
    static void say(MatchController& mc, ZorpActor* zorp, const std::string& event) { mc._say(zorp, event); }
    static void update_hud(MatchController& mc) { mc._update_hud(); }
    static std::string team_health_summary(const MatchController& mc) { return mc._team_health_summary(); }
    static void on_retreat(MatchController& mc, double seconds) { mc._on_retreat(seconds); }
    static void show_local_elimination_card(MatchController& mc) { mc._show_local_elimination_card(); }
    // Calls the controller's handler directly and does not itself emit the turn machine's
    // match_over signal, the one play_seeded_match listens to.
    static void on_match_over(MatchController& mc, int winner_id) { mc._on_match_over(winner_id); }
    static int local_player_team_id(const MatchController& mc) { return mc._local_player_team_id(); }
    static std::string team_name(const MatchController& mc, int team_id) { return mc._team_name(team_id); }
    // The charge is passed on as given, with no clamping here, so a test can try values at or
    // beyond the ends of the range.
    static bool fire_selected(MatchController& mc, ZorpActor* zorp, double charge) {
        return mc._fire_selected(zorp, charge);
    }
    static void on_projectile_exploded(MatchController& mc, Vec2 position, double damage, double radius,
                                       ZorpActor* source = nullptr, int cluster_count = 0,
                                       const std::string& weapon_id = "") {
        // A call with only position, damage and radius passes a null source and a cluster count of
        // 0. The string made for a defaulted weapon id lives only until the call ends.
        mc._on_projectile_exploded(position, damage, radius, source, cluster_count, weapon_id);
    }
};

}  // namespace testing
}  // namespace zorps
