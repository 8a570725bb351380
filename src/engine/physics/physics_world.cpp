/*
 * Keeps the registered collision objects and answers overlap, ray and motion queries about them.
 * Objects are filed by kind, with a back pointer in each that must stay in step with these lists.
 * Motion tests only compute a result and leave moving to the caller, while physics_step refreshes
 * the areas' lists of bodies inside. Enter and exit signals are emitted after the lists are
 * updated, because listeners may change the world.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/area_2d.hpp"
#include "engine/physics/collision_object_2d.hpp"
#include "engine/physics/geometry.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

using physics::RoundedRect;

namespace {

// With 0.4 freed per pass, four passes leave 0.6^4, about 13 percent, of a single overlap's
// excess. The next motion test goes on from there.
constexpr int RECOVERY_PASSES = 4;
// Each pass frees this share of the remaining overlap, so boxes that share a face do not add up
// into an overshoot.
constexpr double RECOVERY_FACTOR = 0.4;

bool excluded(const std::vector<const CollisionObject2D*>& ex, const CollisionObject2D* o) {
    return std::find(ex.begin(), ex.end(), o) != ex.end();
}

// The dead zone makes a nearly axis-aligned normal count as exactly aligned, so the contact point
// falls on the middle of a side and not on a corner.
double sgn0(double v) { return v > 1e-9 ? 1.0 : (v < -1e-9 ? -1.0 : 0.0); }

Rect2 shape_bounds(const Shape2D& s, Vec2 origin) { return s.bounds_at(origin); }

Rect2 clamp_into(const Rect2& r, Vec2& p) {
    p = {std::clamp(p.x, r.position.x, r.end().x), std::clamp(p.y, r.position.y, r.end().y)};
    return r;
}

// Obstacles a mover's shape can meet: every static box and every other body's shape whose layer
// meets `mask`, near `region`. fn(rounded rect, collider, index, collider bounds).
template <typename Fn>
void for_each_obstacle(const std::vector<StaticBody2D*>& statics, const std::vector<CollisionObject2D*>& movers,
                       const CollisionObject2D* self, std::uint32_t mask,
                       const std::vector<const CollisionObject2D*>& exclude, const Shape2D& shape,
                       const Rect2& region, Fn&& fn) {
    const Vec2 core = shape.core_half();
    const double r = shape.rounding();
    for (StaticBody2D* sb : statics) {
        // The filter is one-sided: the obstacle's layer is held against the mover's mask, and the
        // obstacle's own mask plays no part.
        if (sb == self || sb->collision_disabled() || (sb->collision_layer() & mask) == 0 || excluded(exclude, sb))
            continue;
        const physics::BoxGrid& grid = sb->grid();
        if (grid.empty()) continue;
        const Vec2 o = sb->global_position();
        // Grid boxes are stored relative to their static body, so the region is moved into that
        // space and each box is moved back out.
        const Rect2 local{region.position - o, region.size};
        grid.query(local, [&](std::uint32_t i) {
            const Rect2& b = grid.boxes()[i];
            // The small growth keeps a box that just touches the region from being lost to
            // rounding.
            if (!b.grow(1e-6).intersects(local)) return;
            const Rect2 world{b.position + o, b.size};
            fn(physics::minkowski_box(world, core, r), static_cast<CollisionObject2D*>(sb), static_cast<int>(i), world);
        });
    }
    for (CollisionObject2D* m : movers) {
        if (m == self || m->collision_disabled() || (m->collision_layer() & mask) == 0 || excluded(exclude, m)) continue;
        const Vec2 o = m->global_position();
        const auto& shapes = m->shapes();
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Rect2 b = shape_bounds(shapes[k], o);
            if (!b.grow(1e-6).intersects(region)) continue;
            fn(physics::minkowski_shape(o + shapes[k].offset, shapes[k].core_half(), shapes[k].rounding(), core, r), m,
               static_cast<int>(k), b);
        }
    }
}

}  // namespace

PhysicsWorld::~PhysicsWorld() {
    // Objects may outlive the world; without this their destructors would call remove on a dead
    // one.
    for (CollisionObject2D* o : _objects) o->_world = nullptr;
}

void PhysicsWorld::add(CollisionObject2D* object) {
    // Adding twice is harmless to the lists: the back pointer shows the object is already here, so
    // no duplicate appears.
    if (!object || object->_world == this) return;
    // An object belongs to one world at a time, so it first leaves the old one, which may emit
    // exit signals there.
    if (object->_world) object->_world->remove(object);
    object->_world = this;
    _objects.push_back(object);
    switch (object->kind()) {
        case CollisionObject2D::Kind::STATIC: _statics.push_back(static_cast<StaticBody2D*>(object)); break;
        case CollisionObject2D::Kind::KINEMATIC: _movers.push_back(object); break;
        // The inside list starts empty, so bodies already within the area are reported as entered
        // at the next update.
        case CollisionObject2D::Kind::AREA: _areas.push_back({static_cast<Area2D*>(object), {}}); break;
    }
}

void PhysicsWorld::remove(CollisionObject2D* object) {
    if (!object || object->_world != this) return;
    // Cleared before signals go out, so a listener that removes the same object again returns at
    // the guard above.
    object->_world = nullptr;
    std::erase(_objects, object);
    std::erase_if(_statics, [&](StaticBody2D* sb) { return static_cast<CollisionObject2D*>(sb) == object; });
    std::erase(_movers, object);
    // A leaving area takes its inside list with it, and no exit signals are sent for the bodies in
    // it.
    std::erase_if(_areas, [&](const AreaState& a) { return a.area == object; });
    // A body that leaves while inside areas exits them now, once.
    std::vector<NodeRef<Area2D>> left;
    for (AreaState& a : _areas) {
        const auto it = std::find(a.inside.begin(), a.inside.end(), object);
        if (it == a.inside.end()) continue;
        a.inside.erase(it);
        left.emplace_back(a.area);
    }
    // Emitted only after the loop, since a listener may add or remove areas and so invalidate the
    // iteration over _areas.
    for (const auto& a : left)
        if (Area2D* area = a.get()) area->body_exited.emit(object);
}

// Bodies are not moved here; they move when their own code calls for it, and areas then see the
// resulting positions.
void PhysicsWorld::physics_step(SceneTree& /*tree*/, double /*dt*/) { update_areas(); }

