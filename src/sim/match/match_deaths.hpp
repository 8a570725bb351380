#pragma once

#include <map>

#include "engine/scene/node_handle.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class ZorpActor;

// Deaths in the match: the death camera and effects, the death numbers and kill credit, and the
// local player's elimination card in a match of three or more teams.
//
// The death handler runs inside the damage that killed, often in the middle of an explosion's
// list of hits; the win check it asks for runs after the frame.
class MatchDeaths {
public:
    explicit MatchDeaths(MatchController& mc) : _mc(mc) {}

    void _on_zorp_died(ZorpActor* zorp);
    // `target` was last attacked by `team_id` and, when given, by `source`; an attack without a
    // source keeps the creature noted before.
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* source = nullptr);
    // The team that last hurt `zorp`, -1 when none is noted.
    int last_attacker_team(const ZorpActor& zorp) const;

    // Run every frame while requested: shows the card once the turn has calmed down, or drops
    // the request when no card is due.
    void _try_prompt_local_elimination();
    int _team_living_count(int team_id) const;
    int _surviving_team_count_except(int team_id) const;
    void _show_local_elimination_card();
    void _on_elimination_watch();
    void _on_elimination_leave();

    // Who last hurt a creature: the team and, when known, the creature that did it.
    struct AttackerNote {
        int team_id = -1;
        NodeRef<ZorpActor> zorp;
    };
    // The match is over: no elimination card waits or is held.
    void clear_elimination() {
        _elimination_hold = false;
        _pending_elim_check = false;
    }
    // The part's state, read by the hub, the other parts and the tests.
    bool elimination_hold() const { return _elimination_hold; }
    bool local_elim_prompted() const { return _local_elim_prompted; }
    bool pending_elim_check() const { return _pending_elim_check; }

private:
    friend struct testing::MatchProbe;
    // Keyed by the target's handle, which the map keeps alive, so a later creature at a freed one's
    // address never inherits its note. A death takes its entry; notes on freed creatures go at
    // the next note.
    std::map<NodeHandlePtr, AttackerNote> _last_attackers;
    int _death_seq = 0;
    bool _elimination_hold = false;
    bool _local_elim_prompted = false;
    bool _pending_elim_check = false;
    MatchController& _mc;
};

}  // namespace zorps
