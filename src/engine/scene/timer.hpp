#pragma once

#include "engine/scene/signal.hpp"

namespace zorps {

// One-shot timer made by SceneTree::create_timer. `timeout` fires once, on the frame (or physics
// tick) where the time runs out; the tree drops the timer afterwards.
class SceneTreeTimer {
public:
    SceneTreeTimer(double seconds, bool process_always, bool in_physics)
        : _time_left(seconds), _process_always(process_always), _in_physics(in_physics) {}

    double time_left() const { return _time_left; }
    void set_time_left(double s) { _time_left = s; }
    bool process_always() const { return _process_always; }
    bool in_physics() const { return _in_physics; }
    bool fired() const { return _fired; }
    // Stops the timer without firing.
    void cancel() { _cancelled = true; }
    bool cancelled() const { return _cancelled; }

    Signal<> timeout;

private:
    friend class SceneTree;
    double _time_left;
    bool _process_always;
    bool _in_physics;
    bool _fired = false;
    bool _cancelled = false;
};

}  // namespace zorps
