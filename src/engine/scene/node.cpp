/*
 * Implements the scene graph's nodes: parents own their children, and a whole subtree joins or
 * leaves the tree together. Joining runs in two passes, entering from parent to child and then
 * readying from child to parent, while leaving runs from child to parent. Groups, a pending free
 * and process settings are stored on the node itself and mirrored to the tree while it is
 * attached, so they can be set beforehand. Changes that affect what the tree walks are reported to
 * it through its note functions.
 */
#include "engine/scene/node.hpp"

#include <algorithm>

#include "engine/scene/scene_tree.hpp"

namespace zorps {

// The handle is a separate shared object, so whoever keeps it can outlive the node and find its
// pointer cleared by the destructor.
Node::Node(std::string name) : _name(std::move(name)), _handle(std::make_shared<NodeHandle>()) {
    _handle->node = this;
}

Node::~Node() {
    // Tasks first: their frames may hold references into this node's children.
    _tasks.clear();
    while (!_children.empty()) _children.pop_back();
    // The tree pointer is still set here only when the node is destroyed without `propagate_exit`,
    // which would have unregistered the groups and cleared it.
    if (_tree) {
        for (const auto& g : _groups) _tree->unregister_group(this, g);
    }
    _handle->node = nullptr;
}

void Node::set_name(std::string name) { _name = std::move(name); }

void Node::add_child_node(std::unique_ptr<Node> child) {
    if (!child) return;
    if (child->_parent) {
        // Reparenting goes through remove_child; a node with a parent cannot be owned twice.
        return;
    }
    Node* raw = child.get();
    raw->_parent = this;
    _children.push_back(std::move(child));
    // The parent link and ownership are in place before these calls, so the child's hooks can
    // already look up through its parent. Entering covers the whole subtree before any of it is
    // readied from here.
    if (_tree) {
        raw->propagate_enter(_tree);
        raw->propagate_ready();
    }
    children_changed();
}

// Hands ownership to the caller, so ignoring the result destroys the child. Null comes back when
// `child` is not a direct child.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    const auto it = std::find_if(_children.begin(), _children.end(),
                                 [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    // Runs while the child is still linked, so exit hooks can reach its parent and the tree.
    if (_tree) child->propagate_exit();
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    out->_parent = nullptr;
    children_changed();
    return out;
}

void Node::move_child(Node* child, std::size_t index) {
    const auto it = std::find_if(_children.begin(), _children.end(),
                                 [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> held = std::move(*it);
    _children.erase(it);
    // The index counts positions after the child has been taken out. Moving A to 2 in A, B, C
    // leaves B, C and inserts at the end, giving B, C, A; an index of 9 is clamped to the same
    // place.
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(held));
    if (_tree) _tree->note_walk_lists_changed();
    children_changed();
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    const auto& siblings = _parent->_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

// An empty path gives this node. From any node of the tree, "/root/a/../b" must match the top
// node's name "root", then steps to a, back up, and down to b.
Node* Node::get_node_or_null(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        while (at->_parent) at = at->_parent;
        path.remove_prefix(1);
        // "/root/..." names the root itself first.
        const auto slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        if (first != at->_name) return nullptr;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipping empty parts makes "a//b" and a trailing slash harmless.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->_parent;
            if (!at) return nullptr;
            continue;
        }
        // Among siblings of the same name the first in child order wins.
        const Node* next = nullptr;
        for (const auto& c : at->_children)
            if (c->_name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Node*>(at);
}

// All direct children are compared before descending, so a later direct child beats a grandchild
// under an earlier one. Below that, the search finishes one child's subtree before starting the
// next.
Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& c : _children)
        if (c->_name == name) return c.get();
    if (recursive)
        for (const auto& c : _children)
            if (Node* found = c->find_child(name, true)) return found;
    return nullptr;
}

std::string Node::path() const {
    if (!_parent) return "/" + _name;
    return _parent->path() + "/" + _name;
}

// `field` refers to the flag to change; an unchanged value returns early, so the tree is not told
// for nothing.
void Node::set_switch(bool& field, bool on) {
    if (field == on) return;
    field = on;
    if (_tree) _tree->note_walk_lists_changed();
}

void Node::set_physics_priority(int p) {
    if (_physics_priority == p) return;
    _physics_priority = p;
    if (_tree) _tree->note_walk_lists_changed();
}

void Node::set_process_mode(ProcessMode m) {
    _process_mode = m;
    if (_tree) _tree->note_process_modes_changed();
}

// Climbs to the nearest node with a mode of its own. If the whole chain inherits, the result is
// PAUSABLE, and outside a tree nothing counts as paused.
bool Node::can_process() const {
    const Node* n = this;
    while (n && n->_process_mode == ProcessMode::INHERIT) n = n->_parent;
    return mode_allows(n ? n->_process_mode : ProcessMode::PAUSABLE, _tree && _tree->paused());
}

bool Node::mode_allows(ProcessMode mode, bool paused) {
    switch (mode) {
        case ProcessMode::DISABLED: return false;
        case ProcessMode::ALWAYS: return true;
        case ProcessMode::WHEN_PAUSED: return paused;
        case ProcessMode::PAUSABLE:
        case ProcessMode::INHERIT: return !paused;
    }
    return true;
}

void Node::add_to_group(const std::string& group) {
    if (is_in_group(group)) return;
    _groups.push_back(group);
    // Outside the tree the name is just remembered, and `propagate_enter` registers it later.
    if (_tree) _tree->register_group(this, group);
}

void Node::remove_from_group(const std::string& group) {
    const auto it = std::find(_groups.begin(), _groups.end(), group);
    if (it == _groups.end()) return;
    _groups.erase(it);
    if (_tree) _tree->unregister_group(this, group);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

// The flag makes repeated calls queue the node once. Set outside the tree, it takes effect when
// `propagate_enter` passes the node on.
void Node::queue_free() {
    if (_free_queued) return;
    _free_queued = true;
    if (_tree) _tree->queue_node_free(this);
}

void Node::start(Task<void> task) {
    // Finished tasks are cleared out on each start, so the list does not keep growing on a
    // long-lived node.
    std::erase_if(_tasks, [](const Task<void>& t) { return t.done(); });
    _tasks.push_back(std::move(task));
    // The vector may grow while the task runs (it can start further tasks), so run a moved handle.
    Task<void>* started = &_tasks.back();
    const NodeHandlePtr keep = _handle;
    started->resume();
    (void)keep;
}

// Prunes finished tasks before counting, which is why it is not const.
std::size_t Node::running_task_count() {
    std::erase_if(_tasks, [](const Task<void>& t) { return t.done(); });
    return _tasks.size();
}

Tween& Node::create_tween() {
    // A tween needs the tree's clock; a node outside the tree gets one that never runs.
    if (!_tree) {
        static thread_local std::vector<std::unique_ptr<Tween>> orphans;
        orphans.push_back(std::make_unique<Tween>(nullptr));
        return *orphans.back();
    }
    return _tree->add_tween(_handle);
}

// The tree pointer and groups are set before `enter_tree`, so the hook can already use both.
void Node::propagate_enter(SceneTree* tree) {
    _tree = tree;
    tree->note_process_modes_changed();
    for (const auto& g : _groups) tree->register_group(this, g);
    if (_free_queued) tree->queue_node_free(this);
    enter_tree();
    // Children added during enter_tree enter through add_child themselves.
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_tree != tree) _children[i]->propagate_enter(tree);
}

void Node::propagate_ready() {
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_ready();
    // The flag is not reset on exit, so `ready` runs once in a node's life, even if it is removed
    // and added again.
    if (!_ready_done && _tree) {
        _ready_done = true;
        ready();
    }
}

void Node::propagate_exit() {
    // Children leave last to first, each before its parent, the reverse of the order in which they
    // entered.
    for (std::size_t i = _children.size(); i-- > 0;) _children[i]->propagate_exit();
    // Listeners and `exit_tree` run while the tree pointer is still set; it is cleared as the
    // final step.
    tree_exiting.emit();
    exit_tree();
    if (_tree) {
        // The node's own group list is kept, so entering a tree again restores the registrations.
        for (const auto& g : _groups) _tree->unregister_group(this, g);
        _tree->on_node_exited(this);
        _tree->note_process_modes_changed();
    }
    _tree = nullptr;
}

}  // namespace zorps
