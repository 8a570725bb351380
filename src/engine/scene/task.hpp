#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zorps {

void report_task_exception(std::exception_ptr error);

namespace detail {

// Shared by a coroutine frame and whatever will resume it later (timers, signals, frame waits).
// The frame clears `alive` when destroyed, so a late wake-up never touches a dead frame.
struct TaskLife {
    bool alive = true;
};

struct TaskPromiseBase {
    std::coroutine_handle<> continuation;
    std::shared_ptr<TaskLife> life = std::make_shared<TaskLife>();
    bool done = false;

    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() { life->alive = false; }

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            p.done = true;
            if (p.continuation) return p.continuation;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { report_task_exception(std::current_exception()); }
};

}  // namespace detail

// Resumes a suspended coroutine only if its frame is still alive.
struct ResumeToken {
    std::coroutine_handle<> handle;
    std::weak_ptr<detail::TaskLife> life;

    bool live() const {
        const auto l = life.lock();
        return l && l->alive && handle;
    }
    void resume() const {
        // A copy: some standard libraries resume only through a non-const handle.
        if (live()) std::coroutine_handle<>(handle).resume();
    }
};

// Awaitables receive the awaiting coroutine's handle; this recovers its liveness token.
// Every coroutine in this engine is a Task, so the promise always derives from TaskPromiseBase.
template <typename P>
ResumeToken make_resume_token(std::coroutine_handle<P> h) {
    return ResumeToken{h, h.promise().life};
}

// A coroutine on the main loop. Lazy: it runs when started on a node (`node->start(task)`) or
// awaited by another task. Destroying the Task destroys its frame (and the frames it awaits),
// so nothing resumes into a freed scene.
template <typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskPromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        template <typename U>
        void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.promise().done; }
    // Starts (or continues) the coroutine from outside any coroutine.
    void resume() {
        if (_h && !_h.promise().done) _h.resume();
    }
    const std::optional<T>& result() const { return _h.promise().value; }

    auto operator co_await() && noexcept { return Awaiter{_h}; }
    auto operator co_await() & noexcept { return Awaiter{_h}; }

private:
    struct Awaiter {
        std::coroutine_handle<promise_type> h;
        bool await_ready() const noexcept { return !h || h.promise().done; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
            h.promise().continuation = awaiting;
            return h;
        }
        T await_resume() {
            if (!h || !h.promise().value) return T{};
            return std::move(*h.promise().value);
        }
    };
    void destroy() {
        if (_h) _h.destroy();
        _h = {};
    }
    std::coroutine_handle<promise_type> _h;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.promise().done; }
    void resume() {
        if (_h && !_h.promise().done) _h.resume();
    }

    auto operator co_await() && noexcept { return Awaiter{_h}; }
    auto operator co_await() & noexcept { return Awaiter{_h}; }

private:
    struct Awaiter {
        std::coroutine_handle<promise_type> h;
        bool await_ready() const noexcept { return !h || h.promise().done; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
            h.promise().continuation = awaiting;
            return h;
        }
        void await_resume() noexcept {}
    };
    void destroy() {
        if (_h) _h.destroy();
        _h = {};
    }
    std::coroutine_handle<promise_type> _h;
};

}  // namespace zorps
