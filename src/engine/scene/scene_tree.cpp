/*
 * Drives the main loop: iteration() delivers queued input, runs the fixed physics ticks that the
 * accumulated time allows, then the frame phase, and ends with deferred calls, frees and a pending
 * scene change. Node walks iterate over copied lists of raw pointers, so a node that leaves
 * mid-walk is put in one shared set, which is checked before its pointer is used. Input events,
 * deferred calls, frees and waiting tasks are swapped into locals before they are handled, so
 * callbacks can queue more. The lists for the per-tick and per-frame walks are rebuilt only after
 * a change marks them stale.
 */
#include "engine/scene/scene_tree.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zorps {

namespace {
// Guard for the few places that iterate tree-order snapshots; nested walks share one exit set.
struct WalkScope {
    int& depth;
    std::unordered_set<Node*>& exited;
    WalkScope(int& d, std::unordered_set<Node*>& e) : depth(d), exited(e) { ++depth; }
    ~WalkScope() {
        // Only the outermost walk clears the set: when a nested walk ends, the outer one may still
        // hold pointers to nodes that left.
        if (--depth == 0) exited.clear();
    }
};

void collect_due_into(Node& n, bool (*want)(const Node&), ProcessMode inherited, std::vector<SceneTree::Due>& out) {
    // Resolves INHERIT on the way down, so an INHERIT child of an ALWAYS node is stored as ALWAYS.
    // A node that fails `want` still passes its mode on to its children.
    const ProcessMode mode = n.process_mode() == ProcessMode::INHERIT ? inherited : n.process_mode();
    if (want(n)) out.push_back({&n, mode});
    for (const auto& c : n.children()) collect_due_into(*c, want, mode, out);
}
}  // namespace

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _root->propagate_enter(this);
    _root->propagate_ready();
}

// Tweens, timers and deferred calls go first so that none is left to act on dying nodes.
// Extensions go last, which keeps them reachable from exit_tree hooks.
SceneTree::~SceneTree() {
    _tweens.clear();
    _timers.clear();
    _deferred.clear();
    _pending_scene.reset();
    if (_root) _root->propagate_exit();
    _root.reset();
    _extension_order.clear();
    _extensions.clear();
}

void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    // A separate flag, because a null scene is also a valid request: it removes the current scene
    // and puts nothing in its place. A second call in the same frame replaces the first.
    _scene_change_pending = true;
}

Node* SceneTree::set_current_scene(std::unique_ptr<Node> scene) {
    if (_current_scene) {
        std::unique_ptr<Node> old = _root->remove_child(_current_scene);
        _current_scene = nullptr;
        // The old scene is destroyed before the new one is added, so the two never share the tree.
        old.reset();
    }
    if (!scene) return nullptr;
    _current_scene = _root->add_child(std::move(scene));
    return _current_scene;
}

void SceneTree::step(int frames, double frame_dt) {
    for (int i = 0; i < frames && !_quit_requested; ++i) iteration(frame_dt);
}

void SceneTree::step_seconds(double seconds) {
    // The small tolerance keeps rounding error in a whole number of ticks from adding a frame.
    // 0.11 s is 6.6 ticks and takes 7 frames.
    const int frames = static_cast<int>(std::ceil(seconds / PHYSICS_DT - 1e-9));
    step(std::max(frames, 0));
}

void SceneTree::iteration(double frame_dt) {
    // Written as a negated comparison so that NaN is caught too. The frame still runs, with no
    // time passing.
    if (!(frame_dt >= 0.0) || !std::isfinite(frame_dt)) frame_dt = 0.0;
    // Loops over a copy because a callback may create an extension, which would grow the list.
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) ext->frame_begin(*this);

    std::vector<InputEvent> events;
    // Events pushed by a handler land in the emptied queue and wait for the next frame.
    events.swap(_input_queue);
    for (const InputEvent& e : events) dispatch_input(e);

    _physics_accum += frame_dt;
    int ticks = 0;
    // Starting from zero, a 0.04 s frame runs two ticks and carries about 0.0067 s over. A 1 s
    // frame runs 8 ticks and keeps one tick's worth.
    while (_physics_accum + 1e-9 >= PHYSICS_DT && ticks < MAX_PHYSICS_STEPS) {
        _physics_accum -= PHYSICS_DT;
        physics_tick();
        ++ticks;
    }
    // Catch-up is capped: time beyond the cap is dropped rather than spiralling.
    if (ticks == MAX_PHYSICS_STEPS) _physics_accum = std::min(_physics_accum, PHYSICS_DT);
    // The tolerance in the loop condition can let a tick take slightly more time than was there.
    if (_physics_accum < 0.0) _physics_accum = 0.0;

    frame_phase(frame_dt);
    // Deferred calls run before the frees, so they can still reach nodes queued for deletion in
    // this frame.
    flush_deferred();
    flush_frees();
    if (_scene_change_pending) {
        // Cleared before the switch, so that a change_scene() made while the new scene is being
        // set up stays pending for the next frame.
        _scene_change_pending = false;
        set_current_scene(std::move(_pending_scene));
        flush_deferred();
    }
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) ext->frame_end(*this);
    ++_frame;
}

