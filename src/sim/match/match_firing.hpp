#pragma once

#include <string>

#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// The firing state of a turn: the live tool and a multi-shot sequence.
class MatchFiring {
public:
    explicit MatchFiring(MatchController& mc) : _mc(mc) {}


    NodeRef<Node> _active_tool;
    int _turn_shots_left = 0;
    std::string _turn_shot_weapon;
    bool _firer_locked = false;
    bool _hitscan_spraying = false;
    bool _kamikaze_diving = false;

private:
    MatchController& _mc;
};

}  // namespace zorps
