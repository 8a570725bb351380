/*
 * Draws small pictures and triangles into memory and checks the resulting pixels by value. A test
 * fills a Pixels buffer with a background, lends its bytes to the drawing calls through target()
 * and source(), then reads single pixels back with at(). Upright rectangles come first, then plain
 * triangles, then textured ones, and they share one coverage rule: a pixel belongs to a shape when
 * its centre, at x + 0.5 and y + 0.5, lies inside. Expected values are worked out by hand for
 * small cases; larger ones are compared with a slow reference or with the same shape drawn by
 * another route.
 */
#include "engine/render/pixel_blit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorps {
namespace {

using Rgba = std::array<int, 4>;

// A small RGBA8 picture and target, with helpers to read and write single pixels.
struct Pixels {
    int w, h;
    // Rows run from the top with no padding, four bytes a pixel in the order r, g, b, a, so pixel
    // (x, y) starts at byte (y * w + x) * 4.
    std::vector<std::uint8_t> px;
    Pixels(int w_, int h_, Rgba fill) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_) * 4u) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, fill);
    }
    // Neither this nor at() checks bounds, so x and y must lie within w and h. Channels are
    // narrowed to a byte, so a value above 255 would wrap: patterns built from x and y have to
    // stay in range or be reduced modulo 256.
    void set(int x, int y, Rgba c) {
        for (int k = 0; k < 4; ++k) px[static_cast<std::size_t>((y * w + x) * 4 + k)] = static_cast<std::uint8_t>(c[k]);
    }
    Rgba at(int x, int y) const {
        Rgba c;
        for (int k = 0; k < 4; ++k) c[k] = px[static_cast<std::size_t>((y * w + x) * 4 + k)];
        return c;
    }
    // The target points into px, so this object must outlive it and drawing shows up in at()
    // directly. The fourth value is the row length in bytes. The default clip is far larger than
    // the pictures here, so drawing also has to stop at w and h, not just at the clip.
    PixelTarget target(Rect2i clip = {0, 0, 1 << 20, 1 << 20}) { return {px.data(), w, h, w * 4, clip}; }
    PixelSource source() const { return {px.data(), w, h}; }
};

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba WHITE{255, 255, 255, 255};

TEST(PixelBlit, NearestScalesEachTexelToABlock) {
    Pixels pic(2, 2, RED);
    pic.set(1, 0, GREEN);
    pic.set(0, 1, BLUE);
    pic.set(1, 1, WHITE);
    Pixels out(6, 6, BLACK);
    PixelTarget t = out.target();
    // Four pixels across two texels give blocks of 2 x 2. Pixel 2 has its centre at (2.5 - 1) / 4
    // * 2 = 0.75, in texel 0; pixel 3 comes to 1.25, in texel 1.
    blit_textured_rect(t, pic.source(), {1, 1, 5, 5}, false);
    EXPECT_EQ(out.at(0, 0), BLACK);
    EXPECT_EQ(out.at(1, 1), RED);
    EXPECT_EQ(out.at(2, 2), RED);
    EXPECT_EQ(out.at(3, 1), GREEN);
    EXPECT_EQ(out.at(1, 4), BLUE);
    EXPECT_EQ(out.at(4, 4), WHITE);
    EXPECT_EQ(out.at(5, 5), BLACK);
}

TEST(PixelBlit, BackwardsCoordinatesMirrorThePicture) {
    Pixels pic(3, 1, RED);
    pic.set(2, 0, BLUE);
    Pixels out(3, 1, BLACK);
    PixelTarget t = out.target();
    // The last four values are u0, v0, u1, v1, so u runs from 1 down to 0. Pixel 0 has u = 1 - 0.5
    // / 3, which times 3 texels is 2.5: texel 2, the blue one.
    blit_textured_rect(t, pic.source(), {0, 0, 3, 1, 1, 0, 0, 1}, false);
    EXPECT_EQ(out.at(0, 0), BLUE);
    EXPECT_EQ(out.at(2, 0), RED);
    // A rectangle given right to left is the same picture, not a mirrored one.
    Pixels again(3, 1, BLACK);
    PixelTarget t2 = again.target();
    // Both x and u are swapped here, and the two reversals cancel: pixel 0 is 2.5 / 3 of the way
    // from x = 3 to x = 0, so u falls from 1 to 1 / 6 and lands in texel 0.
    blit_textured_rect(t2, pic.source(), {3, 0, 0, 1, 1, 0, 0, 1}, false);
    EXPECT_EQ(again.at(0, 0), RED);
    EXPECT_EQ(again.at(2, 0), BLUE);
}