// Expects `center` with the shape's offset already added. Layers and the disabled flag are left to
// the callers.
bool PhysicsWorld::overlaps_object(const Shape2D& shape, Vec2 center, const CollisionObject2D& other) const {
    const Vec2 core = shape.core_half();
    const double r = shape.rounding();
    const Rect2 region{center - shape.half_size(), shape.half_size() * 2.0};
    if (other.kind() == CollisionObject2D::Kind::STATIC) {
        const auto& sb = static_cast<const StaticBody2D&>(other);
        const physics::BoxGrid& grid = sb.grid();
        const Vec2 o = sb.global_position();
        const Rect2 local{region.position - o, region.size};
        bool hit = false;
        grid.query(local, [&](std::uint32_t i) {
            // The callback cannot end the query, so after a hit the remaining boxes are skipped
            // here.
            if (hit) return;
            const Rect2& b = grid.boxes()[i];
            const Rect2 world{b.position + o, b.size};
            if (physics::overlaps(physics::minkowski_box(world, core, r), center)) hit = true;
        });
        return hit;
    }
    const Vec2 o = other.global_position();
    for (const Shape2D& s : other.shapes()) {
        if (physics::overlaps(physics::minkowski_shape(o + s.offset, s.core_half(), s.rounding(), core, r), center))
            return true;
    }
    return false;
}

