#pragma once

#include <cmath>

#include "engine/core/det_math.hpp"

// The terrain generator's arithmetic: the elementary functions of det_math (the same bits on
// every build, so a threshold turns a cell from land to air on every peer alike) and roundings.
namespace zorps::terrain_math {

using det_math::det_cos;
using det_math::det_exp;
using det_math::det_log;
using det_math::det_pow;
using det_math::det_sin;
using det_math::LN2;
using det_math::PI;

// Rounded to the nearest integer, halves away from zero.
inline int nearest(double v) {
    return static_cast<int>(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace zorps::terrain_math
