#pragma once

#include <memory>

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

namespace testing {
struct MatchProbe;
}

class MatchController;
class Node;
class ZorpActor;
class ZorpTool;
struct WeaponRecord;

// What the match puts into the world between and during shots: the one live tool of a turn
// (the host side of the tool contract) and the earthquake.
//
// At most one tool is live. It lives from its attachment until it is released, finishes, or the
// next attachment or the end of the turn replaces it; a freed tool counts as none. The earthquake
// keeps a busy marker "EarthquakeBusy" in "fuses" while it shakes, so no settle can finish under
// it except at the settle's cap.
class WorldSpawners {
public:
    static constexpr double QUAKE_SECONDS = 2.6;
    static constexpr double QUAKE_PULSE = 0.09;

    explicit WorldSpawners(MatchController& mc) : _mc(mc) {}

    // Frees a live tool, adds `tool` under the controller as the live one and sets it up for the
    // creature. In ACTIVE the creature then obeys input when a local human, the computer or
    // another machine plays the turn, and stops charging (a tool's own set-up is not the last word).
    ZorpTool* activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon);
    // Frees the live tool (when it still exists) and forgets it; hides the aim reticle. With
    // end_turn in ACTIVE the firer is locked and the turn settles.
    void release_tool(bool end_turn = false);
    // A channelled tool is done and frees itself: forgotten; in ACTIVE the firer is locked and the
    // turn settles.
    void on_channel_tool_finished();
    Node* active_tool() const { return _active_tool.get(); }

    // Starts the quake and returns at once; it runs over the next frames.
    void start_earthquake(ZorpActor* source = nullptr);
    bool earthquake_running() const { return static_cast<bool>(_quake_marker); }
    // One shove of every creature, mine and crate, sideways by `bias` (+1 or -1).
    void _quake_shove_world(double bias, double strength);

private:
    friend struct testing::MatchProbe;
    NodeRef<Node> _active_tool;
    Task<void> _run_earthquake(NodeRef<ZorpActor> source);
    // Walking, input and charging taken away from the active creature, and the turn settles.
    void _lock_and_settle();

    MatchController& _mc;
    NodeRef<Node> _quake_marker;
};

}  // namespace zorps
