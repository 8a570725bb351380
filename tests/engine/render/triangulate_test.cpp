#include "engine/render/triangulate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zorps {
namespace {

double polygon_area(const std::vector<Vec2>& p) {
    double a = 0.0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].cross(p[i]);
    return std::abs(a) * 0.5;
}

// Triangles must cover the outline exactly once: their areas add up to the polygon's, none is
// inverted, and every centroid lies inside the polygon.
bool inside(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

void expect_exact_cover(const std::vector<Vec2>& poly) {
    const std::vector<int> t = triangulate_polygon(poly);
    ASSERT_EQ(t.size() % 3, 0u);
    double sum = 0.0;
    double orient = 0.0;
    for (std::size_t k = 0; k < t.size(); k += 3) {
        const Vec2 a = poly[static_cast<std::size_t>(t[k])], b = poly[static_cast<std::size_t>(t[k + 1])],
                   c = poly[static_cast<std::size_t>(t[k + 2])];
        const double cr = (b - a).cross(c - a);
        if (std::abs(cr) > 1e-9) {
            if (orient == 0.0) orient = cr > 0 ? 1.0 : -1.0;
            EXPECT_GT(cr * orient, 0.0) << "inverted triangle " << k / 3;
            EXPECT_TRUE(inside(poly, (a + b + c) / 3.0)) << "triangle " << k / 3 << " outside";
        }
        sum += std::abs(cr) * 0.5;
    }
    EXPECT_NEAR(sum, polygon_area(poly), 1e-6 * std::max(1.0, polygon_area(poly)));
}

TEST(Triangulate, ShapesAreCoveredExactly) {
    const std::vector<std::vector<Vec2>> shapes = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},                                 // square
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}},                                 // other winding
        {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}},                 // L (concave)
        {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}},  // U, not x-monotone
        {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},                         // collinear point
    };
    for (const auto& s : shapes) expect_exact_cover(s);
}

TEST(Triangulate, StarAndSpiralUseEarClipping) {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        const double a = std::numbers::pi * 2.0 * i / 10.0;
        const double r = i % 2 ? 4.0 : 10.0;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    expect_exact_cover(star);
    // A comb open at the top is not monotone along x (its teeth go up and down).
    std::vector<Vec2> comb{{0, 0}, {0, 10}, {30, 10}, {30, 0}};
    for (int k = 5; k >= 1; --k) {
        comb.push_back({k * 5.0 + 2.0, 0});
        comb.push_back({k * 5.0 + 2.0, 6});
        comb.push_back({k * 5.0 - 2.0, 6});
        comb.push_back({k * 5.0 - 2.0, 0});
    }
    expect_exact_cover(comb);
}

TEST(Triangulate, WavyBandsAndRidges) {
    // A wave line closed along a flat bottom, as the water bands and backdrop ridges are.
    std::vector<Vec2> band;
    for (double x = -1800; x <= 5400; x += 8) band.push_back({x, 600 + 5.5 * std::sin(0.028 * x) + 3});
    band.push_back({5400, 618});
    band.push_back({-1800, 618});
    expect_exact_cover(band);

    std::vector<Vec2> ridge{{-1600, 730}};
    for (double x = -1600; x <= 5200; x += 24) ridge.push_back({x, 450 + 28 * std::sin(0.01 * x)});
    ridge.push_back({5200, 750});
    ridge.push_back({-1600, 750});
    expect_exact_cover(ridge);
}

TEST(Triangulate, DegenerateInputs) {
    EXPECT_TRUE(triangulate_polygon({}).empty());
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {1, 1}}).empty());
    EXPECT_EQ(triangulate_polygon({{0, 0}, {1, 0}, {0, 1}}).size(), 3u);
    // A bow tie is not simple: we still get triangles instead of nothing or a hang.
    EXPECT_FALSE(triangulate_polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}).empty());
    // Duplicated points.
    expect_exact_cover({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}});
}

}  // namespace
}  // namespace zorps
