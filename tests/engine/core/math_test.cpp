#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/color.hpp"
#include "engine/core/det_math.hpp"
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

// Units in the last place between two finite doubles of one sign.
double ulps(double a, double b) {
    if (a == b) return 0.0;
    if (std::signbit(a) != std::signbit(b)) return std::numeric_limits<double>::infinity();
    std::int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return static_cast<double>(ia > ib ? ia - ib : ib - ia);
}

// The simulation's own functions against the standard library's over the ranges the game uses:
// within a few units in the last place (sin and cos within a few of their argument's ulp, as a
// result near a zero of the function keeps only the argument's precision).
TEST(DetMath, AgreesWithTheStandardLibraryToTheLastPlaces) {
    using namespace det_math;
    struct Case {
        const char* what;
        std::function<double(double)> ours;
        std::function<double(double)> library;
        double from, to;
        double max_ulps;   // relative to the result
        double max_abs;    // or absolute, whichever is looser
        // x^p as e^(p log x) loses up to 3 |p log x| units in the last place to the product.
        std::function<double(double)> amplification = [](double) { return 0.0; };
    };
    const double tiny = std::numeric_limits<double>::epsilon();
    const Case cases[] = {
        {"sin", det_sin, [](double x) { return std::sin(x); }, -40.0, 40.0, 2.0, 8.0 * tiny},
        {"cos", det_cos, [](double x) { return std::cos(x); }, -40.0, 40.0, 2.0, 8.0 * tiny},
        {"sin small", det_sin, [](double x) { return std::sin(x); }, -1e-3, 1e-3, 1.0, 0.0},
        {"exp", det_exp, [](double x) { return std::exp(x); }, -700.0, 700.0, 2.0, 0.0},
        {"exp near 0", det_exp, [](double x) { return std::exp(x); }, -1.0, 1.0, 1.0, 0.0},
        {"log", det_log, [](double x) { return std::log(x); }, 1e-6, 1e6, 2.0, 0.0},
        {"pow 1.14^x", [](double p) { return det_pow(1.14, p); }, [](double p) { return std::pow(1.14, p); },
         -40.0, 40.0, 2.0, 0.0, [](double p) { return 3.0 * std::fabs(p * std::log(1.14)); }},
        {"pow x^2.3", [](double x) { return det_pow(x, 2.3); }, [](double x) { return std::pow(x, 2.3); },
         1e-4, 1e4, 2.0, 0.0, [](double x) { return 3.0 * std::fabs(2.3 * std::log(x)); }},
        {"pow x^1.5", [](double x) { return det_pow(x, 1.5); }, [](double x) { return std::pow(x, 1.5); },
         0.0, 1.0, 2.0, 0.0, [](double x) { return 3.0 * std::fabs(1.5 * std::log(x)); }},
        {"atan2 y, 1.3", [](double y) { return det_atan2(y, 1.3); }, [](double y) { return std::atan2(y, 1.3); },
         -50.0, 50.0, 2.0, 0.0},
        {"atan2 y, -0.7", [](double y) { return det_atan2(y, -0.7); },
         [](double y) { return std::atan2(y, -0.7); }, -50.0, 50.0, 3.0, 0.0},
        {"atan2 1, x", [](double x) { return det_atan2(1.0, x); }, [](double x) { return std::atan2(1.0, x); },
         -50.0, 50.0, 3.0, 0.0},
        {"acos", det_acos, [](double x) { return std::acos(x); }, -1.0, 1.0, 2.0, 4.0 * tiny},
    };
    constexpr int SAMPLES = 20011;
    for (const Case& c : cases) {
        double worst_ulps = 0.0, worst_at = 0.0;
        for (int i = 0; i <= SAMPLES; ++i) {
            const double x = c.from + (c.to - c.from) * i / SAMPLES;
            const double got = c.ours(x), want = c.library(x);
            if (std::fabs(got - want) <= c.max_abs) continue;
            if (const double u = ulps(got, want) - c.amplification(x); u > worst_ulps) {
                worst_ulps = u;
                worst_at = x;
            }
        }
        EXPECT_LE(worst_ulps, c.max_ulps) << c.what << " at " << worst_at;
    }
}

// The edges: zeros, signs, infinities and NaN as the standard library answers them.
TEST(DetMath, AnswersTheEdgesAsTheStandardLibrary) {
    using namespace det_math;
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -2.5, 7.5, 1e300, inf, -inf};
    for (const double y : values) {
        for (const double x : values) {
            const double want = std::atan2(y, x);
            const double got = det_atan2(y, x);
            EXPECT_NEAR(got, want, 4e-16) << "atan2 " << y << " " << x;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2 " << y << " " << x;
        }
    }
    EXPECT_TRUE(std::isnan(det_atan2(NAN, 1.0)));
    struct Pow {
        double x, p, want;
    };
    for (const Pow c : {Pow{-2.0, 3.0, -8.0}, Pow{-2.0, 2.0, 4.0}, Pow{-0.5, -1.0, -2.0}, Pow{0.0, 2.0, 0.0},
                        Pow{0.0, -1.0, inf}, Pow{5.0, 0.0, 1.0}, Pow{0.0, 0.0, 1.0}, Pow{1.0, 1e300, 1.0}}) {
        const double got = det_pow(c.x, c.p);
        if (std::isinf(c.want)) EXPECT_EQ(got, c.want) << c.x << "^" << c.p;
        else EXPECT_NEAR(got, c.want, 4e-16 * std::fabs(c.want)) << c.x << "^" << c.p;
        EXPECT_EQ(c.want, std::pow(c.x, c.p)) << c.x << "^" << c.p;
    }
    EXPECT_TRUE(std::isnan(det_pow(-2.0, 0.5)));
    EXPECT_EQ(det_exp(-800.0), 0.0);
    EXPECT_EQ(det_exp(800.0), inf);
    EXPECT_EQ(det_log(0.0), -inf);
    EXPECT_TRUE(std::isnan(det_log(-1.0)));
    EXPECT_TRUE(std::isnan(det_sin(inf)));
    EXPECT_TRUE(std::isnan(det_acos(1.5)));
    EXPECT_EQ(det_acos(1.0), 0.0);
    EXPECT_EQ(det_sin(0.0), 0.0);
    EXPECT_EQ(det_cos(0.0), 1.0);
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