// The near edge counts as inside and the far edge as outside, so rectangles that meet at an edge
// neither overlap nor leave a gap.
TEST(PixelBlit, APixelIsDrawnWhenItsCentreIsInside) {
    struct Case {
        double x0, x1;
        int first, end;  // pixels drawn
    } cases[] = {
        {0.4, 2.6, 0, 3},  // centres 0.5, 1.5, 2.5
        {0.6, 2.5, 1, 2},  // 0.5 is outside, 2.5 sits on the far edge
        {-5.0, 2.0, 0, 2},
        {2.2, 2.4, 0, 0},  // no centre at all
    };
    for (const Case& c : cases) {
        Pixels pic(1, 1, RED);
        Pixels out(4, 1, BLACK);
        PixelTarget t = out.target();
        blit_textured_rect(t, pic.source(), {c.x0, 0, c.x1, 1}, false);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.at(x, 0), (x >= c.first && x < c.end) ? RED : BLACK) << c.x0 << ".." << c.x1 << " at " << x;
    }
}

// Texel and tint are multiplied channel by channel, then the resulting alpha mixes the colour over
// the target. A tint alpha of 51 is 51 / 255, a fifth: red gives 255 / 5 = 51 and the blue behind
// keeps 204. The target stays opaque, and the comparison is exact, so a change in rounding shows
// up here.
TEST(PixelBlit, AlphaAndTintBlendOverTheTarget) {
    struct Case {
        Rgba texel;
        std::uint8_t r, g, b, a;  // tint
        Rgba expect;              // over opaque blue
    } cases[] = {
        {{255, 0, 0, 128}, 255, 255, 255, 255, {128, 0, 127, 255}},  // half-transparent texel
        {{255, 0, 0, 255}, 255, 255, 255, 51, {51, 0, 204, 255}},    // faded to a fifth
        {{255, 255, 255, 255}, 255, 128, 0, 255, {255, 128, 0, 255}},  // coloured
        {{255, 0, 0, 0}, 255, 255, 255, 255, {0, 0, 255, 255}},      // transparent texel
        {{200, 100, 50, 255}, 255, 255, 255, 255, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        Pixels pic(1, 1, c.texel);
        Pixels out(1, 1, BLUE);
        PixelTarget t = out.target();
        TexturedRect r{0, 0, 1, 1};
        r.r = c.r, r.g = c.g, r.b = c.b, r.a = c.a;
        blit_textured_rect(t, pic.source(), r, false);
        EXPECT_EQ(out.at(0, 0), c.expect);
    }
}

TEST(PixelBlit, NothingIsWrittenOutsideTheClip) {
    Pixels pic(1, 1, RED);
    Pixels out(8, 8, BLACK);
    PixelTarget t = out.target(Rect2i{2, 3, 3, 2});
    // The rectangle reaches far past the target on each side, so the clip alone decides the
    // outcome: columns 2 to 4 and rows 3 to 4. Smooth filtering of a single texel has no neighbour
    // to mix in and stays plain red.
    blit_textured_rect(t, pic.source(), {-100, -100, 100, 100}, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(out.at(x, y), (x >= 2 && x < 5 && y >= 3 && y < 5) ? RED : BLACK);
}

TEST(PixelBlit, SmoothBlendsNeighboursAndClampsAtTheEdges) {
    Pixels pic(2, 1, BLACK);
    pic.set(1, 0, WHITE);
    Pixels out(8, 1, BLUE);
    PixelTarget t = out.target();
    // Each texel is four pixels wide, which puts the texel centres at x = 2 and x = 6. Pixel 4 has
    // its centre at 4.5, so it is 2.5 / 4 of the way to white: 0.625 * 255 is about 159.
    blit_textured_rect(t, pic.source(), {0, 0, 8, 1}, true);
    EXPECT_EQ(out.at(0, 0), BLACK);  // left of the first texel's centre: clamped
    EXPECT_EQ(out.at(7, 0), WHITE);
    for (int x = 1; x < 8; ++x) EXPECT_GE(out.at(x, 0)[0], out.at(x - 1, 0)[0]);
    EXPECT_NEAR(out.at(3, 0)[0], 96, 2);   // centre 3.5 is 3/8 of the way between texel centres 2 and 6
    EXPECT_NEAR(out.at(4, 0)[0], 159, 2);
    EXPECT_EQ(out.at(4, 0)[0], out.at(4, 0)[2]);  // grey, none of the blue behind
}

TEST(PixelBlit, SmoothTexelForPixelKeepsThePictureExact) {
    Pixels pic(5, 3, BLACK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pic.set(x, y, {x * 50, y * 100, 255 - x * 40, 255});
    Pixels out(9, 5, BLACK);
    PixelTarget t = out.target();
    // At one pixel a texel, pixel centres fall right on texel centres, so the neighbour's weight
    // is zero and the match must be exact. An offset of half a texel in the sampling would blur
    // the picture and fail here.
    blit_textured_rect(t, pic.source(), {2, 1, 7, 4}, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(out.at(x + 2, y + 1), pic.at(x, y)) << x << "," << y;
    // Mirrored, it is the same texels the other way round.
    Pixels back(5, 3, BLACK);
    PixelTarget t2 = back.target();
    blit_textured_rect(t2, pic.source(), {0, 0, 5, 3, 1, 0, 0, 1}, true);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.at(x, 0), pic.at(4 - x, 0));
}

// The texel under a pixel's centre, worked out the slow way; nothing when the centre sits so
// close to a texel edge that rounding may pick either side.
std::optional<Rgba> reference_nearest(const Pixels& pic, const TexturedRect& r, int x, int y) {
    const double u = (r.u0 + (x + 0.5 - r.x0) / (r.x1 - r.x0) * (r.u1 - r.u0)) * pic.w;
    const double v = (r.v0 + (y + 0.5 - r.y0) / (r.y1 - r.y0) * (r.v1 - r.v0)) * pic.h;
    if (std::abs(u - std::round(u)) < 1e-7 || std::abs(v - std::round(v)) < 1e-7) return std::nullopt;
    const int tx = std::clamp(static_cast<int>(std::floor(u)), 0, pic.w - 1);
    const int ty = std::clamp(static_cast<int>(std::floor(v)), 0, pic.h - 1);
    return pic.at(tx, ty);
}

TEST(PixelBlit, ALargePictureDrawnInBandsMatchesThePixelByPixelWorking) {
    Pixels pic(97, 61, BLACK);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) pic.set(x, y, {(x * 37) % 256, (y * 53) % 256, (x * y) % 256, 255});
    Pixels out(640, 400, BLACK);
    PixelTarget t = out.target();
    const TexturedRect r{-13.3, 7.7, 651.1, 395.2, 0.9, 0.05, 0.1, 0.97};
    blit_textured_rect(t, pic.source(), r, false);
    int wrong = 0;
    // Row 7 has its centre at 7.5, above the top edge at 7.7, and row 394 is the last whose centre
    // lies before 395.2. The rectangle overhangs both sides, so the full width is compared.
    for (int y = 8; y < 395; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::optional<Rgba> want = reference_nearest(pic, r, x, y);
            // Pixels for which the reference gives no answer are passed over, not counted as
            // wrong.
            wrong += want && out.at(x, y) != *want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.at(5, 7), BLACK);  // above the rectangle
}

PaintVertex corner(double x, double y, Rgba c) {
    return PaintVertex{x, y, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                       static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])};
}

