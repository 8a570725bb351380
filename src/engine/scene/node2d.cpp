/*
 * Works out a 2D node's effective state by walking its parents on every call, with nothing cached,
 * so a change to an ancestor shows at once. Transforms and z-index stop at the nearest
 * CanvasLayer, while visibility and modulate look past it.
 */
#include "engine/scene/node2d.hpp"

namespace zorps {

Transform2D Node2D::global_transform() const {
    Transform2D t = transform();
    for (const Node* p = parent(); p; p = p->parent()) {
        if (const auto* n2 = p->as_node2d()) {
            // The parent goes on the left, so a point passes through this node's own transform
            // first.
            t = n2->transform() * t;
            continue;
        }
        if (p->as_canvas_layer()) break;
    }
    return t;
}

void Node2D::set_global_position(Vec2 p) {
    for (const Node* par = parent(); par; par = par->parent()) {
        if (par->as_canvas_layer()) break;
        if (const auto* n2 = par->as_node2d()) {
            // Only the nearest 2D ancestor matters, since its global transform already includes
            // those above it.
            _position = n2->global_transform().affine_inverse().xform(p);
            return;
        }
    }
    _position = p;
}

int Node2D::global_z_index() const {
    int z = _z_index;
    if (!_z_relative) return z;
    for (const Node* p = parent(); p; p = p->parent()) {
        if (p->as_canvas_layer()) break;
        if (const auto* n2 = p->as_node2d()) {
            z += n2->_z_index;
            // Index 2 under an absolute parent of 5 gives 7, whatever lies above.
            if (!n2->_z_relative) break;
        }
    }
    return z;
}

bool Node2D::is_visible_in_tree() const {
    if (!_visible) return false;
    for (const Node* p = parent(); p; p = p->parent()) {
        if (const auto* n2 = p->as_node2d()) {
            if (!n2->_visible) return false;
        } else if (const auto* layer = p->as_canvas_layer()) {
            if (!layer->visible()) return false;
        }
    }
    return true;
}

Color Node2D::global_modulate() const {
    Color c = _modulate;
    for (const Node* p = parent(); p; p = p->parent())
        if (const auto* n2 = p->as_node2d()) c = c * n2->_modulate;
    return c;
}

}  // namespace zorps
