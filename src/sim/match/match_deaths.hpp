#pragma once

#include <cstdint>
#include <map>

#include "engine/scene/node_handle.hpp"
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
    // The team that last hurt `zorp`, -1 when none is noted.
    int last_attacker_team(const ZorpActor& zorp) const;
    void _on_elimination_watch();
    void _on_elimination_leave();

    // Who last hurt a creature: the team and, when known, the creature that did it.
    struct AttackerNote {
        int team_id = -1;
        NodeRef<ZorpActor> zorp;
    };
    // Keyed by the target's handle, which the map keeps alive, so a later creature at a freed one's
    // address never inherits its note. A death takes its entry; notes on freed creatures go at
    // the next note.
    std::map<NodeHandlePtr, AttackerNote> _last_attackers;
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
