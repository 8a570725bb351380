#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/input_event.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/timer.hpp"
#include "engine/scene/tree_extension.hpp"
#include "engine/scene/tween.hpp"

namespace zorps {

class WindowControl;

// The scene tree and its main-loop step. One frame (`iteration`):
//   1. queued input events: extensions' on_input, nodes' input() (last child first),
//      extensions' gui_input, nodes' unhandled_input(), stopping once handled;
//   2. physics ticks at 60 Hz for the elapsed time (at most MAX_PHYSICS_STEPS catch-up ticks):
//      nodes' physics_process by priority then tree order, extensions' physics_step,
//      physics timers and tweens, tasks waiting for the next physics frame, then the calls the
//      tick deferred and every queued free, so each tick starts from the same world however many
//      share a frame;
//   3. the frame: extensions' frame_step, timers, tweens, nodes' process(), tasks waiting for
//      the next frame;
//   4. deferred calls, then queued frees, then a pending scene change; extensions' frame_end.
// The tree's clocks advance only through iteration(), so tests that step the tree control time.
// Rules read the physics clock (ticks × PHYSICS_DT), which is the same at any frame rate; the
// frame clock (now()) follows the frames' own times and serves drawing and sound.
class SceneTree {
public:
    static constexpr int PHYSICS_HZ = 60;
    static constexpr double PHYSICS_DT = 1.0 / PHYSICS_HZ;
    static constexpr int MAX_PHYSICS_STEPS = 8;

    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node& root() { return *_root; }
    const Node& root() const { return *_root; }

    // The current scene is a child of the root; change_scene replaces it after the current frame.
    Node* current_scene() const { return _current_scene; }
    void change_scene(std::unique_ptr<Node> scene);
    // Immediately, outside a frame (start-up and tests).
    Node* set_current_scene(std::unique_ptr<Node> scene);

    // --- stepping ---
    // One frame of `frame_dt` seconds of game time.
    void iteration(double frame_dt);
    // `frames` frames of exactly one physics tick each: deterministic headless stepping.
    void step(int frames = 1, double frame_dt = PHYSICS_DT);
    // Steps until `seconds` of game time have passed.
    void step_seconds(double seconds);

    std::uint64_t frame_count() const { return _frame; }
    std::uint64_t physics_frame_count() const { return _physics_frame; }
    // Game time in seconds since the tree was made.
    double now() const { return _now; }
    std::uint64_t now_msec() const { return static_cast<std::uint64_t>(_now * 1000.0); }
    // Game time of the physics ticks run so far.
    double physics_now() const { return static_cast<double>(_physics_frame) * PHYSICS_DT; }
    std::uint64_t physics_msec() const { return _physics_frame * 1000 / PHYSICS_HZ; }
    bool in_physics_tick() const { return _in_physics; }

    void set_paused(bool p) { _paused = p; }
    // A node collected for one walk of callbacks, with the process mode it inherited then.
    struct Due {
        Node* node;
        ProcessMode mode;
    };
    // A node's process mode or place changed: modes worked out before are stale, and so are the
    // lists of nodes each walk visits.
    void note_process_modes_changed() {
        ++_mode_epoch;
        note_walk_lists_changed();
    }
    // A node's place among its siblings, its switches or its physics priority changed: the
    // lists of nodes each walk visits are stale.
    void note_walk_lists_changed() {
        for (DueList& l : _due_lists) l.stale = true;
    }
    bool paused() const { return _paused; }
    void quit(int code = 0) { _quit_requested = true; _exit_code = code; }
    bool quit_requested() const { return _quit_requested; }
    int exit_code() const { return _exit_code; }

    // --- input ---
    void push_input(const InputEvent& event) { _input_queue.push_back(event); }
    // Delivers at once, outside the frame order (tests and the platform pump use push_input).
    void dispatch_input(const InputEvent& event);
    void set_input_as_handled() { _input_handled = true; }
    bool is_input_handled() const { return _input_handled; }

    // --- groups ---
    // A snapshot in insertion order: safe to iterate while members are added or queue_free'd.
    std::vector<Node*> nodes_in_group(std::string_view group) const;
    template <typename T>
    std::vector<T*> nodes_in_group_as(std::string_view group) const {
        std::vector<T*> out;
        for (Node* n : nodes_in_group(group))
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        return out;
    }
    std::size_t group_size(std::string_view group) const;
    Node* first_node_in_group(std::string_view group) const;
    void call_group(std::string_view group, const std::function<void(Node&)>& fn);

    // --- deferred work ---
    void call_deferred(std::function<void()> fn);
    // Skipped when the owner has been freed by then.
    void call_deferred(const Node& owner, std::function<void()> fn);

