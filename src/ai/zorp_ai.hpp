#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;
class ZorpActor;

// The computer opponent: plays a computer team's turn. It thinks for a moment and passes the
// turn.
class ZorpAI : public Node {
public:
    static constexpr double THINK_SECONDS = 1.2;

    ZorpAI();

    // Starts the turn of `zorp` at `level` (1..5) under `controller`.
    void take_turn(MatchController* controller, ZorpActor* zorp, int level);

    int turns_taken() const { return _turns; }
    int last_level() const { return _level; }

private:
    Task<void> _play_turn(NodeRef<MatchController> controller, NodeRef<ZorpActor> zorp, std::uint64_t turn);

    std::uint64_t _turn_serial = 0;
    int _turns = 0;
    int _level = 0;
};

}  // namespace zorps
