#pragma once

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;

// The per-match link of a real-time online match: answers who controls a team.
class OnlineMatchBridge : public Node {
public:
    static constexpr const char* NAME = "OnlineMatchBridge";

    OnlineMatchBridge();

    void setup(MatchController* controller);

    // True when not online; otherwise whether this peer plays that team (no peer-to-team map is
    // known here, so none).
    bool local_controls_team(int team_id) const;

    NodeRef<MatchController> controller;
    // This peer's team, -1 for none (a spectator or the dedicated server).
    int local_team_id = -1;
};

}  // namespace zorps