TEST(FillTriangle, TrianglesSharingEdgesFillEachPixelOnce) {
    // A fan round an off-grid centre, half transparent: a pixel filled twice would come out
    // darker than the rest, one missed would stay the background.
    const Rgba half_red{255, 0, 0, 128};
    Pixels out(40, 40, BLUE);
    PixelTarget t = out.target();
    const double cx = 19.3, cy = 20.7, radius = 15.2;
    constexpr int SLICES = 13;
    for (int i = 0; i < SLICES; ++i) {
        // The end angle of one slice is the same expression as the start angle of the next, so the
        // rim corner they share has identical coordinates. Corners that differed slightly could
        // open a seam or an overlap that is not the filler's doing.
        const double a0 = 2.0 * M_PI * i / SLICES, a1 = 2.0 * M_PI * (i + 1) / SLICES;
        fill_triangle(t, corner(cx, cy, half_red), corner(cx + radius * std::cos(a0), cy + radius * std::sin(a0), half_red),
                      corner(cx + radius * std::cos(a1), cy + radius * std::sin(a1), half_red));
    }
    // One layer over blue gives red 128 and blue 127; a second would give about 192 and 63, so
    // double filling can't pass for a single one.
    const Rgba once{128, 0, 127, 255};
    int filled = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba got = out.at(x, y);
            ASSERT_TRUE(got == once || got == BLUE) << x << "," << y;
            filled += got == once;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The slices have straight outer edges, so the fan is a 13-sided polygon whose sides
            // come as near as radius * cos(pi / 13), about 14.76, to the centre. Nearer pixels
            // must be filled and those beyond 15.2 must not; between the two, either is accepted.
            if (d < radius * std::cos(M_PI / SLICES) - 0.01) {
                EXPECT_EQ(got, once) << "a hole at " << x << "," << y;
            }
            if (d > radius) {
                EXPECT_EQ(got, BLUE) << "outside at " << x << "," << y;
            }
        }
    EXPECT_GT(filled, 600);
}

