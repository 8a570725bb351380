#pragma once

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"
#include "engine/scene/node.hpp"

namespace zorps {

// A node placed in 2D. Transforms, visibility, modulate and z-index compose down the tree;
// a CanvasLayer ancestor starts a new screen-space frame.
class Node2D : public Node {
public:
    Node2D* as_node2d() override { return this; }
    const Node2D* as_node2d() const override { return this; }
    using Node::Node;

    Vec2 position() const { return _position; }
    void set_position(Vec2 p) { _position = p; }
    double rotation() const { return _rotation; }
    void set_rotation(double r) { _rotation = r; }
    Vec2 scale() const { return _scale; }
    void set_scale(Vec2 s) { _scale = s; }

    // Virtual so that interface controls can turn and scale about a pivot.
    virtual Transform2D transform() const { return Transform2D::from_parts(_position, _rotation, _scale); }
    // A node that clips what it and its descendants draw answers true with the rectangle in its
    // own space (scroll areas).
    virtual bool clips_children(Rect2& /*local_rect*/) const { return false; }
    // Up to the nearest CanvasLayer (or the root).
    Transform2D global_transform() const;
    Vec2 global_position() const { return global_transform().origin; }
    void set_global_position(Vec2 p);
    Vec2 to_local(Vec2 global_point) const { return global_transform().affine_inverse().xform(global_point); }
    Vec2 to_global(Vec2 local_point) const { return global_transform().xform(local_point); }

    int z_index() const { return _z_index; }
    void set_z_index(int z) { _z_index = z; }
    bool z_as_relative() const { return _z_relative; }
    void set_z_as_relative(bool on) { _z_relative = on; }
    // Effective depth: relative indices add up the chain of 2D parents.
    int global_z_index() const;

    bool visible() const { return _visible; }
    void set_visible(bool v) {
        if (_visible != v) {
            _visible = v;
            queue_redraw();
            visibility_changed();
        }
    }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible_in_tree() const;

    // modulate passes to children, self_modulate only to this node's own drawing.
    Color modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    Color self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c) { _self_modulate = c; }
    Color global_modulate() const;

protected:
    // After show() or hide() changed the flag.
    virtual void visibility_changed() {}

private:
    Vec2 _position;
    double _rotation = 0.0;
    Vec2 _scale{1.0, 1.0};
    int _z_index = 0;
    bool _z_relative = true;
    bool _visible = true;
    Color _modulate = colors::WHITE;
    Color _self_modulate = colors::WHITE;
};

// Screen-space layer: its 2D children ignore the camera and draw after the world, ordered by layer.
class CanvasLayer : public Node {
public:
    CanvasLayer* as_canvas_layer() override { return this; }
    const CanvasLayer* as_canvas_layer() const override { return this; }
    explicit CanvasLayer(std::string name = {}, int layer = 1) : Node(std::move(name)), _layer(layer) {}
    int layer() const { return _layer; }
    void set_layer(int l) { _layer = l; }
    bool visible() const { return _visible; }
    void set_visible(bool v) { _visible = v; }
    // Offset and scale of the layer's frame in window pixels (the render module sets the 1280x720
    // canvas scale here).
    Transform2D transform() const { return _transform; }
    void set_transform(const Transform2D& t) { _transform = t; }

private:
    int _layer = 1;
    bool _visible = true;
    Transform2D _transform;
};

}  // namespace zorps
