#pragma once

#include <cstdint>
#include <map>

#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// Deaths in the match: the death camera, kill credit, and the local player's elimination.
class MatchDeaths {
public:
    explicit MatchDeaths(MatchController& mc) : _mc(mc) {}

    void _on_zorp_died(ZorpActor* zorp);
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* source = nullptr);
    void _on_elimination_watch();
    void _on_elimination_leave();

    std::map<const Node*, int> _last_attacker_team;
    std::map<const Node*, NodeRef<ZorpActor>> _last_attacker_zorp;
    int _death_seq = 0;
    std::uint64_t _speech_cool_msec = 0;
    bool _elimination_hold = false;
    bool _local_elim_prompted = false;
    bool _pending_elim_check = false;
    bool _spectating_after_death = false;

private:
    MatchController& _mc;
};

}  // namespace zorps
