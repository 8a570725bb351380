#pragma once

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// What the controller does when the turn machine starts or ends a turn, begins the retreat or
// brings sudden death.
class TurnHooks {
public:
    explicit TurnHooks(MatchController& mc) : _mc(mc) {}

    void _on_turn_started(Node* zorp);
    void _on_retreat(double seconds);
    void _on_sudden_death();
    void _on_turn_ended(Node* zorp);


private:
    MatchController& _mc;
};

}  // namespace zorps