std::vector<CollisionObject2D*> PhysicsWorld::intersect_shape(const Shape2D& shape, Vec2 origin, std::uint32_t mask,
                                                              const std::vector<const CollisionObject2D*>& exclude) const {
    std::vector<CollisionObject2D*> out;
    const Vec2 center = origin + shape.offset;
    // Areas are never offered, and each object is listed at most once, static bodies before
    // kinematic ones.
    auto consider = [&](CollisionObject2D* o) {
        if (o->collision_disabled() || (o->collision_layer() & mask) == 0 || excluded(exclude, o)) return;
        if (overlaps_object(shape, center, *o)) out.push_back(o);
    };
    for (StaticBody2D* s : _statics) consider(s);
    for (CollisionObject2D* m : _movers) consider(m);
    return out;
}

std::vector<CollisionObject2D*> PhysicsWorld::overlaps_of(const Area2D* area) const {
    // Returns a copy of the list from the last update, so the caller may change the world while
    // going through it. An area not registered here gives an empty list.
    for (const AreaState& a : _areas)
        if (a.area == area) return a.inside;
    return {};
}

void PhysicsWorld::update_areas() {
    struct Event {
        NodeRef<Area2D> area;
        NodeRef<CollisionObject2D> body;
        bool entered;
    };
    std::vector<Event> events;
    for (AreaState& st : _areas) {
        Area2D* a = st.area;
        std::vector<CollisionObject2D*> now;
        // An area that is off, disabled or without shapes finds nothing, so the bodies it held get
        // exit events below.
        if (a->monitoring() && !a->collision_disabled() && !a->shapes().empty()) {
            const Vec2 o = a->global_position();
            auto consider = [&](CollisionObject2D* b) {
                if (b->collision_disabled() || (b->collision_layer() & a->collision_mask()) == 0) return;
                for (const Shape2D& s : a->shapes()) {
                    if (overlaps_object(s, o + s.offset, *b)) {
                        now.push_back(b);
                        // One overlapping shape is enough; returning here keeps a body from being
                        // listed twice.
                        return;
                    }
                }
            };
            for (StaticBody2D* s : _statics) consider(s);
            for (CollisionObject2D* m : _movers) consider(m);
        }
        // Bodies that stay keep their order and newcomers go to the end. With A and B inside and B
        // and C found, the list becomes B, C with an exit for A and an entry for C.
        std::vector<CollisionObject2D*> kept;
        for (CollisionObject2D* b : st.inside) {
            if (std::find(now.begin(), now.end(), b) != now.end()) kept.push_back(b);
            else events.push_back({a, b, false});
        }
        for (CollisionObject2D* b : now) {
            if (std::find(st.inside.begin(), st.inside.end(), b) == st.inside.end()) {
                kept.push_back(b);
                events.push_back({a, b, true});
            }
        }
        // Stored for every area before the first signal, so a listener that asks overlaps_of sees
        // the new state.
        st.inside = std::move(kept);
    }
    // Listeners may move, free or remove anything: each event is checked against the live state.
    for (const Event& e : events) {
        Area2D* a = e.area.get();
        CollisionObject2D* b = e.body.get();
        if (!a || !b || a->_world != this) continue;
        if (e.entered) {
            // An earlier listener may have removed the body, and remove has then reported its
            // exit. Announcing the entry afterwards would leave the listener with a body that
            // never exits.
            const auto inside = overlaps_of(a);
            if (std::find(inside.begin(), inside.end(), b) == inside.end()) continue;
            a->body_entered.emit(b);
        } else {
            // This body is already off the inside list, so remove does not report the same exit
            // again.
            a->body_exited.emit(b);
        }
    }
}

