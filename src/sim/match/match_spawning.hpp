#pragma once

#include <optional>
#include <vector>

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"
#include "sim/match/spawn_place_ghost.hpp"
#include "sim/match/spawn_roster_entry.hpp"
#include "sim/terrain/spawn_spot.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// Puts the teams' creatures on the map (by spawn mode, or placed by hand), plays the opening
// reveal and rescues a match that would start with too few creatures.
class MatchSpawning {
public:
    explicit MatchSpawning(MatchController& mc) : _mc(mc) {}

    std::vector<ZorpActor*> _all_zorps() const;
    // The living creatures of "zorps".
    std::vector<ZorpActor*> _living_zorps() const;
    int _living_zorp_count() const;
    Task<void> _spawn_teams_async();
    std::vector<SpawnRosterEntry> _interleave_roster_by_team(const std::vector<SpawnRosterEntry>& roster) const;
    static int _count_cave_spots(const std::vector<SpawnSpot>& spots);
    std::vector<SpawnSpot> _classic_side_spots(const std::vector<SpawnRosterEntry>& roster);
    void _spawn_roster_at_spots(const std::vector<SpawnRosterEntry>& roster, const std::vector<SpawnSpot>& spots,
                                bool classic_sides);
    ZorpActor* _spawn_zorp_entry(const SpawnRosterEntry& entry, const std::optional<SpawnSpot>& spot,
                                 bool classic_sides = false, bool seat_now = false);
    Task<void> _run_pick_placement(std::vector<SpawnRosterEntry> roster);
    void _banner_placement();
    void _ensure_place_ghost();
    void _teardown_placement();
    void _update_placement(double dt);
    void _update_free_camera_pan(double dt);
    // The placement's own keys and the view's (zoom, drag); taps come as intents (_place_at).
    bool _handle_placement_input(const InputEvent& event);
    // A tap at a world point places the creature whose turn to be placed it is, when the spot allows.
    void _place_at(Vec2 world_point);
    std::optional<SpawnSpot> _resolve_place_pad(Vec2 world_point) const;
    bool _placement_spot_ok(Vec2 stand, bool cavern) const;
    void _commit_placement_pad(const SpawnSpot& pad);
    void _place_current_random();
    std::vector<SpawnSpot> _nudge_spots_from_zorps(const std::vector<SpawnSpot>& spots) const;
    void _release_intro_drops(bool snap_to_floor);
    void _arm_match_drown(bool enabled);
    void _ensure_living_roster_or_rescue();
    Vec2 _spawn_position(int index, int total) const;
    Task<void> _play_battlefield_reveal();
    Task<void> _camera_pan_to(Vec2 point, double zoom, double duration);
    // The part's state, read by the hub, the other parts and the tests.
    bool placing() const { return _placing; }
    const std::vector<SpawnRosterEntry>& place_queue() const { return _place_queue; }
    int place_index() const { return _place_index; }
    const NodeRef<SpawnPlaceGhost>& place_ghost() const { return _place_ghost; }
    bool place_valid() const { return _place_valid; }

private:
    bool _placing = false;
    std::vector<SpawnRosterEntry> _place_queue;
    int _place_index = 0;
    NodeRef<SpawnPlaceGhost> _place_ghost;
    bool _place_valid = false;
    Vec2 _place_world;
    MatchController& _mc;
};

}  // namespace zorps
