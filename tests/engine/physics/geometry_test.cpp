#include "engine/physics/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/shape_2d.hpp"

namespace zorps::physics {
namespace {

TEST(PhysicsGeometry, SignedDistanceOutsideInsideAndCorner) {
    const RoundedRect rr{{0, 0}, {10, 10}, 2.0};
    Vec2 n;
    EXPECT_DOUBLE_EQ(signed_distance({5, -5}, rr, &n), 3.0);
    EXPECT_EQ(n, Vec2(0, -1));
    EXPECT_DOUBLE_EQ(signed_distance({5, 1}, rr, &n), -3.0);  // nearest face is the top
    EXPECT_EQ(n, Vec2(0, -1));
    const double d = signed_distance({13, 14}, rr, &n);  // off the corner (10, 10): 3-4-5
    EXPECT_NEAR(d, 3.0, 1e-12);
    EXPECT_NEAR(n.x, 0.6, 1e-12);
    EXPECT_NEAR(n.y, 0.8, 1e-12);
}

TEST(PhysicsGeometry, SweepHitsFaceAndCornerWithOutwardNormal) {
    const RoundedRect rr{{0, 0}, {10, 10}, 2.0};
    auto h = sweep_point({5, -10}, {0, 20}, rr);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->t, 8.0 / 20.0, 1e-12);
    EXPECT_EQ(h->normal, Vec2(0, -1));
    // Diagonal approach to the corner circle at (10, 0).
    h = sweep_point({20, -10}, {-10, 10}, rr);
    ASSERT_TRUE(h);
    const Vec2 p = Vec2(20, -10) + Vec2(-10, 10) * h->t;
    EXPECT_NEAR((p - Vec2(10, 0)).length(), 2.0, 1e-9);
    EXPECT_NEAR(h->normal.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(h->normal.y, -std::sqrt(0.5), 1e-9);
    // A miss, and a motion that stops short.
    EXPECT_FALSE(sweep_point({20, -10}, {0, 30}, rr));
    EXPECT_FALSE(sweep_point({5, -10}, {0, 5}, rr));
}

TEST(PhysicsGeometry, TouchingStartCollidesOnlyWhenPushingIn) {
    const RoundedRect rr{{0, 0}, {10, 10}, 0.0};
    // Resting exactly at a margin of 0.5 above the top face.
    const Vec2 p{5, -0.5};
    auto in = sweep_point(p, {0, 1}, rr, 0.5);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->t, 0.0);
    EXPECT_EQ(in->normal, Vec2(0, -1));
    EXPECT_FALSE(sweep_point(p, {3, 0}, rr, 0.5));   // along the face
    EXPECT_FALSE(sweep_point(p, {0, -1}, rr, 0.5));  // away
}

TEST(PhysicsGeometry, RayFromInsidePassesUnlessAsked) {
    const RoundedRect rr{{0, 0}, {10, 10}, 0.0};
    EXPECT_FALSE(ray_cast({5, 5}, {20, 0}, rr));
    auto h = ray_cast({5, 5}, {20, 0}, rr, true);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->t, 0.0);
    EXPECT_EQ(h->normal, Vec2());
}

TEST(PhysicsGeometry, CapsuleAgainstBoxIsExactMinkowskiSum) {
    // Capsule of radius 7 and height 20: a vertical core of half height 3.
    const Shape2D cap = Shape2D::capsule(7, 20);
    EXPECT_EQ(cap.core_half(), Vec2(0, 3));
    EXPECT_EQ(cap.half_size(), Vec2(7, 10));
    const RoundedRect rr = minkowski_box(Rect2(0, 100, 50, 12), cap.core_half(), cap.rounding());
    // Falling straight down onto the top face: the capsule's bottom (centre + 10) meets y = 100.
    auto h = sweep_point({25, 50}, {0, 100}, rr);
    ASSERT_TRUE(h);
    EXPECT_NEAR(50 + 100 * h->t, 90.0, 1e-9);
}

}  // namespace
}  // namespace zorps::physics
