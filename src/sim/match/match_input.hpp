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
    void _leave_match();
    bool _handle_camera_zoom_input(const InputEvent& event);
    bool _handle_camera_drag_input(const InputEvent& event);
    bool _is_pointer_over_blocking_ui() const;
    void _apply_user_zoom_steps(double steps);
    void _on_zoom_button(double steps);
    void _on_zoom_slider(double amount);

    bool _charging = false;
    double _charge_time = 0.0;

private:
    MatchController& _mc;
};

}  // namespace zorps
