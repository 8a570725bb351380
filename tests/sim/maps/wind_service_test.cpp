/*
 * Drives a wind service directly and records what its signal reports. One test fixes how assigned
 * values are limited, the other compares random winds with a copy of the generator.
 */
#include "sim/maps/wind_service.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/random.hpp"

namespace zorps {
namespace {

TEST(WindService, AssignmentClampsAndAlwaysSignals) {
    WindService wind;
    std::vector<double> heard;
    wind.wind_changed.connect([&](double v) { heard.push_back(v); });
    EXPECT_EQ(wind.wind_force(), 0.0);
    wind.set_wind_force(3.0);
    EXPECT_EQ(wind.wind_force(), 1.0);
    wind.set_wind_force(-0.4);
    wind.set_wind_force(-0.4);
    // -7 is cut to -1 and NAN becomes 0. The repeated -0.4 is heard twice, since assignment
    // signals even without a change.
    wind.set_wind_force(-7.0);
    wind.set_wind_force(NAN);
    EXPECT_EQ(heard, (std::vector<double>{1.0, -0.4, -0.4, -1.0, 0.0}));
    EXPECT_EQ(wind.wind_force(), 0.0);
}

TEST(WindService, RandomizeTakesOneDrawOfTheGivenStreamWithinTheCap) {
    RandomNumberGenerator rng(1234);
    WindService wind;
    int signals = 0;
    wind.wind_changed.connect([&](double) { ++signals; });
    EXPECT_EQ(wind.randomize_wind(rng, 0.0), 0.0);
    double lo = 1, hi = -1;
    for (int i = 0; i < 400; ++i) {
        // Copied before the draw, the probe replays it; equal states afterwards show that exactly
        // one draw was taken.
        RandomNumberGenerator probe(rng);
        const double v = wind.randomize_wind(rng, 2.5);
        EXPECT_EQ(v, wind.wind_force());
        EXPECT_EQ(v, probe.randf_range(-1.0, 1.0));  // 2.5 draws like 1.0: the whole range
        EXPECT_EQ(rng.state(), probe.state());
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.8);
    EXPECT_GT(hi, 0.8);
    for (int i = 0; i < 100; ++i) {
        const double v = wind.randomize_wind(rng, 0.3);
        EXPECT_LE(std::abs(v), 0.3);
    }
    // 1 call with cap zero, 400 and 100.
    EXPECT_EQ(signals, 501);
    EXPECT_EQ(wind.randomize_wind(rng, NAN), 0.0);
}

}  // namespace
}  // namespace zorps