    // One-shot timer; keep the pointer only to cancel it or read its time left.
    std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true,
                                                 bool in_physics = false);
    // A timer whose callback is skipped when the owner is freed first.
    std::shared_ptr<SceneTreeTimer> create_timer(const Node& owner, double seconds, std::function<void()> fn,
                                                 bool in_physics = false);
    // Tweens are made through Node::create_tween (owned by a node).
    Tween& add_tween(const NodeHandlePtr& owner);

    // Resumed at the next frame (or physics tick).
    void schedule_next_frame(ResumeToken token) { _next_frame_waiters.push_back(std::move(token)); }
    void schedule_next_physics(ResumeToken token) { _next_physics_waiters.push_back(std::move(token)); }

    // --- engine extensions ---
    template <typename T>
    T& extension() {
        const std::type_index key(typeid(T));
        auto it = _extensions.find(key);
        if (it == _extensions.end()) {
            auto ext = std::make_unique<T>();
            T* raw = ext.get();
            _extension_order.push_back(raw);
            _extensions.emplace(key, std::move(ext));
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <typename T>
    T* find_extension() const {
        const auto it = _extensions.find(std::type_index(typeid(T)));
        return it == _extensions.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <typename T>
    void set_extension(std::unique_ptr<T> ext) {
        remove_extension<T>();
        _extension_order.push_back(ext.get());
        _extensions[std::type_index(typeid(T))] = std::move(ext);
    }
    template <typename T>
    void remove_extension() {
        const auto it = _extensions.find(std::type_index(typeid(T)));
        if (it == _extensions.end()) return;
        std::erase(_extension_order, it->second.get());
        _extensions.erase(it);
    }

    WindowControl* window() const { return _window; }
    void set_window(WindowControl* w) { _window = w; }

    // Every node in tree order (parents before children).
    void walk(const std::function<void(Node&)>& fn);

private:
    friend class Node;

    void register_group(Node* node, const std::string& group);
    void unregister_group(Node* node, const std::string& group);
    void on_node_exited(Node* node);
    void queue_node_free(Node* node);
    void physics_tick();
    void frame_phase(double dt);
    void flush_deferred();
    void flush_frees();
    void advance_timers(double dt, bool physics);
    void advance_tweens(double dt, bool physics);
    void resume_waiters(std::vector<ResumeToken>& waiters);
    // The walks whose node lists are kept between frames.
    enum class Walk : std::uint8_t { PHYSICS, PROCESS, INPUT, UNHANDLED_INPUT, COUNT };
    // Nodes in tree order that pass `want`, each with the process mode it inherits now.
    std::vector<Due> collect_due(bool (*want)(const Node&));
    // The same into `out` (cleared first), keeping its storage.
    void collect_due(bool (*want)(const Node&), std::vector<Due>& out);
    // The nodes one walk of `walk` visits, copied into `out` (cleared first): kept from the last
    // walk while no node entered, left, moved or changed its switches, mode or priority since,
    // as walking the whole tree every tick costs more than the callbacks it finds. The copy
    // holds while callbacks change the tree.
    void due_for(Walk walk, std::vector<Due>& out);
    // Whether a collected node runs now: its walked mode while no mode or place has changed
    // since, else worked out afresh.
    bool due_runs(const Due& due, std::uint64_t epoch) const {
        return epoch == _mode_epoch ? Node::mode_allows(due.mode, _paused) : due.node->can_process();
    }
    bool exited_during_walk(Node* n) const { return !_exited_in_walk.empty() && _exited_in_walk.count(n); }

    std::unique_ptr<Node> _root;
    Node* _current_scene = nullptr;
    std::unique_ptr<Node> _pending_scene;
    bool _scene_change_pending = false;

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<Node*>, StringHash, std::equal_to<>> _groups;
    std::vector<std::function<void()>> _deferred;
    std::vector<Node*> _free_queue;
    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<std::shared_ptr<Tween>> _tweens;
    std::vector<ResumeToken> _next_frame_waiters;
    std::vector<ResumeToken> _next_physics_waiters;
    std::vector<InputEvent> _input_queue;
    std::unordered_map<std::type_index, std::unique_ptr<TreeExtension>> _extensions;
    std::vector<TreeExtension*> _extension_order;
    std::unordered_set<Node*> _exited_in_walk;
    int _walk_depth = 0;
    // The outermost walk of a tick or frame reuses this rather than allocating each time.
    std::vector<Due> _walk_buffer;
    struct DueList {
        std::vector<Due> nodes;
        bool stale = true;
    };
    std::array<DueList, static_cast<std::size_t>(Walk::COUNT)> _due_lists;

    WindowControl* _window = nullptr;
    double _now = 0.0;
    double _physics_accum = 0.0;
    std::uint64_t _frame = 0;
    std::uint64_t _physics_frame = 0;
    bool _in_physics = false;
    bool _paused = false;
    std::uint64_t _mode_epoch = 1;
    bool _input_handled = false;
    bool _quit_requested = false;
    int _exit_code = 0;
};

}  // namespace zorps
