/*
 * Plays back a list of steps, each a set of tracks that run side by side. The builder methods
 * append a track or adjust the last one, and return the tween so calls can be chained. step() then
 * spends dt on the current step, passes eased fractions to the setters and moves on once its
 * slowest track is done. After the last step it emits the finished signal.
 */
#include "engine/scene/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
namespace zorps {

double apply_ease(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::LINEAR: return t;
        case Ease::SINE_OUT: return det_math::det_sin(std::numbers::pi * t / 2.0);
        case Ease::SINE_IN_OUT: return -(det_math::det_cos(std::numbers::pi * t) - 1.0) / 2.0;
        // Rises past 1 and comes back: t = 0.5 gives u = -0.5 and a result of about 1.088, while
        // the ends stay at 0 and 1.
        case Ease::BACK_OUT: {
            constexpr double c1 = 1.70158;
            constexpr double c3 = c1 + 1.0;
            const double u = t - 1.0;
            return 1.0 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::CUBIC_IN: return t * t * t;
        case Ease::CUBIC_OUT: {
            const double u = 1.0 - t;
            return 1.0 - u * u * u;
        }
        case Ease::QUAD_OUT: return 1.0 - (1.0 - t) * (1.0 - t);
        case Ease::QUAD_IN_OUT: return t < 0.5 ? 2.0 * t * t : 1.0 - (-2.0 * t + 2.0) * (-2.0 * t + 2.0) / 2.0;
    }
    return t;
}

Tween& Tween::add_track(Track t) {
    // The first track has no step to join, so it opens one even after parallel(). That flag is
    // cleared below and covers a single track; set_parallel() holds until changed.
    if (_steps.empty() || !(_next_parallel || _all_parallel)) _steps.emplace_back();
    _steps.back().push_back(std::move(t));
    _next_parallel = false;
    return *this;
}

Tween& Tween::tween_property(std::function<void(double)> setter, double from, double to, double duration) {
    Track t;
    t.duration = std::max(0.0, duration);
    // Both ends are captured now, so the value the property holds when the step begins plays no
    // part.
    t.apply = [setter = std::move(setter), from, to](double f) { setter(from + (to - from) * f); };
    return add_track(std::move(t));
}

Tween& Tween::tween_property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration) {
    Track t;
    t.duration = std::max(0.0, duration);
    t.apply = [setter = std::move(setter), from, to](double f) { setter(from.lerp(to, f)); };
    return add_track(std::move(t));
}

Tween& Tween::tween_property(std::function<void(Color)> setter, Color from, Color to, double duration) {
    Track t;
    t.duration = std::max(0.0, duration);
    t.apply = [setter = std::move(setter), from, to](double f) { setter(from.lerp(to, f)); };
    return add_track(std::move(t));
}

Tween& Tween::tween_interval(double duration) {
    Track t;
    t.duration = std::max(0.0, duration);
    return add_track(std::move(t));
}

Tween& Tween::tween_callback(std::function<void()> fn) {
    Track t;
    t.callback = std::move(fn);
    return add_track(std::move(t));
}

Tween& Tween::parallel() {
    _next_parallel = true;
    return *this;
}

Tween& Tween::set_parallel(bool on) {
    _all_parallel = on;
    return *this;
}

Tween& Tween::set_ease(Ease ease) {
    if (!_steps.empty() && !_steps.back().empty()) _steps.back().back().ease = ease;
    return *this;
}

Tween& Tween::set_delay(double delay) {
    if (!_steps.empty() && !_steps.back().empty()) _steps.back().back().delay = std::max(0.0, delay);
    return *this;
}

Tween& Tween::set_process_physics(bool on) {
    _physics = on;
    return *this;
}

bool Tween::step(double dt) {
    if (_killed || _finished) return false;
    if (!owner_alive()) {
        _killed = true;
        return false;
    }
    // Time left over when a step ends carries into the next, so sequences keep their total length.
    double budget = dt;
    while (_current < _steps.size()) {
        auto& tracks = _steps[_current];
        // Ends as the smallest remainder among the tracks: with a budget of 0.5, new tracks of 0.2
        // and 0.3 leave 0.3 and 0.2, so the next step gets 0.2.
        double leftover = budget;
        bool all_done = true;
        for (auto& tr : tracks) {
            if (tr.done) continue;
            double local = budget;
            if (tr.delay > 0.0) {
                // A budget of 0.5 against a delay of 0.3 leaves 0.2 for the track itself.
                const double used = std::min(tr.delay, local);
                tr.delay -= used;
                local -= used;
                if (tr.delay > 0.0) {
                    all_done = false;
                    leftover = 0.0;
                    continue;
                }
            }
            tr.elapsed += local;
            if (tr.callback) {
                tr.callback();
                tr.done = true;
                leftover = std::min(leftover, local);
            } else if (tr.elapsed >= tr.duration) {
                // A zero duration lands here at once, which keeps the division below away from
                // zero.
                if (tr.apply) tr.apply(apply_ease(tr.ease, 1.0));
                tr.done = true;
                leftover = std::min(leftover, tr.elapsed - tr.duration);
            } else {
                if (tr.apply) tr.apply(apply_ease(tr.ease, tr.elapsed / tr.duration));
                all_done = false;
                leftover = 0.0;
            }
            // The setter or callback may have called kill(): the remaining tracks are dropped and
            // finished is not emitted.
            if (_killed) return false;
        }
        if (!all_done) return true;
        ++_current;
        budget = leftover;
    }
    // Set before emitting, so listeners already see is_finished() as true.
    _finished = true;
    finished.emit();
    return false;
}

}  // namespace zorps