void SceneTree::dispatch_input(const InputEvent& event) {
    _input_handled = false;
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) ext->on_input(*this, event);

    WalkScope scope(_walk_depth, _exited_in_walk);
    // Deepest and last nodes first, as a player expects the top-most control to see a click first.
    std::uint64_t epoch = _mode_epoch;
    std::vector<Due> nodes;
    due_for(Walk::INPUT, nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend() && !_input_handled; ++it) {
        // The exit check must come first: the node may already be destroyed, and the other two
        // checks read through its pointer.
        if (exited_during_walk(it->node) || it->node->is_queued_for_deletion() || !due_runs(*it, epoch)) continue;
        it->node->input(event);
    }
    if (_input_handled) return;
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) {
        if (ext->gui_input(*this, event)) {
            _input_handled = true;
            return;
        }
    }
    epoch = _mode_epoch;
    due_for(Walk::UNHANDLED_INPUT, nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend() && !_input_handled; ++it) {
        if (exited_during_walk(it->node) || it->node->is_queued_for_deletion() || !due_runs(*it, epoch)) continue;
        it->node->unhandled_input(event);
    }
}

std::vector<SceneTree::Due> SceneTree::collect_due(bool (*want)(const Node&)) {
    std::vector<Due> out;
    out.reserve(256);
    collect_due(want, out);
    return out;
}

void SceneTree::collect_due(bool (*want)(const Node&), std::vector<Due>& out) {
    out.clear();
    // Above the root every mode is pausable.
    collect_due_into(*_root, want, ProcessMode::PAUSABLE, out);
}

void SceneTree::due_for(Walk walk, std::vector<Due>& out) {
    DueList& list = _due_lists[static_cast<std::size_t>(walk)];
    if (list.stale) {
        switch (walk) {
            case Walk::PHYSICS: {
                collect_due([](const Node& n) { return n.is_physics_processing(); }, list.nodes);
                // Compares priority alone; the stable sort keeps tree order for ties. Nodes A, B,
                // C with priorities 0, -1, 0 run as B, A, C.
                const auto by_priority = [](const Due& a, const Due& b) {
                    return a.node->physics_priority() < b.node->physics_priority();
                };
                // Nearly every node keeps the default priority: the walk's order is then already right.
                if (!std::is_sorted(list.nodes.begin(), list.nodes.end(), by_priority))
                    std::stable_sort(list.nodes.begin(), list.nodes.end(), by_priority);
                break;
            }
            case Walk::PROCESS: collect_due([](const Node& n) { return n.is_processing(); }, list.nodes); break;
            case Walk::INPUT: collect_due([](const Node& n) { return n.is_processing_input(); }, list.nodes); break;
            case Walk::UNHANDLED_INPUT:
                collect_due([](const Node& n) { return n.is_processing_unhandled_input(); }, list.nodes);
                break;
            case Walk::COUNT: break;
        }
        list.stale = false;
    }
    out.assign(list.nodes.begin(), list.nodes.end());
}

