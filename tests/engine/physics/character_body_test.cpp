/*
 * Drives character bodies through small worlds of boxes and checks where they stop, which contacts
 * they report and what velocity is left. Most tests build a World, place a creature and call
 * tick(), which adds gravity and then moves the body once. Positions are checked against the
 * geometry: y grows downward, and a body halts its safe margin of 0.08 px short of a surface.
 */
#include "engine/physics/character_body_2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

// In px per second squared, so one tick adds 980 / 60, about 16.3 px/s, of fall speed.
constexpr double G = 980.0;
constexpr double DT = 1.0 / 60.0;
constexpr double DEG = 3.14159265358979323846 / 180.0;

// A creature-like body: capsule radius 7, height 20, centred 2 px above the origin, whose
// bottom is 8 px below the origin.
struct World {
    // The bodies are children of this tree, so the raw pointers handed out hold only as long as
    // the World does.
    SceneTree tree;
    StaticBody2D* ground = nullptr;

    explicit World(std::vector<Rect2> boxes) {
        ground = tree.root().emplace_child<StaticBody2D>("Ground");
        ground->set_boxes(std::move(boxes));
    }
    // On a floor whose top is at y 100 the origin rests at 100 - 8 - 0.08 = 91.92, which the tests
    // write as 92 - 0.08. Layer 2 with mask 1 means it collides with the terrain but not with
    // other creatures.
    CharacterBody2D* creature(Vec2 at, double snap = 10.0) {
        auto* b = tree.root().emplace_child<CharacterBody2D>("Zorp");
        b->add_shape(Shape2D::capsule(7, 20, {0, -2}));
        b->set_collision_layer(2);
        b->set_collision_mask(1);
        b->floor_max_angle = 62 * DEG;
        b->floor_snap_length = snap;
        b->safe_margin = 0.08;
        b->floor_constant_speed = true;
        b->floor_stop_on_slope = true;
        b->wall_min_slide_angle = 8 * DEG;
        b->set_position(at);
        return b;
    }
};

// velocity.x is written only when set_walk is true; otherwise the body keeps what its last move
// left. A walking test has to set it each tick, because a wall takes it away.
void tick(CharacterBody2D* b, double walk_x = 0.0, bool set_walk = false) {
    b->velocity.y += G * DT;
    if (set_walk) b->velocity.x = walk_x;
    b->move_and_slide(DT);
}

TEST(CharacterBody, RestsOnBoxesAndReportsTheFloor) {
    World w({{0, 100, 400, 12}, {0, 112, 400, 12}});
    auto* b = w.creature({100, 60});
    // The 32 px fall takes about 16 ticks, so 90 leave plenty of time to settle.
    for (int i = 0; i < 90; ++i) tick(b);
    EXPECT_TRUE(b->is_on_floor());
    EXPECT_FALSE(b->is_on_wall());
    EXPECT_FALSE(b->is_on_ceiling());
    EXPECT_EQ(b->get_floor_normal(), Vec2(0, -1));
    // Bottom of the capsule rests a safe margin above the floor's top.
    EXPECT_NEAR(b->position().y, 92.0 - 0.08, 1e-6);
    EXPECT_NEAR(b->position().x, 100.0, 1e-9);
    // Exactly zero: the floor takes away the gravity that each tick adds.
    EXPECT_EQ(b->velocity.y, 0.0);
    ASSERT_GE(b->get_slide_collision_count(), 1);
    EXPECT_EQ(b->get_slide_collision(0).collider, w.ground);
    // Resting stays resting: no creep, no bounce.
    const Vec2 before = b->position();
    for (int i = 0; i < 120; ++i) tick(b);
    // Compared without tolerance, so even a tiny drift per tick would fail.
    EXPECT_EQ(b->position(), before);
    EXPECT_TRUE(b->is_on_floor());
}

TEST(CharacterBody, SlidesDownAlongAWallAndStopsAtIt) {
    // Wall face at x = 200; floor far below.
    World w({{200, 0, 12, 400}, {0, 400, 400, 12}});
    auto* b = w.creature({150, 50});
    b->velocity = {240, 0};
    double last_y = b->position().y;
    bool touched = false;
    // At 4 px per tick the 42.92 px to the wall are covered on the 11th tick. In 40 ticks the body
    // falls about 223 px, so it never gets to the floor and the wall is its only contact.
    for (int i = 0; i < 40; ++i) {
        tick(b, 240, true);
        if (b->is_on_wall()) {
            touched = true;
            EXPECT_NEAR(b->position().x, 200 - 7 - 0.08, 1e-6);
            EXPECT_EQ(b->get_wall_normal(), Vec2(-1, 0));
            EXPECT_GT(b->position().y, last_y);  // keeps falling along the wall
            EXPECT_EQ(b->velocity.x, 0.0);
            EXPECT_GT(b->velocity.y, 0.0);
        }
        last_y = b->position().y;
        // Holds on every tick, also the one that arrives, so the body may not overshoot and be
        // pushed back.
        EXPECT_LE(b->position().x, 200 - 7 - 0.08 + 1e-9);
    }
    EXPECT_TRUE(touched);
}

