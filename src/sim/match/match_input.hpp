#pragma once

#include "engine/core/vec2.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;
struct PlayerIntent;

// The view's own input (zoom keys and wheel, the camera drag, hand placement's keys) and what
// the match does with a player's fire: the hold-to-charge and walker detonation. Everything a
// player does reaches it as intents (MatchSteering).
class MatchInput {
public:
    explicit MatchInput(MatchController& mc) : _mc(mc) {}

    void unhandled_input(const InputEvent& event);
    void _leave_match();
    bool _handle_camera_zoom_input(const InputEvent& event);
    bool _handle_camera_drag_input(const InputEvent& event);
    bool _is_pointer_over_blocking_ui() const;
    void _apply_user_zoom_steps(double steps);
    void _on_zoom_button(double steps);
    void _on_zoom_slider(double amount);

    // The hold-to-charge, from the step's intent.
    void _handle_weapon_input(const PlayerIntent& in, double dt);
    // Ends a running charge without a shot.
    void _drop_charge();
    // A skip asked in the turn: an asynchronous match keeps it as the turn's pending action.
    void _record_skip(ZorpActor& zorp);
    // Asks every walker to go off; true when one did.
    bool try_detonate_walkers();

    // The longest hold that still adds charge.
    static constexpr double MAX_HOLD = 1.25;
    static constexpr double TICK_EVERY = 0.25;
    // The part's state, read by the hub, the other parts and the tests.
    bool charging() const { return _charging; }
    double charge_time() const { return _charge_time; }
    double hold_time() const { return _hold_time; }
    int ticks_played() const { return _ticks_played; }
    double last_fired_charge() const { return _last_fired_charge; }

private:
    bool _charging = false;
    double _charge_time = 0.0;
    // Seconds the current hold has lasted, past the longest hold too, for the tick clock.
    double _hold_time = 0.0;
    int _ticks_played = 0;
    // The charge the last local shot of the hold-to-charge went out with.
    double _last_fired_charge = 0.0;
    // The turn a running charge belongs to: it fires in that turn or not at all.
    int _charge_turn = -1;
    MatchController& _mc;
};

}  // namespace zorps
