#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "sim/match/intent_source.hpp"

namespace zorps {

class MatchController;
struct InputEvent;

// This machine's player: keys, gamepad and touch (which press the input map's actions) turned
// into one intent a physics step for whichever team the match lets the local player steer. It
// is the only reader of the input map during a match; it also does what only a local player
// does: leave the match, and open the weapon panel on "weapon_panel" (Tab, a right click, pad Y).
// The key that leaves the match also cancels: while the weapon panel, a mark, a locked homing
// target or a girder preview is open it closes that and nothing else.
//
// Clicks and the cancel key arrive as events between steps and are kept for the next intent;
// a step that does not ask (another team's turn) drops them, so none reaches a later turn.
class LocalPlayerInput : public Node, public IntentSource {
public:
    static constexpr const char* NAME = "LocalPlayerInput";
    // The pointer must move this far (window px, squared) before it counts as aiming.
    static constexpr double POINTER_MOVE_SQ = 0.35;
    // A right press released within this many window px is a click, not a camera drag.
    static constexpr double CLICK_SLOP = 6.0;

    LocalPlayerInput();
    ~LocalPlayerInput() override;

    // Becomes the match's source of LOCAL teams.
    void setup(MatchController* match);

    PlayerIntent next_intent(int team_id) override;
    void input(const InputEvent& event) override;
    void unhandled_input(const InputEvent& event) override;
    // After every other tick of the step: event presses nobody asked for are dropped.
    void physics_process(double dt) override;
    void exit_tree() override;

private:
    bool _action_event(const InputEvent& event, const char* action) const;
    // Number keys and F-keys name a weapon: the one of that key, or the next of that panel.
    std::string _weapon_for_key(const InputEvent& event) const;
    // The turn is open to this player's weapon keys and the weapon panel.
    bool _weapon_keys_open() const;
    // This player's turn is running (not its retreat, not another team's turn).
    bool _own_turn_running() const;
    // On this player's turn, a step the cancel key closes is open: a mark, a locked homing
    // target, or a girder preview (each shows the HUD's targeting box).
    bool _cancellable_step_open() const;
    bool _pointer_over_interface() const;
    Vec2 _world_at(Vec2 window_point) const;
    void _drop_pending();

    NodeRef<MatchController> _match;
    bool _mark = false;
    bool _unmark = false;
    bool _cancel = false;
    Vec2 _click_world;
    std::string _weapon;
    bool _right_click = false;
    Vec2 _right_click_at;
    bool _pointer_seen = false;
    Vec2 _last_pointer;
};

}  // namespace zorps
