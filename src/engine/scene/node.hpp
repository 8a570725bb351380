#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/node_handle.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

class Canvas;
class CanvasLayer;
class Node2D;
class SceneTree;
class Tween;
struct InputEvent;

// Whatever a back end keeps per node (the render module's recorded canvas). Owned by the node.
struct NodeAttachment {
    virtual ~NodeAttachment() = default;
};

enum class ProcessMode : std::uint8_t { INHERIT, PAUSABLE, WHEN_PAUSED, ALWAYS, DISABLED };

// A node of the scene tree. Owns its children. Lifecycle order: enter_tree parent first,
// ready children first (once per node), exit_tree children first. A node inside the tree is
// freed with queue_free(), which takes effect at the end of the frame.
class Node {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity and hierarchy ---
    const std::string& name() const { return _name; }
    void set_name(std::string name);
    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    bool is_ready() const { return _ready_done; }
    const NodeHandlePtr& handle() const { return _handle; }

    template <typename T>
    T* add_child(std::unique_ptr<T> child) {
        static_assert(std::is_base_of_v<Node, T>);
        T* raw = child.get();
        add_child_node(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <typename T, typename... A>
    T* emplace_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Takes a child out of this node (exit_tree runs); the caller owns it afterwards.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, std::size_t index);
    std::size_t child_count() const { return _children.size(); }
    Node* child(std::size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    int index_in_parent() const;
    bool is_ancestor_of(const Node* other) const;

    // Paths: "A/B" relative, "/root/A" absolute, ".." goes up. Null when missing.
    Node* get_node_or_null(std::string_view path) const;
    template <typename T>
    T* get_node(std::string_view path) const {
        return dynamic_cast<T*>(get_node_or_null(path));
    }
    Node* find_child(std::string_view name, bool recursive = true) const;
    std::string path() const;

    // --- lifecycle hooks (override) ---
    virtual void enter_tree() {}
    virtual void ready() {}
    virtual void exit_tree() {}
    virtual void process(double /*dt*/) {}
    virtual void physics_process(double /*dt*/) {}
    virtual void input(const InputEvent& /*event*/) {}
    virtual void unhandled_input(const InputEvent& /*event*/) {}
    // Records drawing commands in local space; called only after queue_redraw().
    // Must not change state.
    virtual void draw(Canvas& /*canvas*/) {}

    // The node as the kinds the every-frame walks look for (transforms, layers), without a
    // dynamic_cast per parent per call; null when it is not one.
    virtual Node2D* as_node2d() { return nullptr; }
    virtual const Node2D* as_node2d() const { return nullptr; }
    virtual CanvasLayer* as_canvas_layer() { return nullptr; }
    virtual const CanvasLayer* as_canvas_layer() const { return nullptr; }

    void queue_redraw() { _redraw_queued = true; }
    bool redraw_queued() const { return _redraw_queued; }
    void clear_redraw_queued() { _redraw_queued = false; }

    // --- switches ---
    void set_process(bool on) { set_switch(_process_on, on); }
    bool is_processing() const { return _process_on; }
    void set_physics_process(bool on) { set_switch(_physics_on, on); }
    bool is_physics_processing() const { return _physics_on; }
    void set_process_input(bool on) { set_switch(_input_on, on); }
    bool is_processing_input() const { return _input_on; }
    void set_process_unhandled_input(bool on) { set_switch(_unhandled_input_on, on); }
    bool is_processing_unhandled_input() const { return _unhandled_input_on; }
    // Lower runs first in each physics tick; ties keep tree order.
    void set_physics_priority(int p);
    int physics_priority() const { return _physics_priority; }
    void set_process_mode(ProcessMode m);
    ProcessMode process_mode() const { return _process_mode; }
    // Whether this node runs now, given the tree's pause state and inherited modes.
    // Whether a node whose own or inherited mode is `mode` runs while the tree is (not) paused.
    static bool mode_allows(ProcessMode mode, bool paused);
    bool can_process() const;

    // --- groups ---
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return _groups; }

    // --- typed tags ---
    template <typename T>
    void set_meta(const std::string& key, T value) {
        _meta[key] = std::any(std::move(value));
    }
    void set_meta(const std::string& key, const char* value) { _meta[key] = std::any(std::string(value)); }
    bool has_meta(const std::string& key) const { return _meta.count(key) > 0; }
    void remove_meta(const std::string& key) { _meta.erase(key); }
    // The stored value, or the fallback when missing or of another type. Numbers convert
    // between int, int64, double and bool.
    template <typename T>
    T get_meta(const std::string& key, T fallback = T{}) const {
        const auto it = _meta.find(key);
        if (it == _meta.end()) return fallback;
        if (const T* v = std::any_cast<T>(&it->second)) return *v;
        if constexpr (std::is_arithmetic_v<T>) {
            if (const auto* i = std::any_cast<int>(&it->second)) return static_cast<T>(*i);
            if (const auto* l = std::any_cast<std::int64_t>(&it->second)) return static_cast<T>(*l);
            if (const auto* d = std::any_cast<double>(&it->second)) return static_cast<T>(*d);
            if (const auto* b = std::any_cast<bool>(&it->second)) return static_cast<T>(*b);
        }
        return fallback;
    }

    // --- freeing ---
    void queue_free();
    bool is_queued_for_deletion() const { return _free_queued; }

    // --- coroutines and tweens owned by this node ---
    // Runs the task now until its first wait; it is destroyed with this node.
    void start(Task<void> task);
    std::size_t running_task_count();
    // A tween owned by this node: it stops when the node is freed.
    Tween& create_tween();

    // Back-end data kept per node (render caches); see NodeAttachment.
    NodeAttachment* attachment() const { return _attachment.get(); }
    void set_attachment(std::unique_ptr<NodeAttachment> a) { _attachment = std::move(a); }

    // Raised before the node leaves the tree (children first).
    Signal<> tree_exiting;

protected:
    // Called when a child is added or removed, for containers that lay out children.
    virtual void children_changed() {}

private:
    friend class SceneTree;

    void add_child_node(std::unique_ptr<Node> child);
    // Sets one of the process switches; the tree's walks learn of a change.
    void set_switch(bool& field, bool on);
    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::any> _meta;
    std::vector<Task<void>> _tasks;
    std::unique_ptr<NodeAttachment> _attachment;
    NodeHandlePtr _handle;
    int _physics_priority = 0;
    ProcessMode _process_mode = ProcessMode::INHERIT;
    bool _process_on = true;
    bool _physics_on = true;
    bool _input_on = true;
    bool _unhandled_input_on = true;
    bool _ready_done = false;
    bool _free_queued = false;
    bool _redraw_queued = true;
};

template <typename T>
NodeRef<T>::NodeRef(T* node) {
    if (node) _handle = static_cast<const Node*>(node)->handle();
}

}  // namespace zorps
