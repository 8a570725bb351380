#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/vec2.hpp"

namespace zorps {

class ZorpActor;

// What the link to other machines (the online bridge) may ask of the match besides its public
// state: a client shows what the server decided through these, and a player's own choice at once.
// The match implements it; the bridge reaches it through MatchController::link_host().
class MatchLinkHost {
public:
    virtual ~MatchLinkHost() = default;

    // A weapon picked by the local player, as if the intent named it.
    virtual void select_weapon(const std::string& weapon_id) = 0;
    // The point kept inside the world's aiming bounds.
    virtual Vec2 clamp_aim(Vec2 point) const = 0;
    // The winner as the server decided it, before the match end shows it.
    virtual void set_match_winner_id(int winner_id) = 0;
    // The match is over with that winner (-1 a draw): the results follow as for any match end.
    virtual void end_match(int winner_id) = 0;
    // The turn of `active` begins here as the server began it: banner, camera, weapon.
    virtual void show_turn_begun(ZorpActor& active) = 0;
    // The shot was taken: the retreat's `seconds` run.
    virtual void show_retreat(double seconds) = 0;
    // The server's water line: the terrain, every creature and crate, the water and the weather.
    virtual void hand_on_water_line(double y) = 0;
    // The awards the results card shows, as the server decided them.
    virtual void take_match_awards(std::vector<std::string> awards) = 0;
    // A blast's sound and effects with none of its rules; the camera looks at it as at any blast.
    virtual void show_blast(Vec2 position, double radius, bool light) = 0;
    // Where a shell the server flies is drawn, nothing when none: the camera follows it as it
    // follows a shell of its own.
    virtual void show_remote_shot(std::optional<Vec2> at) = 0;
};

}  // namespace zorps