TEST(FillTriangle, ARectangleOfTwoHalvesCoversTheCentresInsideIt) {
    Pixels out(8, 6, BLACK);
    PixelTarget t = out.target();
    // The left and right edges run exactly through pixel centres, at 1.5 and 6.5. Column 1 is
    // therefore drawn and column 6 is not, as with upright rectangles.
    const PaintVertex a = corner(1.5, 1.2, RED), b = corner(6.5, 1.2, RED), c = corner(6.5, 4.6, RED),
                      d = corner(1.5, 4.6, RED);
    fill_triangle(t, a, b, c);
    fill_triangle(t, a, c, d);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 5;  // centres in [1.5, 6.5) x [1.2, 4.6)
            EXPECT_EQ(out.at(x, y), inside ? RED : BLACK) << x << "," << y;
        }
}

TEST(FillTriangle, CornerColoursBlendAcrossTheTriangle) {
    Pixels out(20, 4, BLUE);
    PixelTarget t = out.target();
    // In both triangles the colour depends on x alone, as x / 20, so their shared diagonal must
    // not show. It crosses row 2 exactly at the centre of pixel 12; if neither triangle took that
    // pixel, its red would drop to 0 and break the rising order below.
    fill_triangle(t, corner(0, 0, BLACK), corner(20, 0, WHITE), corner(20, 4, WHITE));
    fill_triangle(t, corner(0, 0, BLACK), corner(20, 4, WHITE), corner(0, 4, BLACK));
    for (int x = 1; x < 20; ++x) EXPECT_GE(out.at(x, 2)[0], out.at(x - 1, 2)[0]);
    EXPECT_LT(out.at(0, 2)[0], 16);
    EXPECT_GT(out.at(19, 2)[0], 240);
    EXPECT_NEAR(out.at(10, 2)[0], 134, 3);  // centre 10.5 of 20
    EXPECT_EQ(out.at(10, 2)[0], out.at(10, 2)[2]);
}

TEST(FillTriangle, TheClipAndFlatTrianglesBoundWhatIsFilled) {
    Pixels out(10, 10, BLACK);
    PixelTarget t = out.target(Rect2i{2, 2, 3, 3});
    // This triangle covers the whole target, so the red square that remains is the clip's shape.
    fill_triangle(t, corner(-50, -50, RED), corner(60, -50, RED), corner(0, 60, RED));
    fill_triangle(t, corner(0, 7, GREEN), corner(9, 7, GREEN), corner(4, 7, GREEN));  // no height
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(out.at(x, y), (x >= 2 && x < 5 && y >= 2 && y < 5) ? RED : BLACK);
}