TEST(CharacterBody, WalksAtFullSpeedAndStopsAtAWallOnTheFloor) {
    // The wall covers y 40 to 100 and so stands right on the floor.
    World w({{0, 100, 600, 12}, {300, 40, 12, 60}});
    auto* b = w.creature({100, 92 - 0.08});
    for (int i = 0; i < 5; ++i) tick(b);
    ASSERT_TRUE(b->is_on_floor());
    const double x0 = b->position().x;
    tick(b, 120, true);
    // 120 px/s over a sixtieth of a second is 2 px, with nothing lost to floor contact.
    EXPECT_NEAR(b->position().x - x0, 2.0, 1e-9);
    EXPECT_TRUE(b->is_on_floor());
    EXPECT_NEAR(b->position().y, 92 - 0.08, 1e-9);
    // The wall is about 96 ticks away, so the body then pushes against it for some 100 more.
    for (int i = 0; i < 200; ++i) tick(b, 120, true);
    EXPECT_NEAR(b->position().x, 300 - 7 - 0.08, 1e-6);
    EXPECT_TRUE(b->is_on_floor());
    EXPECT_TRUE(b->is_on_wall());
    EXPECT_NEAR(b->position().y, 92 - 0.08, 1e-6);  // no climbing up the wall
}

TEST(CharacterBody, SnapsDownASmallStepButFallsOffATallOne) {
    struct Case {
        double drop;
        bool stays_on_floor;
    };
    // The snap length is 10 px: a drop of 4 is bridged within the move, while 20 is out of reach
    // and leaves the body in the air for a while.
    for (const Case c : {Case{4.0, true}, Case{20.0, false}}) {
        World w({{0, 100, 200, 12}, {200, 100 + c.drop, 400, 12}});
        auto* b = w.creature({150, 92 - 0.08});
        for (int i = 0; i < 3; ++i) tick(b);
        ASSERT_TRUE(b->is_on_floor());
        bool always_on_floor = true;
        // 60 ticks at 2.5 px carry it from x 150 to about 300, well past the edge at 200 and long
        // enough to land after the tall drop.
        for (int i = 0; i < 60; ++i) {
            tick(b, 150, true);
            always_on_floor = always_on_floor && b->is_on_floor();
        }
        EXPECT_EQ(always_on_floor, c.stays_on_floor) << "drop " << c.drop;
        EXPECT_GT(b->position().x, 240.0);
        EXPECT_NEAR(b->position().y, 92 + c.drop - 0.08, 1e-6) << "drop " << c.drop;
        EXPECT_TRUE(b->is_on_floor());
    }
}

TEST(CharacterBody, StopsOnASlopeOnlyWhenAskedTo) {
    // Resting 3 px past a box's edge, the capsule's cap sits on the corner: a floor tilted by
    // asin(3/7), about 25 degrees.
    for (const bool stop : {true, false}) {
        World w({{0, 100, 100, 12}, {0, 300, 400, 12}});
        auto* b = w.creature({103, 80});
        b->floor_stop_on_slope = stop;
        b->floor_constant_speed = false;  // constant speed alone also holds a body on a slope
        // Sliding off starts slowly from the gentle tilt, so that case gets 600 ticks, while
        // holding still shows within 30.
        for (int i = 0; i < (stop ? 30 : 600); ++i) tick(b);
        if (stop) {
            EXPECT_TRUE(b->is_on_floor());
            EXPECT_NEAR(b->position().x, 103.0, 1e-6);
            // Had it slipped off, it would lie on the lower floor at about 292.
            EXPECT_LT(b->position().y, 100.0);
            EXPECT_GT(b->get_floor_angle(), 20 * DEG);
            EXPECT_LT(b->get_floor_angle(), 30 * DEG);
        } else {
            EXPECT_GT(b->position().x, 105.0);  // gravity slid it down round the corner
            // At x 105 the cap's centre is 5 px past the corner and sqrt(49 - 25) = 4.9 px above
            // it. The origin is 1 px higher still, at about 94.1, so y has to be beyond 94.
            EXPECT_GT(b->position().y, 94.0);
        }
    }
}

