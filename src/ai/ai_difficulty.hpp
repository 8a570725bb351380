#pragma once

#include <algorithm>

namespace zorps {

// The computer opponent's strength, 1 (weakest) to 5 (strongest). Most quantities blend
// linearly from their level-1 value to their level-5 value by t = (level - 1) / 4.
class AiDifficulty {
public:
    static constexpr int MIN_LEVEL = 1;
    static constexpr int MAX_LEVEL = 5;

    static constexpr int clamp_level(int level) { return std::clamp(level, MIN_LEVEL, MAX_LEVEL); }
    static constexpr double t(int level) { return (clamp_level(level) - 1) / 4.0; }
    // a at level 1, b at level 5.
    static constexpr double lerp(double a, double b, int level) { return a + (b - a) * t(level); }

    // Aim noise in degrees (±): a fixed value per level, not a blend.
    static constexpr double aim_noise_deg(int level) {
        constexpr double NOISE[5] = {12.0, 7.0, 3.5, 1.2, 0.15};
        return NOISE[clamp_level(level) - 1];
    }
    // Charge noise (±) of a ballistic shot.
    static constexpr double charge_noise(int level) { return lerp(0.09, 0.004, level); }
};

}  // namespace zorps
