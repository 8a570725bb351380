#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/match/match_results.hpp"

namespace zorps {

class MatchController;
class Node;

// The end of the match: what it means for the local player, the results with their awards
// (presented once per match, also when a mission ends it early) and leaving them. Also the local
// player's team and the team names everyone shows.
class MatchEnd {
public:
    explicit MatchEnd(MatchController& mc) : _mc(mc) {}

    void _on_match_over(int winner_id);
    // Shows the results; ignored after the first time.
    void _present_match_results(int winner_id, const std::string& title, const std::string& subtitle,
                                bool player_won);
    // Ends the match at once as the local team's victory, `text` under the title.
    void complete_mission(const std::string& text);
    void _on_results_continue();

    int _local_player_team_id() const;
    // The match team's name; "Team %d" for a team without one or unknown.
    std::string _team_name(int team_id) const;

    // The awards over `creatures` in their order; anything that is not a creature is passed over.
    static std::vector<std::string> compute_match_awards(const std::vector<Node*>& creatures);
    // The awards over every creature of "zorps" in tree order.
    std::vector<std::string> _build_match_awards() const;
    // The part's state, read by the hub, the other parts and the tests.
    int match_winner_id() const { return _match_winner_id; }
    // The winner as the server decided it (a client of an online match).
    void set_match_winner_id(int winner_id) { _match_winner_id = winner_id; }
    // The awards the results card shows, as the server decided them.
    void take_given_awards(std::vector<std::string> awards) { _given_awards = std::move(awards); }
    bool results_shown() const { return _results_shown; }
    const MatchResults& results() const { return _results; }
    const std::optional<std::vector<std::string>>& given_awards() const { return _given_awards; }

private:
    int _match_winner_id = -2;
    bool _results_shown = false;
    // What the results show, once presented.
    MatchResults _results;
    // The server's awards on a client, whose creatures keep no score of their own.
    std::optional<std::vector<std::string>> _given_awards;
    MatchController& _mc;
};

}  // namespace zorps
