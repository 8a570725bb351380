#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/vec2.hpp"
#include "services/scheme_record.hpp"

namespace zorps {

class SupplyCrate;
enum class CrateType : int;
class ZorpActor;
class ZorpMine;
struct WeaponRecord;

// What a mode (a campaign mission, a training lesson, an asynchronous match's driver and its
// checkpoints) may ask of the match besides its public state. The match implements it; a mode
// reaches it through MatchController::mode_host().
class MatchModeHost {
public:
    virtual ~MatchModeHost() = default;

    // The scheme the match plays, with the match's own terms applied.
    virtual SchemeRecord match_scheme() = 0;
    // Where the `index`-th of `total` evenly spread creatures stands.
    virtual Vec2 spawn_position(int index, int total) const = 0;
    // A creature the mode fielded itself died: the match counts it as any death.
    virtual void handle_death(ZorpActor* zorp) = 0;
    // A crate at `position` (locked to `team_lock` unless -1), already resting when `resting`.
    virtual SupplyCrate* place_crate(Vec2 position, CrateType type, int team_lock, bool resting) = 0;
    // A mine of `weapon` at `world_pos` (a checkpoint's), already armed when `prearmed`.
    virtual ZorpMine* spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity,
                                 bool prearmed) = 0;
    // The crate a mission asks the player to collect.
    virtual SupplyCrate* spawn_objective_crate() = 0;
    // What the mission's objectives have seen so far ("crate_collected", ...).
    virtual nlohmann::json& mission_flags() = 0;
    // Ends the match at once as the local team's victory with `text` under the title (a mission's
    // objective met). Nothing once the results are shown.
    virtual void complete_mission(const std::string& text) = 0;
    // The winner and the weapon each team last chose, as a checkpoint holds them.
    virtual void set_match_winner_id(int winner_id) = 0;
    virtual void set_selected_weapon_by_team(std::map<int, std::string> table) = 0;
    // The match is over with that winner (-1 a draw): the results follow as for any match end.
    virtual void end_match(int winner_id) = 0;
};

}  // namespace zorps