std::optional<RayHit> PhysicsWorld::intersect_ray(const RayQuery& q) const {
    if (!q.from.is_finite() || !q.to.is_finite()) return std::nullopt;
    // Not normalized: hit times are fractions of the segment. From (0, 0) to (100, 0), a time of
    // 0.25 means the point (25, 0).
    const Vec2 d = q.to - q.from;
    double best_t = std::numeric_limits<double>::infinity();
    RayHit best;
    auto offer = [&](const std::optional<physics::SweepHit>& h, CollisionObject2D* o, int shape) {
        // The strict comparison lets the first offer win a tie, so static bodies go before
        // kinematic ones and those before areas.
        if (h && h->t < best_t) {
            best_t = h->t;
            best = {q.from + d * h->t, h->normal, o, shape};
        }
    };
    if (q.collide_with_bodies) {
        for (StaticBody2D* sb : _statics) {
            if (sb->collision_disabled() || (sb->collision_layer() & q.collision_mask) == 0 || excluded(q.exclude, sb))
                continue;
            const physics::BoxGrid& grid = sb->grid();
            // The ray is moved into the body's space only to read its grid. Shifting both ends
            // leaves the times unchanged, so hits on different bodies can be compared.
            const Vec2 lf = q.from - sb->global_position();
            // The second callback tells the walk when the best hit so far, even one on an earlier
            // body, comes no later than t_exit.
            grid.walk_segment(
                lf, lf + d,
                [&](std::uint32_t i) {
                    const Rect2& b = grid.boxes()[i];
                    offer(physics::ray_cast(lf, d, RoundedRect{b.position, b.end(), 0.0}, q.hit_from_inside), sb,
                          static_cast<int>(i));
                },
                [&](double t_exit) { return best_t <= t_exit; });
        }
    }
    auto shapes_of = [&](CollisionObject2D* m) {
        if (m->collision_disabled() || (m->collision_layer() & q.collision_mask) == 0 || excluded(q.exclude, m)) return;
        const Vec2 o = m->global_position();
        const auto& shapes = m->shapes();
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Vec2 c = o + shapes[k].offset;
            const Vec2 h = shapes[k].core_half();
            offer(physics::ray_cast(q.from, d, RoundedRect{c - h, c + h, shapes[k].rounding()}, q.hit_from_inside), m,
                  static_cast<int>(k));
        }
    };
    if (q.collide_with_bodies)
        for (CollisionObject2D* m : _movers) shapes_of(m);
    if (q.collide_with_areas)
        for (const AreaState& a : _areas) shapes_of(a.area);
    if (!best.collider) return std::nullopt;
    return best;
}

