#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "sim/match/match_companion.hpp"

namespace zorps {

class Game;
class MatchController;

// An online match's companion, made once at its start-up with this machine's role: the server's
// rules decide the match, a client's only show what the server sends. The teams and the world
// come from the shared configuration, every team but the local player's is steered from the
// other machines, and the results lead back to the lobby. Once the session ends (the connection
// lost mid-match) it answers as if there were none: the match plays on as a local one.
class OnlineCompanion : public Node, public MatchCompanion {
public:
    enum class Role { SERVER, CLIENT };

    OnlineCompanion(MatchController& match, Role role);

    // The companion of a match of an online session, nothing offline.
    static OnlineCompanion* make_for(MatchController& match);
    // Leaves the online game, if any: closes the connection and clears Game's online session.
    static void leave_session(Node& from, Game& game);

    Role role() const { return _role; }

    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    bool decides_match() const override { return !_in_session() || _role == Role::SERVER; }
    bool links_machines() const override { return _in_session(); }
    int local_team() const override;
    bool builds_shared_world() const override { return _in_session(); }
    std::string spawn_mode(std::size_t team_count) const override;
    std::optional<MatchConfigRecord> shared_config() const override;
    std::string banner_head() const override { return _in_session() ? "DIVEZUV" : ""; }
    bool offers_elimination_card() const override { return !_in_session(); }
    bool take_results_continue() override;
    void leave() override;

private:
    bool _in_session() const;

    MatchController& _match;
    Role _role;
};

}  // namespace zorps
