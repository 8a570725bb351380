#include <gtest/gtest.h>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"

namespace zorps {
namespace {

TEST(Color, ByteConversionRoundsToNearestAndClamps) {
    struct Case { double in; int out; };
    for (const Case c : {Case{0.0, 0}, Case{1.0, 255}, Case{0.5, 128}, Case{0.498, 127},
                         Case{-0.2, 0}, Case{1.7, 255}, Case{100.0 / 255.0, 100}}) {
        EXPECT_EQ(Color::to_byte(c.in), c.out) << c.in;
    }
    EXPECT_EQ(Color::hex(0x11223344).r8(), 0x11);
    EXPECT_EQ(Color::hex(0x11223344).a8(), 0x44);
}

TEST(Transform2D, ComposesAndInverts) {
    const Transform2D parent = Transform2D::from_parts({100, 50}, 1.5707963267948966, {2, 2});
    const Transform2D child = Transform2D::translation({10, 0});
    const Vec2 p = (parent * child).xform({0, 0});
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 70.0, 1e-9);
    const Vec2 back = (parent * child).affine_inverse().xform(p);
    EXPECT_NEAR(back.x, 0.0, 1e-9);
    EXPECT_NEAR(back.y, 0.0, 1e-9);
    EXPECT_EQ(Transform2D({0, 0}, {0, 0}, {5, 5}).affine_inverse(), Transform2D());
}

TEST(Rect2i, MergeAndIntersectionTreatEmptyAsNothing) {
    const Rect2i a{0, 0, 10, 10};
    EXPECT_EQ(a.merge(Rect2i{}), a);
    EXPECT_EQ(Rect2i{}.merge(a), a);
    EXPECT_EQ(a.merge(Rect2i{20, 5, 5, 10}), (Rect2i{0, 0, 25, 15}));
    EXPECT_TRUE(a.intersection(Rect2i{10, 0, 5, 5}).empty());
    EXPECT_EQ(a.intersection(Rect2i{5, 5, 10, 10}), (Rect2i{5, 5, 5, 5}));
}

TEST(Vec2, NormalizedZeroStaysZero) {
    EXPECT_EQ(Vec2{}.normalized(), Vec2{});
    EXPECT_NEAR(Vec2(3, 4).normalized().length(), 1.0, 1e-12);
}

}  // namespace
}  // namespace zorps