// Works in two stages: it first frees the body from overlaps, then sweeps from the freed position.
// The body is not moved; the caller applies the travel.
MotionResult PhysicsWorld::test_motion(const CollisionObject2D& body, const MotionParameters& params) const {
    MotionResult result;
    const Vec2 from = params.from;
    // A motion that is not finite counts as zero, so overlaps are still freed.
    const Vec2 motion = params.motion.is_finite() ? params.motion : Vec2{};
    const double margin = std::isfinite(params.margin) ? std::max(0.0, params.margin) : 0.0;
    const auto& shapes = body.shapes();
    const std::uint32_t mask = body.collision_mask();
    // A body that cannot collide gets its whole motion back as travel, with no contact.
    if (shapes.empty() || mask == 0 || body.collision_disabled() || !from.is_finite()) {
        result.collision.travel = motion;
        return result;
    }
    auto* self = &body;

    // 1. Free the body from overlaps, a share of the depth per pass.
    Vec2 p = from;
    KinematicCollision2D deepest;
    double deepest_depth = 0.0;
    // Overlaps up to a tenth of the margin, 0.008 at 0.08, are left alone, so a light touch does
    // not push the body about.
    const double min_depth = margin * 0.1;
    for (int pass = 0; pass < RECOVERY_PASSES; ++pass) {
        // Pushes are gathered over all shapes and obstacles and applied together at the end of the
        // pass.
        Vec2 r;
        bool any = false;
        for (const Shape2D& s : shapes) {
            const Vec2 c = p + s.offset;
            for_each_obstacle(_statics, _movers, self, mask, params.exclude, s, s.bounds_at(p).grow(margin),
                              [&](const RoundedRect& rr, CollisionObject2D* o, int idx, const Rect2& ob) {
                                  Vec2 n;
                                  const double sd = physics::signed_distance(c, rr, &n);
                                  if (sd >= 0.0) return;
                                  // Counts the push already gathered in this pass. Two boxes
                                  // sharing a face, each 1 deep with a minimum of 0.008, push
                                  // 0.397 and then 0.238, not 0.397 twice.
                                  const double depth = -sd - n.dot(r);
                                  if (depth > min_depth) {
                                      r += n * ((depth - min_depth) * RECOVERY_FACTOR);
                                      any = true;
                                  }
                                  // Compares the raw depth over all passes, so an overlap too
                                  // shallow to be pushed can still be reported as a contact.
                                  if (-sd > deepest_depth) {
                                      deepest_depth = -sd;
                                      Vec2 pt = c - n * (-sd);
                                      clamp_into(ob, pt);
                                      deepest.position = pt;
                                      deepest.normal = n;
                                      deepest.collider = o;
                                      deepest.collider_shape = idx;
                                  }
                              });
        }
        if (!any) break;
        p += r;
    }

    // 2. Sweep to the first contact, stopping `margin` short of it.
    double best_t = 1.0;
    bool found = false;
    Vec2 best_n;
    const Shape2D* best_shape = nullptr;
    CollisionObject2D* best_o = nullptr;
    int best_idx = -1;
    Rect2 best_ob;
    for (const Shape2D& s : shapes) {
        const Vec2 c = p + s.offset;
        // Covers the shape at both ends of the motion, so the obstacles along the path are
        // included.
        const Rect2 region = s.bounds_at(p).merge(s.bounds_at(p + motion)).grow(margin + 1e-6);
        for_each_obstacle(_statics, _movers, self, mask, params.exclude, s, region,
                          [&](const RoundedRect& rr, CollisionObject2D* o, int idx, const Rect2& ob) {
                              const auto h = physics::sweep_point(c, motion, rr, margin);
                              // A contact only at the very end does not count, since the whole
                              // motion has been made by then.
                              if (!h || h->t >= 1.0) return;
                              // At equal times the surface that faces the motion more squarely
                              // wins. For motion (1, 5), normal (0, -1) gives -5 and beats (-1, 0)
                              // with -1.
                              const bool better = !found || h->t < best_t ||
                                                  (h->t == best_t && h->normal.dot(motion) < best_n.dot(motion));
                              if (!better) return;
                              found = true;
                              best_t = h->t;
                              best_n = h->normal;
                              best_shape = &s;
                              best_o = o;
                              best_idx = idx;
                              best_ob = ob;
                          });
    }

    KinematicCollision2D& col = result.collision;
    if (found) {
        result.collided = true;
        // Travel includes the push out of overlaps, but the remainder covers only the sweep. With
        // motion (10, 0), a push of (0, -0.5) and contact at 0.3, travel is (3, -0.5) and the
        // remainder (7, 0).
        col.travel = (p - from) + motion * best_t;
        col.remainder = motion * (1.0 - best_t);
        col.normal = best_n;
        col.collider = best_o;
        col.collider_shape = best_idx;
        // The mover's point nearest the collider, carried across the margin onto its surface.
        const Vec2 c = from + col.travel + best_shape->offset;
        const Vec2 core = best_shape->core_half();
        // For a core half of (4, 6), no rounding, margin 0.08 and normal (0, -1), the point lies
        // 6.08 below the centre. The clamp then keeps it on the collider's box.
        Vec2 pt = c - Vec2{sgn0(best_n.x) * core.x, sgn0(best_n.y) * core.y} - best_n * (best_shape->rounding() + margin);
        clamp_into(best_ob, pt);
        col.position = pt;
        // Zero depth marks a swept contact; CharacterBody2D::_collide uses the depth to tell a
        // deep overlap from it.
        col.depth = 0.0;
        return result;
    }
    col.travel = (p - from) + motion;
    col.remainder = {};
    // Reported only when the sweep was free, so a swept contact takes precedence. The remainder
    // stays zero, because the motion itself was completed.
    if (params.recovery_as_collision && deepest.collider) {
        result.collided = true;
        col.normal = deepest.normal;
        col.collider = deepest.collider;
        col.collider_shape = deepest.collider_shape;
        col.position = deepest.position;
        col.depth = deepest_depth;
    }
    return result;
}

}  // namespace zorps
