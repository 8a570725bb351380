#pragma once

namespace zorps {

class SceneTree;
struct InputEvent;

// Per-tree state of an engine module (physics world, input map, audio server, HTTP client).
// The tree owns one instance per type (SceneTree::extension<T>()) and calls the hooks each frame.
class TreeExtension {
public:
    virtual ~TreeExtension() = default;
    // Sees every input event before any node (the input map updates its action states here).
    virtual void on_input(SceneTree& /*tree*/, const InputEvent& /*event*/) {}
    // Between the nodes' input() and unhandled_input(): the controls' turn. True consumes it.
    virtual bool gui_input(SceneTree& /*tree*/, const InputEvent& /*event*/) { return false; }
    // Once per frame, before any node's physics or process (e.g. clearing just-pressed flags).
    virtual void frame_begin(SceneTree& /*tree*/) {}
    // After the nodes' physics_process of each 60 Hz tick.
    virtual void physics_step(SceneTree& /*tree*/, double /*dt*/) {}
    // Before the nodes' process() of each frame (polling sockets and transfers).
    virtual void frame_step(SceneTree& /*tree*/, double /*dt*/) {}
    // After deferred calls and frees, at the very end of the frame.
    virtual void frame_end(SceneTree& /*tree*/) {}
};

}  // namespace zorps
