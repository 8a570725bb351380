#pragma once

#include <string>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

class MatchController;
class ZorpActor;

// The companion of an asynchronous match, node "AsyncMatch". It takes a match that is already
// loaded into Game's async_match_data, lays the match's configuration into Game and starts the
// turns itself.
class AsyncMatch : public Node {
public:
    static constexpr const char* NAME = "AsyncMatch";

    AsyncMatch();

    void setup(MatchController* controller);
    // True when the match is loaded: its terms, scheme, theme, seed and teams are then in Game.
    // False, with nothing set, without a uid or a loaded match.
    Task<bool> prepare_config();
    // Run last by the start-up: starts the turns.
    Task<void> begin_session();

    bool local_controls_team(int team_id) const;
    void on_turn_started(ZorpActor* zorp);
    void on_turn_ended(ZorpActor* zorp);
    void record_skip(ZorpActor* zorp, const std::string& reason);

    NodeRef<MatchController> controller;
    std::string match_uid;
    bool replaying = false;
    bool ready_to_play = false;
    // The team this machine plays in the loaded match, -1 when none.
    int local_team_id = -1;
};

}  // namespace zorps