void SceneTree::physics_tick() {
    // Calls deferred before the tick keep their place at the frame's end; the tick's own run
    // when it ends.
    std::vector<std::function<void()>> held;
    // A call deferred from input() is held until the frame's end, while one deferred from
    // physics_process() runs when this tick ends.
    held.swap(_deferred);
    _in_physics = true;
    {
        WalkScope scope(_walk_depth, _exited_in_walk);
        // While the epoch stands, the stored modes are checked against the current pause flag, so
        // pausing in one callback affects the nodes after it.
        const std::uint64_t epoch = _mode_epoch;
        std::vector<Due> nested;
        // A walk started from inside a callback needs its own list, as refilling the shared buffer
        // would break the loop that is reading it.
        std::vector<Due>& nodes = _walk_depth == 1 ? _walk_buffer : nested;
        due_for(Walk::PHYSICS, nodes);
        for (const Due& due : nodes) {
            Node* n = due.node;
            if (exited_during_walk(n) || n->is_queued_for_deletion() || !due_runs(due, epoch)) continue;
            n->physics_process(PHYSICS_DT);
        }
    }
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) ext->physics_step(*this, PHYSICS_DT);
    advance_timers(PHYSICS_DT, true);
    advance_tweens(PHYSICS_DT, true);
    resume_waiters(_next_physics_waiters);
    // Counted after the callbacks, so during the first tick physics_now() is still 0. Calls
    // deferred by the tick already see the new count.
    ++_physics_frame;
    _in_physics = false;
    flush_deferred();
    flush_frees();
    // Held calls go in front of any that the frees have just deferred, which keeps the order of
    // queueing.
    _deferred.insert(_deferred.begin(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
}

void SceneTree::frame_phase(double dt) {
    // Advanced first, so everything in this phase reads the time at the frame's end.
    _now += dt;
    for (TreeExtension* ext : std::vector<TreeExtension*>(_extension_order)) ext->frame_step(*this, dt);
    advance_timers(dt, false);
    advance_tweens(dt, false);
    {
        WalkScope scope(_walk_depth, _exited_in_walk);
        const std::uint64_t epoch = _mode_epoch;
        std::vector<Due> nested;
        std::vector<Due>& nodes = _walk_depth == 1 ? _walk_buffer : nested;
        due_for(Walk::PROCESS, nodes);
        for (const Due& due : nodes) {
            Node* n = due.node;
            if (exited_during_walk(n) || n->is_queued_for_deletion() || !due_runs(due, epoch)) continue;
            n->process(dt);
        }
    }
    resume_waiters(_next_frame_waiters);
}

void SceneTree::resume_waiters(std::vector<ResumeToken>& waiters) {
    // Tasks that wait again while resuming land in the fresh list for the next frame.
    std::vector<ResumeToken> now;
    now.swap(waiters);
    for (const ResumeToken& t : now) t.resume();
}

void SceneTree::advance_timers(double dt, bool physics) {
    // New timers made by a timeout callback start counting next frame.
    const std::size_t count = _timers.size();
    // The second bound covers a callback that shrinks the list, for example by stepping the tree.
    for (std::size_t i = 0; i < count && i < _timers.size(); ++i) {
        // The local copy keeps the timer alive and in place if its callback makes the vector grow.
        const std::shared_ptr<SceneTreeTimer> t = _timers[i];
        if (t->_in_physics != physics || t->_fired || t->_cancelled) continue;
        // A paused timer keeps its time left and carries on from there.
        if (_paused && !t->_process_always) continue;
        t->_time_left -= dt;
        if (t->_time_left <= 1e-9) {
            // Set before emitting, so a nested advance from the callback cannot fire the timer
            // twice.
            t->_fired = true;
            t->timeout.emit();
        }
    }
    std::erase_if(_timers, [](const std::shared_ptr<SceneTreeTimer>& t) { return t->_fired || t->_cancelled; });
}

void SceneTree::advance_tweens(double dt, bool physics) {
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count && i < _tweens.size(); ++i) {
        const std::shared_ptr<Tween> tw = _tweens[i];
        if (tw->in_physics() != physics) continue;
        tw->step(dt);
    }
    // Erased only after the loop, so that the indices above stay valid.
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void SceneTree::flush_deferred() {
    // Calls queued by deferred calls run in the same flush; the cap stops a call that requeues itself forever.
    for (int round = 0; round < 64 && !_deferred.empty(); ++round) {
        std::vector<std::function<void()>> calls;
        // Calls still queued after the last round stay there for the next flush.
        calls.swap(_deferred);
        for (auto& fn : calls) fn();
    }
}

void SceneTree::flush_frees() {
    for (int round = 0; round < 16 && !_free_queue.empty(); ++round) {
        std::vector<Node*> queue;
        queue.swap(_free_queue);
        // Drop nodes whose ancestor is also queued: freeing the ancestor frees them.
        std::vector<NodeHandlePtr> handles;
        handles.reserve(queue.size());
        // Handles are taken while every queued node is still alive. Destroying one node also
        // destroys its descendants, and their handles then read null and are skipped below.
        for (Node* n : queue) handles.push_back(n->handle());
        for (const NodeHandlePtr& h : handles) {
            Node* n = h->node;
            if (!n || !n->_parent) continue;
            if (n == _current_scene) _current_scene = nullptr;
            std::unique_ptr<Node> owned = n->_parent->remove_child(n);
            owned.reset();
        }
    }
}

void SceneTree::on_node_exited(Node* node) {
    if (_walk_depth > 0) _exited_in_walk.insert(node);
    // A node taken out of the tree before the flush is no longer the tree's to free; whoever
    // removed it owns it.
    std::erase(_free_queue, node);
    if (node == _current_scene) _current_scene = nullptr;
}

void SceneTree::queue_node_free(Node* node) {
    // The root has no parent to be removed from and lives as long as the tree.
    if (node == _root.get()) return;
    if (std::find(_free_queue.begin(), _free_queue.end(), node) == _free_queue.end()) _free_queue.push_back(node);
}

void SceneTree::register_group(Node* node, const std::string& group) {
    auto& members = _groups[group];
    if (std::find(members.begin(), members.end(), node) == members.end()) members.push_back(node);
}

void SceneTree::unregister_group(Node* node, const std::string& group) {
    const auto it = _groups.find(group);
    if (it == _groups.end()) return;
    // The emptied group keeps its map entry, so lookups must allow for a group with no members.
    std::erase(it->second, node);
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    const auto it = _groups.find(group);
    if (it == _groups.end()) return {};
    return it->second;
}

std::size_t SceneTree::group_size(std::string_view group) const {
    const auto it = _groups.find(group);
    return it == _groups.end() ? 0 : it->second.size();
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
    const auto it = _groups.find(group);
    return (it == _groups.end() || it->second.empty()) ? nullptr : it->second.front();
}

void SceneTree::call_group(std::string_view group, const std::function<void(Node&)>& fn) {
    // Handles let a member destroyed by an earlier call be skipped. One that has merely left the
    // group since is still called.
    std::vector<NodeHandlePtr> members;
    for (Node* n : nodes_in_group(group)) members.push_back(n->handle());
    for (const auto& h : members)
        if (h->node) fn(*h->node);
}

void SceneTree::call_deferred(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }

void SceneTree::call_deferred(const Node& owner, std::function<void()> fn) {
    // Held weakly, so a queued call does not keep the owner's cell alive. The cell can outlive its
    // node, hence the second check when the call runs.
    std::weak_ptr<NodeHandle> weak = owner.handle();
    _deferred.push_back([weak, fn = std::move(fn)] {
        const auto h = weak.lock();
        if (h && h->node) fn();
    });
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always, bool in_physics) {
    // A timer of zero or less fires the first time its clock advances it, unless a pause holds it
    // back.
    if (!std::isfinite(seconds)) seconds = 0.0;
    auto t = std::make_shared<SceneTreeTimer>(seconds, process_always, in_physics);
    _timers.push_back(t);
    return t;
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(const Node& owner, double seconds, std::function<void()> fn,
                                                        bool in_physics) {
    // Timers bound to an owner always run on while the tree is paused.
    auto t = create_timer(seconds, true, in_physics);
    t->timeout.connect(owner.handle(), std::move(fn));
    return t;
}

Tween& SceneTree::add_tween(const NodeHandlePtr& owner) {
    _tweens.push_back(std::make_shared<Tween>(owner));
    // The reference survives growth of the vector because the tween lives on the heap, but the
    // tree drops its share once the tween stops running.
    return *_tweens.back();
}

void SceneTree::walk(const std::function<void(Node&)>& fn) {
    WalkScope scope(_walk_depth, _exited_in_walk);
    // Collects a fresh list of every node, so nodes that `fn` adds are not visited, while those
    // queued for deletion still are.
    for (const Due& due : collect_due([](const Node&) { return true; }))
        if (!exited_during_walk(due.node)) fn(*due.node);
}

}  // namespace zorps
