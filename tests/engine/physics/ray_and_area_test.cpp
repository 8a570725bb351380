/*
 * Tests ray queries against the physics world and areas that signal when bodies enter or leave.
 * Both build on one scene with two walls and a creature between the origin and the first wall.
 * Rays answer at once, while area signals and queued frees need tree.step() before they show. The
 * signals are recorded in lists, so the tests can count them and catch repeats.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/area_2d.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

struct Scene {
    SceneTree tree;
    // Declared after tree because its initialiser uses it.
    PhysicsWorld& world = tree.extension<PhysicsWorld>();
    StaticBody2D* ground = nullptr;
    CharacterBody2D* zorp = nullptr;

    Scene() {
        ground = tree.root().emplace_child<StaticBody2D>("Ground");
        // A wall at x 300..312 and a far wall at 600.
        ground->set_boxes({{300, 0, 12, 200}, {600, 0, 12, 200}});
        zorp = tree.root().emplace_child<CharacterBody2D>("Zorp");
        zorp->add_shape(Shape2D::capsule(7, 20, {0, -2}));
        zorp->set_collision_layer(2);
        zorp->set_position({200, 100});
    }
    // With an empty exclusion list only the mask decides what the ray can hit.
    std::optional<RayHit> ray(Vec2 from, Vec2 to, std::uint32_t mask, std::vector<const CollisionObject2D*> ex = {}) {
        RayQuery q;
        q.from = from;
        q.to = to;
        q.collision_mask = mask;
        q.exclude = std::move(ex);
        return world.intersect_ray(q);
    }
};

TEST(PhysicsRay, HonoursMasksAndExclusions) {
    Scene s;
    // The capsule's centre is at y 98, 2 px above the creature's origin, so the ray meets its
    // straight side at x 200 - 7 = 193 with a level normal.
    const Vec2 from{0, 98}, to{900, 98};
    auto hit = s.ray(from, to, 1 | 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, s.zorp);
    EXPECT_NEAR(hit->position.x, 193.0, 1e-9);
    EXPECT_EQ(hit->normal, Vec2(-1, 0));

    hit = s.ray(from, to, 1);  // terrain only
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, s.ground);
    EXPECT_NEAR(hit->position.x, 300.0, 1e-9);
    // The shape number is the box's index in the set_boxes list, 0 for the near wall and 1 for the
    // far one.
    EXPECT_EQ(hit->shape, 0);

    hit = s.ray(from, to, 1 | 2, {s.zorp});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, s.ground);

    hit = s.ray(from, to, 2, {s.zorp});
    EXPECT_FALSE(hit);
    EXPECT_FALSE(s.ray(from, to, 4));
    hit = s.ray({320, 98}, to, 1);  // beyond the first wall, the second one
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 600.0, 1e-9);
    EXPECT_EQ(hit->shape, 1);
}

TEST(PhysicsRay, StartsInsideAWallPassOutOfItAndBadInputMisses) {
    Scene s;
    auto hit = s.ray({305, 50}, {900, 50}, 1);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 600.0, 1e-9);  // the wall it starts in is skipped
    // A NaN coordinate and a ray of zero length both give an empty result.
    EXPECT_FALSE(s.ray({std::nan(""), 0}, {900, 50}, 1));
    EXPECT_FALSE(s.ray({0, 50}, {0, 50}, 1));
}

TEST(PhysicsRay, DisabledAndFreedBodiesAreNotHit) {
    Scene s;
    s.zorp->set_collision_disabled(true);
    auto hit = s.ray({0, 98}, {900, 98}, 2);
    EXPECT_FALSE(hit);
    s.zorp->set_collision_disabled(false);
    s.zorp->queue_free();
    // queue_free only marks the body; the step carries it out, and then the ground is the one
    // object left in the world.
    s.tree.step(1);
    EXPECT_FALSE(s.ray({0, 98}, {900, 98}, 2));
    EXPECT_EQ(s.world.object_count(), 1u);
}

// Adds an area of radius 16 at (100, 100), which sees layer 2 only. The creature starts 100 px
// away, so nothing overlaps at first. The listeners capture this, so the scene must stay where it
// was built.
struct AreaScene : Scene {
    Area2D* area = nullptr;
    std::vector<CollisionObject2D*> entered, exited;
    AreaScene() {
        area = tree.root().emplace_child<Area2D>("Pickup");
        area->add_shape(Shape2D::circle(16));
        area->set_collision_mask(2);
        area->set_position({100, 100});
        area->body_entered.connect([this](CollisionObject2D* b) { entered.push_back(b); });
        area->body_exited.connect([this](CollisionObject2D* b) { exited.push_back(b); });
    }
};

TEST(PhysicsArea, ReportsEnterAndExitOnce) {
    AreaScene s;
    s.tree.step(2);
    EXPECT_TRUE(s.entered.empty());
    // Now the capsule's left side is at x 103, well within the circle.
    s.zorp->set_position({110, 100});
    // Three steps with the same overlap must still give a single signal.
    s.tree.step(3);
    ASSERT_EQ(s.entered.size(), 1u);
    EXPECT_EQ(s.entered[0], s.zorp);
    EXPECT_EQ(s.area->get_overlapping_bodies(), std::vector<CollisionObject2D*>{s.zorp});
    EXPECT_TRUE(s.exited.empty());
    s.zorp->set_position({200, 100});
    s.tree.step(3);
    EXPECT_EQ(s.exited.size(), 1u);
    EXPECT_EQ(s.entered.size(), 1u);
    EXPECT_TRUE(s.area->get_overlapping_bodies().empty());
}

TEST(PhysicsArea, IgnoresOtherLayersAndTheTerrainUnlessMasked) {
    AreaScene s;
    s.area->set_position({306, 100});  // over the wall, away from the creature
    s.tree.step(1);
    EXPECT_TRUE(s.entered.empty());
    // The area already lies over the wall, so changing the mask alone makes the ground enter on
    // the next step.
    s.area->set_collision_mask(1);
    s.tree.step(1);
    ASSERT_EQ(s.entered.size(), 1u);
    EXPECT_EQ(s.entered[0], s.ground);
}

TEST(PhysicsArea, MonitoringOffAndLeavingTheTreeExitOnce) {
    AreaScene s;
    s.area->set_monitoring(false);
    s.zorp->set_position({105, 100});
    s.tree.step(2);
    EXPECT_TRUE(s.entered.empty());  // watches nothing while off
    s.area->set_monitoring(true);
    s.tree.step(1);
    EXPECT_EQ(s.entered.size(), 1u);  // a body already inside enters when watching starts
    // Switching off counts as leaving for a body that is inside, and it is reported once even over
    // two steps.
    s.area->set_monitoring(false);
    s.tree.step(2);
    EXPECT_EQ(s.exited.size(), 1u);
    s.area->set_monitoring(true);
    s.tree.step(1);
    EXPECT_EQ(s.entered.size(), 2u);
    // Freeing the body ends the second visit with an exit as well.
    s.zorp->queue_free();
    s.tree.step(3);
    EXPECT_EQ(s.exited.size(), 2u);
    EXPECT_TRUE(s.area->get_overlapping_bodies().empty());
}

TEST(PhysicsArea, ListenerFreeingTheBodyIsSafe) {
    AreaScene s;
    // Runs next to the recording listener, and the body must still get its one exit. Only the list
    // sizes are checked afterwards, since the recorded pointers name a body that has been freed.
    s.area->body_entered.connect([](CollisionObject2D* b) { b->queue_free(); });
    s.zorp->set_position({100, 100});
    s.tree.step(3);
    EXPECT_EQ(s.entered.size(), 1u);
    EXPECT_EQ(s.exited.size(), 1u);
}

}  // namespace
}  // namespace zorps
