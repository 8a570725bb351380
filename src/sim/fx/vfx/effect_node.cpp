/*
 * Ages an effect and either frees it or passes the frame to step(), which sees the age already
 * advanced.
 */
#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

EffectNode::EffectNode(const char* name, double lifetime, int z) : Node2D(name), _lifetime(lifetime) {
    set_z_index(z);
}

void EffectNode::process(double dt) {
    // The node may already be queued, for instance by a finished animation.
    if (is_queued_for_deletion()) return;
    _age += dt;
    if (end_on_reach ? _age >= _lifetime : _age > _lifetime) {
        queue_free();
        return;
    }
    step(dt);
}

}  // namespace zorps::vfx
