#include "sim/tools/elastic_pilus.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

ElasticPilus::ElasticPilus() : ZorpTool("ElasticPilus") {}

void ElasticPilus::_setup() {
    if (const ZorpActor* z = zorp.get()) anchor = z->global_position();
}

void ElasticPilus::physics_process(double dt) {
    (void)dt;
    if (is_finished()) return;
    // The tether holds a dead creature as well; only a freed one ends it.
    ZorpActor* z = zorp.get();
    if (z == nullptr) {
        _end_silently();
        return;
    }
    // A creature at rest stands on its pixels, a little above the collision boxes, so the body's
    // own floor flag stays off while it stands; the pixel ground test counts as the floor too.
    const bool on_floor = z->is_on_floor() || z->pixel_grounded();
    if (length <= 0.0 && !on_floor) length = z->global_position().distance_to(anchor);
    if (length > 0.0) {
        const Vec2 offset = z->global_position() - anchor;
        const double d = offset.length();
        if (d > length) {
            z->set_global_position(anchor + offset / d * length);
            z->velocity.y = std::min(z->velocity.y, 0.0);
        }
    }
    queue_redraw();
    if (on_floor && length > 0.0) _end_silently();
}

void ElasticPilus::draw(Canvas& canvas) {
    const ZorpActor* z = zorp.get();
    if (z == nullptr || length <= 0.0) return;
    const Vec2 origin = global_position();
    canvas.draw_line(anchor - origin, z->global_position() - origin, TETHER_COLOR, 2.0, true);
}

}  // namespace zorps
