#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/node_handle.hpp"

namespace zorps {

namespace detail {
struct SlotState {
    bool connected = true;
    bool one_shot = false;
    bool bound_to_owner = false;
    std::weak_ptr<NodeHandle> owner;

    bool live() const {
        if (!connected) return false;
        if (!bound_to_owner) return true;
        const auto h = owner.lock();
        return h && h->node != nullptr;
    }
};
}  // namespace detail

// A handle to one connection; dropping it does not disconnect.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> s) : _state(std::move(s)) {}
    void disconnect() {
        if (auto s = _state.lock()) s->connected = false;
    }
    bool connected() const {
        const auto s = _state.lock();
        return s && s->live();
    }

private:
    std::weak_ptr<detail::SlotState> _state;
};

// Synchronous typed signal. Emission works on a copy of the listener list, so listeners may
// connect, disconnect or free their owner while it runs: a listener disconnected (or whose owner
// died) before its turn is skipped, one connected during emission first hears the next emission.
template <typename... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        for (auto& s : _slots) s->state->connected = false;
    }

    Connection connect(Callback cb) { return add(std::move(cb), nullptr, false); }
    // Ends by itself when the owner node is freed.
    Connection connect(const NodeHandlePtr& owner, Callback cb) { return add(std::move(cb), owner, false); }
    Connection connect_once(Callback cb) { return add(std::move(cb), nullptr, true); }
    Connection connect_once(const NodeHandlePtr& owner, Callback cb) { return add(std::move(cb), owner, true); }

    void emit(Args... args) {
        if (_slots.empty()) return;
        const std::vector<std::shared_ptr<Slot>> snapshot = _slots;
        bool prune = false;
        for (const auto& slot : snapshot) {
            if (!slot->state->live()) {
                prune = true;
                continue;
            }
            if (slot->state->one_shot) {
                slot->state->connected = false;
                prune = true;
            }
            slot->cb(args...);
        }
        if (prune) cleanup();
    }

    void disconnect_all() {
        for (auto& s : _slots) s->state->connected = false;
        _slots.clear();
    }
    std::size_t connection_count() {
        cleanup();
        return _slots.size();
    }
    bool has_connections() { return connection_count() > 0; }

private:
    struct Slot {
        Callback cb;
        std::shared_ptr<detail::SlotState> state;
    };

    Connection add(Callback cb, const NodeHandlePtr& owner, bool once) {
        cleanup();
        auto state = std::make_shared<detail::SlotState>();
        state->one_shot = once;
        if (owner) {
            state->bound_to_owner = true;
            state->owner = owner;
        }
        _slots.push_back(std::make_shared<Slot>(Slot{std::move(cb), state}));
        return Connection(state);
    }
    void cleanup() {
        std::erase_if(_slots, [](const std::shared_ptr<Slot>& s) { return !s->state->live(); });
    }

    std::vector<std::shared_ptr<Slot>> _slots;
};

}  // namespace zorps