TEST(CharacterBody, CeilingStopsTheRise) {
    World w({{0, 0, 400, 20}, {0, 300, 400, 12}});
    auto* b = w.creature({100, 60});
    b->velocity = {0, -600};
    bool hit = false;
    for (int i = 0; i < 10 && !hit; ++i) {
        // Moves without tick(), so no gravity slows the rise: 10 px per step, and the 28 px gap
        // closes on the third.
        b->move_and_slide(DT);
        hit = b->is_on_ceiling();
    }
    ASSERT_TRUE(hit);
    EXPECT_GE(b->velocity.y, 0.0);
    EXPECT_NEAR(b->position().y - 2 - 10, 20 + 0.08, 1e-6);  // the capsule's top under the ceiling
}

TEST(CharacterBody, MoveAndCollideReportsTheFirstContact) {
    World w({{0, 100, 400, 12}});
    auto* shell = w.tree.root().emplace_child<CharacterBody2D>("Shell");
    shell->add_shape(Shape2D::circle(4.5));
    shell->set_collision_layer(4);
    shell->set_collision_mask(1);
    shell->set_position({50, 50});
    // Takes a displacement, not a velocity. The circle may drop 45.42 of the 100 px, so it also
    // goes only 45.42% of the way sideways, about 13.6 px. The rest comes back as remainder.
    const auto c = shell->move_and_collide({30, 100});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->collider, w.ground);
    EXPECT_EQ(c->normal, Vec2(0, -1));
    EXPECT_NEAR(c->position.y, 100.0, 1e-9);
    EXPECT_NEAR(c->position.x, shell->position().x, 1e-9);
    EXPECT_NEAR(shell->position().y, 100 - 4.5 - 0.08, 1e-9);
    EXPECT_NEAR((c->travel + c->remainder - Vec2(30, 100)).length(), 0.0, 1e-9);
    // Along the floor the path is free.
    EXPECT_FALSE(shell->move_and_collide({40, 0}));
    EXPECT_NEAR(shell->position().x, 50 + c->travel.x + 40, 1e-9);
}

TEST(CharacterBody, MasksDecideWhatCollides) {
    struct Case {
        std::uint32_t mask;
        std::uint32_t ground_layer;
        bool lands;
    };
    // A body collides when its mask shares a bit with the other's layer: 3 and 2 share one, 1 and
    // 2 do not.
    for (const Case c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 2, false}, Case{3, 2, true}}) {
        World w({{0, 100, 400, 12}});
        w.ground->set_collision_layer(c.ground_layer);
        auto* b = w.creature({100, 60});
        b->set_collision_mask(c.mask);
        for (int i = 0; i < 60; ++i) tick(b);
        EXPECT_EQ(b->is_on_floor(), c.lands) << c.mask << "/" << c.ground_layer;
        // Without a landing, 60 ticks of falling take the body far below y 100.
        EXPECT_EQ(b->position().y < 100.0, c.lands);
    }
}

TEST(CharacterBody, CreaturesPassThroughEachOtherButNotThroughWhatTheirMaskSees) {
    World w({{0, 100, 400, 12}});
    auto* a = w.creature({100, 92 - 0.08});
    auto* b = w.creature({130, 92 - 0.08});
    // b is never ticked and stays at x 130, while a covers 60 px in these 30 ticks.
    for (int i = 0; i < 30; ++i) tick(a, 120, true);
    EXPECT_GT(a->position().x, 140.0);  // walked through b (layer 2 is not in its mask)
    a->set_position({100, 92 - 0.08});
    // Bit 1 stays in the mask, or a would fall through the floor.
    a->set_collision_mask(1 | 2);
    for (int i = 0; i < 30; ++i) tick(a, 120, true);
    // The two centres stay two radii of 7 px plus the margin apart.
    EXPECT_NEAR(a->position().x, 130 - 14 - 0.08, 1e-6);
    EXPECT_TRUE(a->is_on_wall());
    // Floor contacts can be in the list too, so the last entry is the one compared.
    EXPECT_EQ(a->get_slide_collision(a->get_slide_collision_count() - 1).collider, b);
}

TEST(CharacterBody, RecoversFromOverlapWithoutJumping) {
    World w({{0, 100, 400, 12}, {0, 112, 400, 12}});
    auto* b = w.creature({100, 95});  // capsule bottom 3 px into the floor
    for (int i = 0; i < 10; ++i) tick(b);
    EXPECT_TRUE(b->is_on_floor());
    // Freed to within the safe margin of the surface, not thrown out of it.
    EXPECT_NEAR(b->position().y, 92.0, 0.1);
}

TEST(CharacterBody, BodyOutsideATreeMovesFreely) {
    CharacterBody2D b;
    b.add_shape(Shape2D::circle(3));
    b.velocity = {60, 0};
    // Without a tree there is no world to collide with: the body moves 60 * 0.5 = 30 px and
    // reports no collision.
    EXPECT_FALSE(b.move_and_slide(0.5));
    EXPECT_EQ(b.position(), Vec2(30, 0));
}

}  // namespace
}  // namespace zorps
