#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/noise.hpp"

namespace zorps {
namespace {

TEST(FractalNoise, StaysInRangeWithMeanNearZero) {
    for (int octaves : {1, 3, 5}) {
        const FractalNoise n(12345, 0.02, octaves);
        double sum = 0.0, lo = 1.0, hi = -1.0;
        int count = 0;
        for (int y = -200; y < 200; ++y) {
            for (int x = -300; x < 300; ++x) {
                const double v = n.get_noise_2d(x * 1.37, y * 0.91);
                ASSERT_TRUE(v >= -1.0 && v <= 1.0) << v;
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                ++count;
            }
        }
        EXPECT_NEAR(sum / count, 0.0, 0.05) << octaves;
        // It must use its range, or the terrain thresholds never trigger.
        EXPECT_LT(lo, -0.45) << octaves;
        EXPECT_GT(hi, 0.45) << octaves;
    }
}

TEST(FractalNoise, SingleOctaveReachesNearTheEnds) {
    double lo = 0.0, hi = 0.0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const double v = FractalNoise::smooth_simplex_2d(9, x * 0.173, y * 0.173);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_LT(lo, -0.7);
    EXPECT_GT(hi, 0.7);
}

TEST(FractalNoise, SameSeedSameValuesOtherSeedOtherValues) {
    const FractalNoise a(777, 0.0085, 3), b(777, 0.0085, 3), c(778, 0.0085, 3);
    int differ = 0;
    for (int i = 0; i < 500; ++i) {
        const double x = i * 3.1, y = i * -1.7 + 40.0;
        EXPECT_EQ(a.get_noise_2d(x, y), b.get_noise_2d(x, y));
        if (a.get_noise_2d(x, y) != c.get_noise_2d(x, y)) ++differ;
    }
    EXPECT_GT(differ, 490);
}

TEST(FractalNoise, IsContinuous) {
    // Smooth noise: a tiny step moves the value a tiny amount (no seams at cell edges).
    const FractalNoise n(3, 0.05, 4);
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double x = i * 0.0137, y = i * 0.0071;
        worst = std::max(worst, std::fabs(n.get_noise_2d(x + 1e-4, y) - n.get_noise_2d(x, y)));
    }
    EXPECT_LT(worst, 1e-3);
}

TEST(FractalNoise, FrequencyScalesTheInput) {
    const FractalNoise slow(5, 0.01, 2), fast(5, 0.02, 2);
    for (int i = 0; i < 50; ++i) {
        EXPECT_DOUBLE_EQ(fast.get_noise_2d(i * 5.0, i * 2.0), slow.get_noise_2d(i * 10.0, i * 4.0));
    }
}

TEST(FractalNoise, OctavesAreWeightedByGainAndNormalised) {
    FractalNoise n(40, 0.03, 2);
    const double x = 17.5, y = -8.25;
    const double o0 = FractalNoise::smooth_simplex_2d(40, x * 0.03, y * 0.03);
    const double o1 = FractalNoise::smooth_simplex_2d(41, x * 0.06, y * 0.06);
    EXPECT_DOUBLE_EQ(n.get_noise_2d(x, y), (o0 + 0.5 * o1) / 1.5);
    n.octaves = 0;  // below one counts as one
    EXPECT_DOUBLE_EQ(n.get_noise_2d(x, y), o0);
}

TEST(FractalNoise, NonFiniteInputIsFlat) {
    const FractalNoise n(1, 1.0, 3);
    EXPECT_EQ(n.get_noise_2d(std::nan(""), 2.0), 0.0);
    EXPECT_EQ(n.get_noise_2d(1.0, 1e300), 0.0);
    // Negative coordinates sample properly (floor, not truncation, picks the cell).
    EXPECT_NE(n.get_noise_2d(-0.3, -0.7), 0.0);
}

// Pinned values: a change here changes every generated terrain.
TEST(FractalNoise, PinnedValues) {
    const FractalNoise n(1, 0.006 * 1600.0 / 1800.0, 3);
    const double expected[] = {-0.0078288174225981787, -0.18145011878004766, -0.14184011484254497,
                               -0.10309767116510822};
    const double xs[] = {0.5, 123.0, 900.5, 1799.0};
    const double ys[] = {0.25, 45.0, 222.0, 449.0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n.get_noise_2d(xs[i], ys[i]), expected[i]) << i;
}

// Every bit of single octaves over both halves of many cells, on both sides of the origin and
// for seeds that overflow the hash's products: any change in rounding or hashing shows here.
TEST(FractalNoise, PinnedOctaveBits) {
    const std::uint64_t seeds[] = {0ull, 7ull, 0x8000000000000005ull};
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint64_t s : seeds) {
        for (int yi = -60; yi <= 60; ++yi) {
            for (int xi = -60; xi <= 60; ++xi) {
                const double v = FractalNoise::smooth_simplex_2d(s, xi * 0.37 + 0.011, yi * 0.29 - 0.003);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                h = (h ^ bits) * 0x100000001b3ull;
            }
        }
    }
    EXPECT_EQ(h, 0x1c8f8e6c2bc2e560ull);
}

}  // namespace
}  // namespace zorps
