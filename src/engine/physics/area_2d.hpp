#pragma once

#include <vector>

#include "engine/physics/collision_object_2d.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

// An overlap area: it reports the bodies whose layer meets its mask while their shapes overlap its
// own (touching is not overlapping). Overlaps are recomputed after every physics tick; each body
// is entered once and exited once (also when it leaves the tree or monitoring is switched off).
class Area2D : public CollisionObject2D {
public:
    explicit Area2D(std::string name = "Area2D");

    bool monitoring() const { return _monitoring; }
    void set_monitoring(bool on) { _monitoring = on; }

    // As of the last physics tick, in the order the bodies entered.
    std::vector<CollisionObject2D*> get_overlapping_bodies() const;
    bool overlaps_body(const CollisionObject2D* body) const;
    bool has_overlapping_bodies() const;

    Signal<CollisionObject2D*> body_entered;
    Signal<CollisionObject2D*> body_exited;

private:
    bool _monitoring = true;
};

}  // namespace zorps
