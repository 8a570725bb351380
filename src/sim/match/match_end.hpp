#pragma once

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// The end of the match: the winner, the results and leaving them.
class MatchEnd {
public:
    explicit MatchEnd(MatchController& mc) : _mc(mc) {}

    void _on_match_over(int winner_id);
    void _on_results_continue();

    int match_winner_id = -2;
    bool _results_shown = false;

private:
    MatchController& _mc;
};

}  // namespace zorps
