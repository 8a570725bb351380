#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node_handle.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

enum class Ease : std::uint8_t { LINEAR, SINE_IN_OUT, BACK_OUT, CUBIC_IN, CUBIC_OUT, QUAD_OUT, QUAD_IN_OUT, SINE_OUT };

// t in [0, 1] to the eased fraction (BACK_OUT overshoots past 1 before settling).
double apply_ease(Ease ease, double t);

// Property animation owned by a node. Steps run one after another; tracks added after
// parallel() join the previous step. Values are written through setter functions.
class Tween {
public:
    explicit Tween(NodeHandlePtr owner) : _owner(std::move(owner)) {}

    Tween& tween_property(std::function<void(double)> setter, double from, double to, double duration);
    Tween& tween_property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration);
    Tween& tween_property(std::function<void(Color)> setter, Color from, Color to, double duration);
    Tween& tween_interval(double duration);
    Tween& tween_callback(std::function<void()> fn);
    // The next track runs alongside the previous one.
    Tween& parallel();
    // Every following track runs alongside the others.
    Tween& set_parallel(bool on = true);
    // Applies to the most recently added track.
    Tween& set_ease(Ease ease);
    Tween& set_delay(double delay);
    // Advance in physics ticks instead of frames.
    Tween& set_process_physics(bool on = true);

    void kill() { _killed = true; }
    bool is_running() const { return !_killed && !_finished; }
    bool is_finished() const { return _finished; }
    bool in_physics() const { return _physics; }
    bool owner_alive() const { return _owner && _owner->node; }

    // Advances by dt; returns false once finished or killed.
    bool step(double dt);

    Signal<> finished;

private:
    struct Track {
        std::function<void(double)> apply;  // eased fraction in
        std::function<void()> callback;
        double duration = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        Ease ease = Ease::LINEAR;
        bool started = false;
        bool done = false;
    };
    Tween& add_track(Track t);

    NodeHandlePtr _owner;
    std::vector<std::vector<Track>> _steps;
    std::size_t _current = 0;
    bool _next_parallel = false;
    bool _all_parallel = false;
    bool _physics = false;
    bool _killed = false;
    bool _finished = false;
};

}  // namespace zorps
