#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/random.hpp"

namespace zorps {
namespace {

std::vector<std::uint32_t> first_draws(RandomNumberGenerator& rng, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(rng.randi());
    return out;
}

// Pinned: peers and saved matches depend on these never changing.
TEST(RandomNumberGenerator, PinnedSequences) {
    struct Case { std::uint64_t seed; std::vector<std::uint32_t> draws; };
    const Case cases[] = {
        {0, {3894649422u, 2055130073u, 2315086854u, 2925816488u, 3443325253u, 1644475139u}},
        {42, {3270867926u, 1795671209u, 1924641435u, 1143034755u, 4121910957u, 1757328946u}},
        // A seed of -1 from a file is the all-ones bit pattern.
        {static_cast<std::uint64_t>(std::int64_t{-1}),
         {3643879478u, 3444271506u, 2072954526u, 2577256464u, 1548663211u, 3076993113u}},
    };
    for (const Case& c : cases) {
        RandomNumberGenerator rng(c.seed);
        EXPECT_EQ(first_draws(rng, 6), c.draws) << "seed " << c.seed;
    }
}

TEST(RandomNumberGenerator, SetSeedResetsTheSequence) {
    RandomNumberGenerator rng(7);
    const auto a = first_draws(rng, 5);
    rng.set_seed(99);
    rng.randi();
    rng.set_seed(7);
    EXPECT_EQ(rng.seed(), 7u);
    EXPECT_EQ(first_draws(rng, 5), a);
}

TEST(RandomNumberGenerator, StateResumesWhereItWasTaken) {
    RandomNumberGenerator rng(1234);
    rng.randi();
    rng.randi();
    const std::uint64_t saved = rng.state();
    const auto ahead = first_draws(rng, 4);
    rng.set_state(saved);
    EXPECT_EQ(first_draws(rng, 4), ahead);
    EXPECT_EQ(rng.seed(), 1234u);  // the seed is not touched by the state

    RandomNumberGenerator other(5);
    other.set_state(saved);
    EXPECT_EQ(first_draws(other, 4), ahead);
}

TEST(RandomNumberGenerator, CopiesDrawIndependently) {
    RandomNumberGenerator a(3);
    a.randi();
    RandomNumberGenerator b = a;
    EXPECT_EQ(a.randi(), b.randi());
    a.randi();
    EXPECT_NE(a.state(), b.state());
}

TEST(RandomNumberGenerator, RandomizeGivesDifferentSeeds) {
    RandomNumberGenerator a, b;
    a.randomize();
    b.randomize();
    EXPECT_NE(a.seed(), b.seed());
    EXPECT_NE(entropy_seed(), entropy_seed());
}

TEST(RandomSource, RandfIsRawDrawOverTwoToThe32) {
    RandomNumberGenerator a(11), b(11);
    for (int i = 0; i < 100; ++i) {
        const double f = a.randf();
        EXPECT_EQ(f, static_cast<double>(b.randi()) / 4294967296.0);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
}

TEST(RandomSource, RandiRangeEdges) {
    RandomNumberGenerator rng(5);
    // Equal bounds give that bound and still take one draw.
    RandomNumberGenerator twin(5);
    EXPECT_EQ(rng.randi_range(17, 17), 17);
    twin.randi();
    EXPECT_EQ(rng.state(), twin.state());

    // Reversed bounds are swapped: same result as the ordered call from the same state.
    for (int i = 0; i < 200; ++i) {
        const std::uint64_t s = rng.state();
        const int fwd = rng.randi_range(-34, 34);
        rng.set_state(s);
        EXPECT_EQ(rng.randi_range(34, -34), fwd);
        EXPECT_GE(fwd, -34);
        EXPECT_LE(fwd, 34);
    }

    // The whole int range neither overflows nor leaves the range, and reaches both halves.
    bool neg = false, pos = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.randi_range(INT_MIN, INT_MAX);
        neg |= v < 0;
        pos |= v > 0;
    }
    EXPECT_TRUE(neg && pos);
}

TEST(RandomSource, RandiRangeMapsTheExtremeDraws) {
    // A source that yields chosen raw values shows where the mapping puts the ends.
    struct Fixed : RandomSource {
        std::uint32_t next = 0;
        std::uint32_t randi() override { return next; }
    } src;
    src.next = 0;
    EXPECT_EQ(src.randi_range(3, 9), 3);
    EXPECT_EQ(src.randi_range(INT_MIN, INT_MAX), INT_MIN);
    src.next = 0xFFFFFFFFu;
    EXPECT_EQ(src.randi_range(3, 9), 9);
    EXPECT_EQ(src.randi_range(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(src.randi_range(0, 0), 0);
    src.next = 0x80000000u;
    EXPECT_EQ(src.randi_range(0, 1), 1);
    EXPECT_EQ(src.randi_range(INT_MIN, INT_MAX), 0);
    EXPECT_LT(src.randf_range(2.0, 4.0), 4.0 + 1e-12);
    EXPECT_EQ(src.randf_range(2.0, 4.0), 3.0);
}

TEST(RandomSource, RandiRangeCoversEveryValueEvenly) {
    RandomNumberGenerator rng(2024);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[rng.randi_range(0, 5)];
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomSource, RandfRangeEdges) {
    RandomNumberGenerator rng(8);
    EXPECT_EQ(rng.randf_range(2.5, 2.5), 2.5);
    for (int i = 0; i < 200; ++i) {
        const std::uint64_t s = rng.state();
        const double fwd = rng.randf_range(-1.0, 3.0);
        rng.set_state(s);
        EXPECT_EQ(rng.randf_range(3.0, -1.0), fwd);
        EXPECT_GE(fwd, -1.0);
        EXPECT_LE(fwd, 3.0);
    }
    const double huge = rng.randf_range(-1.7e308, 1.7e308);
    EXPECT_TRUE(huge >= -1.7e308 && huge <= 1.7e308);
}

TEST(DefaultRandom, ScopedSeedMakesItReproducibleThenRestores) {
    RandomSource* before = &default_random();
    std::vector<std::uint32_t> first;
    {
        ScopedDefaultRandom scoped(77);
        EXPECT_NE(&default_random(), before);
        for (int i = 0; i < 3; ++i) first.push_back(default_random().randi());
    }
    EXPECT_EQ(&default_random(), before);
    {
        ScopedDefaultRandom scoped(77);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(default_random().randi(), first[i]);
    }
    RandomNumberGenerator ref(77);
    EXPECT_EQ(first, first_draws(ref, 3));
}

TEST(DefaultRandom, InstallingNullGivesAFreshSource) {
    default_random();  // make sure one exists to be replaced
    auto old = set_default_random(nullptr);
    ASSERT_NE(old, nullptr);
    RandomSource* fresh = &default_random();
    EXPECT_NE(fresh, old.get());
    fresh->randi();
    RandomSource* kept = old.get();
    set_default_random(std::move(old));
    EXPECT_EQ(&default_random(), kept);
}

}  // namespace
}  // namespace zorps
