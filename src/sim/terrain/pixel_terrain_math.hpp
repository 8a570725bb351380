#pragma once

#include <cmath>

// Conversions of untrusted reals to pixel indices: a NaN, an infinity or a value far outside
// any image must never reach a float-to-int conversion (undefined behaviour in C++).
namespace zorps::terrain_px {

inline constexpr double INT_SAFE = 1.0e9;

// Rounded down; NaN gives 0, values beyond +-1e9 are held there.
inline int floor_i(double v) {
    if (!(v == v)) return 0;
    if (v >= INT_SAFE) return static_cast<int>(INT_SAFE);
    if (v <= -INT_SAFE) return -static_cast<int>(INT_SAFE);
    return static_cast<int>(std::floor(v));
}
inline int ceil_i(double v) {
    if (!(v == v)) return 0;
    if (v >= INT_SAFE) return static_cast<int>(INT_SAFE);
    if (v <= -INT_SAFE) return -static_cast<int>(INT_SAFE);
    return static_cast<int>(std::ceil(v));
}
// Toward zero, like a cast, with the same guards.
inline int trunc_i(double v) {
    if (!(v == v)) return 0;
    if (v >= INT_SAFE) return static_cast<int>(INT_SAFE);
    if (v <= -INT_SAFE) return -static_cast<int>(INT_SAFE);
    return static_cast<int>(v);
}

// Clamp with one meaning for a reversed range (lo > hi, as on maps narrower than the margins
// asked for): the range collapses onto its middle, rounded down.
inline int clamp_range(int v, int lo, int hi) {
    if (lo > hi) {
        const long long s = static_cast<long long>(lo) + hi;
        return static_cast<int>(s >= 0 ? s / 2 : -((-s + 1) / 2));
    }
    return v < lo ? lo : (v > hi ? hi : v);
}
inline double clamp_range(double v, double lo, double hi) {
    if (lo > hi) return (lo + hi) * 0.5;
    if (!(v == v)) return lo;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace zorps::terrain_px
