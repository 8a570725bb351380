#pragma once

#include "engine/core/vec2.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// What the controller does with input nothing else took: leaving, placement, zoom and camera drag,
// skipping the turn; and the hold-to-charge.
class MatchInput {
public:
    explicit MatchInput(MatchController& mc) : _mc(mc) {}

    void unhandled_input(const InputEvent& event);
    // Number and function keys: weapon choice and the weapon panel.
    void _handle_weapon_keys(const InputEvent& event);
    void _leave_match();
    bool _handle_camera_zoom_input(const InputEvent& event);
    bool _handle_camera_drag_input(const InputEvent& event);
    bool _is_pointer_over_blocking_ui() const;
    void _apply_user_zoom_steps(double steps);
    void _on_zoom_button(double steps);
    void _on_zoom_slider(double amount);

    // The hold-to-charge, called by the frame step.
    void _handle_weapon_input(double dt);
    // Ends a running charge without a shot.
    void _drop_charge();
    // Asks every walker to go off; true when one did.
    bool try_detonate_walkers();
    // A fresh press of "skip_go" that the input handler has not already acted on.
    bool _fresh_skip_press() const;

    // The longest hold that still adds charge.
    static constexpr double MAX_HOLD = 1.25;
    static constexpr double TICK_EVERY = 0.25;

    bool _charging = false;
    double _charge_time = 0.0;
    // Seconds the current hold has lasted, past the longest hold too, for the tick clock.
    double _hold_time = 0.0;
    int _ticks_played = 0;
    // The handler acted on a "skip_go" press this frame; the frame step leaves it alone.
    bool _skip_press_handled = false;
    // A "fire" press reached the handler this frame, so a press and release inside one frame
    // still counts as a press.
    bool _fire_press_seen = false;
    // The charge the last local shot of the hold-to-charge went out with.
    double last_fired_charge = 0.0;

private:
    MatchController& _mc;
};

}  // namespace zorps
