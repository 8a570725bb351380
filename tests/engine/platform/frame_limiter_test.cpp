#include "engine/platform/frame_limiter.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zorps {
namespace {

// Runs `frames` frames that each take `work` seconds, waiting as the limiter asks; returns the
// frames a second achieved.
double paced_rate(FrameLimiter& limiter, double work, int frames) {
    double now = 0.0;
    const double start = now;
    for (int i = 0; i < frames; ++i) {
        now += work;
        now += limiter.wait_before_next(now);
    }
    return frames / (now - start);
}

TEST(FrameLimiter, FastFramesArePacedToTheRate) {
    // Frames that could run at 250 a second run at the display's 144, or 60 when it is unknown.
    for (double hz : {144.0, 60.0}) {
        FrameLimiter limiter(hz);
        EXPECT_NEAR(paced_rate(limiter, 0.004, 600), hz, 0.5);
    }
    for (double unknown : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        FrameLimiter limiter(unknown);
        EXPECT_DOUBLE_EQ(limiter.period(), 1.0 / 60.0);
        EXPECT_NEAR(paced_rate(limiter, 0.001, 600), 60.0, 0.5);
    }
}

TEST(FrameLimiter, FramesThatTakeAWholePeriodAreNotDelayed) {
    // Presenting that waits for the display already takes the period: no further wait.
    FrameLimiter limiter(60.0);
    double now = 0.0;
    limiter.wait_before_next(now);
    for (int i = 0; i < 100; ++i) {
        now += 1.0 / 60.0;
        EXPECT_NEAR(limiter.wait_before_next(now), 0.0, 1e-9);
    }
    // Slower frames are not delayed either.
    for (int i = 0; i < 10; ++i) {
        now += 0.05;
        EXPECT_EQ(limiter.wait_before_next(now), 0.0);
    }
}

TEST(FrameLimiter, ALongStallRestartsTheBeat) {
    FrameLimiter limiter(60.0);
    double now = 0.0;
    limiter.wait_before_next(now);
    now += 2.0;  // a window drag
    EXPECT_EQ(limiter.wait_before_next(now), 0.0);
    // After the stall, fast frames are paced again at once, not rushed to catch up.
    now += 0.001;
    EXPECT_NEAR(limiter.wait_before_next(now), 1.0 / 60.0 - 0.001, 1e-9);
}

}  // namespace
}  // namespace zorps
