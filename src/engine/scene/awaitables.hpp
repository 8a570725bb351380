/*
 * Small awaitable objects that let a coroutine pause until a timer, a frame, a signal or a tween
 * lets it go on. Each one turns the suspended coroutine's handle into a resume token and leaves
 * that token with the event source, which resumes the coroutine through it. The helper functions
 * merely build these objects, so nothing is scheduled or connected until the result is awaited.
 * They hold references, so the tree, signal or tween must still exist when the `co_await` begins.
 */
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/scene/scene_tree.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/task.hpp"
#include "engine/scene/tween.hpp"

namespace zorps {

// `co_await wait_seconds(tree, 0.5)`: resumes on the frame where the time has passed
// (in a physics tick when in_physics). A non-positive wait still yields one frame.
struct WaitSeconds {
    SceneTree& tree;
    double seconds;
    bool in_physics = false;

    // Suspends even for zero or negative seconds, which is what guarantees the yield.
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        ResumeToken token = make_resume_token(h);
        auto timer = tree.create_timer(seconds, true, in_physics);
        // The token is captured by value, as this function's locals are gone by the time the timer
        // fires.
        timer->timeout.connect_once([token] { token.resume(); });
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(SceneTree& tree, double seconds, bool in_physics = false) {
    return {tree, seconds, in_physics};
}

// The flag picks which of the tree's two queues receives the token, physics tick or ordinary
// frame.
struct NextFrame {
    SceneTree& tree;
    bool physics;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (physics)
            tree.schedule_next_physics(make_resume_token(h));
        else
            tree.schedule_next_frame(make_resume_token(h));
    }
    void await_resume() const noexcept {}
};
inline NextFrame next_frame(SceneTree& tree) { return {tree, false}; }
inline NextFrame next_physics_frame(SceneTree& tree) { return {tree, true}; }

// `auto [a, b] = co_await wait_signal(sig);` resumes inside the next emission with its arguments.
template <typename... Args>
struct WaitSignal {
    Signal<Args...>& signal;
    // Shared with the connected callback, so the slot stays valid for it even if the waiting
    // coroutine's frame, and this object with it, is destroyed first.
    std::shared_ptr<std::optional<std::tuple<Args...>>> result =
        std::make_shared<std::optional<std::tuple<Args...>>>();

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        ResumeToken token = make_resume_token(h);
        auto out = result;
        signal.connect_once([token, out](Args... args) {
            // The arguments must be stored before resuming, because `await_resume` reads them as
            // soon as the coroutine continues.
            out->emplace(args...);
            token.resume();
        });
    }
    // Yields nothing for a signal without arguments, the bare value for one, and a tuple for
    // several. The value is moved out of the slot, so it can be taken once per wait.
    auto await_resume() {
        if constexpr (sizeof...(Args) == 0) {
            return;
        } else if constexpr (sizeof...(Args) == 1) {
            return std::get<0>(std::move(**result));
        } else {
            return std::move(**result);
        }
    }
};
template <typename... Args>
WaitSignal<Args...> wait_signal(Signal<Args...>& signal) {
    return WaitSignal<Args...>{signal};
}

// `co_await wait_tween(tween)`: resumes when the tween finishes (at once if it already has).
struct WaitTween {
    Tween& tween;
    // A tween that is not running skips suspension, since waiting on `finished` then could mean
    // waiting for an emission that has already passed.
    bool await_ready() const noexcept { return !tween.is_running(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        ResumeToken token = make_resume_token(h);
        tween.finished.connect_once([token] { token.resume(); });
    }
    void await_resume() const noexcept {}
};
inline WaitTween wait_tween(Tween& tween) { return {tween}; }

}  // namespace zorps