TEST(FillTriangle, AMeshDrawnInBandsMatchesOneTriangleAtATime) {
    // A sea-like grid of cells with colours changing corner to corner, half see-through, big
    // enough to be shared out.
    std::vector<PaintVertex> mesh;
    // A grid point gives the same position and colour whichever cell asks for it, so neighbouring
    // cells join exactly. Alpha runs from 90 to 140, which leaves a pixel blended twice visible in
    // the comparison.
    const auto at = [](int i, int j) {
        return corner(i * 23.7 - 5.0, j * 17.3 + 3.2,
                      {(i * 40) % 256, (j * 70) % 256, (i * j * 13) % 256, 90 + (i + j) % 120});
    };
    for (int j = 0; j < 22; ++j)
        for (int i = 0; i < 28; ++i)
            for (const PaintVertex& v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                mesh.push_back(v);
    Pixels banded(640, 400, BLUE), serial(640, 400, BLUE);
    PixelTarget t1 = banded.target(), t2 = serial.target();
    // The count is in triangles, not corners: 28 x 22 cells with two triangles each make 1232.
    fill_triangles(t1, mesh.data(), static_cast<int>(mesh.size() / 3));
    for (std::size_t k = 0; k < mesh.size(); k += 3) fill_triangle(t2, mesh[k], mesh[k + 1], mesh[k + 2]);
    EXPECT_EQ(banded.px, serial.px);
    // Two untouched targets would also be equal, so this makes sure that something was drawn.
    EXPECT_NE(banded.at(300, 200), BLUE);
}

// Two textured triangles that split a rectangle show the picture as the upright blit does, and a
// half-clear texel drawn over the shared diagonal is blended there once, not twice.
TEST(FillTexturedTriangle, TwoHalvesOfARectangleShowThePictureOnceEach) {
    Pixels pic(2, 2, RED);
    pic.set(1, 0, GREEN);
    pic.set(0, 1, BLUE);
    pic.set(1, 1, Rgba{255, 255, 255, 128});
    Pixels halves(8, 8, BLACK), blit(8, 8, BLACK);
    PixelTarget t = halves.target();
    // Corners are x, y, u, v, with u and v as fractions of the picture. The diagonal from a to c
    // passes through the centres of pixels (0, 0) to (7, 7), and the last four of those lie in the
    // half-clear texel.
    const TexVertex a{0, 0, 0, 0}, b{8, 0, 1, 0}, c{8, 8, 1, 1}, d{0, 8, 0, 1};
    fill_textured_triangle(t, pic.source(), a, b, c, false);
    fill_textured_triangle(t, pic.source(), a, c, d, false);
    PixelTarget u = blit.target();
    blit_textured_rect(u, pic.source(), TexturedRect{0, 0, 8, 8, 0, 0, 1, 1}, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(halves.at(x, y), blit.at(x, y)) << x << "," << y;
}

TEST(FillTexturedTriangle, ATurnedQuadIsTintedAndClippedAndDegenerateOnesDrawNothing) {
    Pixels pic(1, 1, Rgba{200, 200, 200, 255});
    Pixels out(10, 10, BLACK);
    PixelTarget t = out.target(Rect2i{0, 0, 5, 10});
    // A diamond, colour-tinted to half red.
    const TexVertex top{5, 0, 0, 0, 255, 0, 0, 255}, right{10, 5, 1, 0, 255, 0, 0, 255},
        bottom{5, 10, 1, 1, 255, 0, 0, 255}, left{0, 5, 0, 1, 255, 0, 0, 255};
    // This half lies at x = 5 and beyond, outside the clip's columns 0 to 4; the left half drawn
    // next supplies the pixel checked at (3, 5). The tint keeps the texel's red at 200 and takes
    // green and blue to 0.
    fill_textured_triangle(t, pic.source(), top, right, bottom, false);
    fill_textured_triangle(t, pic.source(), top, bottom, left, false);
    EXPECT_EQ(out.at(3, 5), (Rgba{200, 0, 0, 255}));
    // The centre (6.5, 5.5) is well inside the diamond, so it is the clip that keeps this pixel
    // black.
    EXPECT_EQ(out.at(6, 5), BLACK) << "right of the clip";
    EXPECT_EQ(out.at(0, 0), BLACK) << "outside the diamond";
    // Two equal corners enclose no area, so there is nothing to divide by when weighing the
    // corners.
    fill_textured_triangle(t, pic.source(), top, top, left, false);
    // A NaN position compares false with everything, and converting it to an int is undefined, so
    // such a triangle has to be dropped before its pixel bounds are worked out.
    const TexVertex nan{std::nan(""), 0, 0, 0};
    fill_textured_triangle(t, pic.source(), nan, top, left, false);
    EXPECT_EQ(out.at(0, 0), BLACK);
}

}  // namespace
}  // namespace zorps
