#pragma once

#include <cstring>
#include <cmath>
#include <cstdint>

// Elementary functions for terrain generation, built from + - * / and exact power-of-two
// scaling only, so every build and every standard library gives the same bits. The library's
// own sin/exp/pow may differ in the last place between platforms, and a threshold on the
// result would then turn a cell from land to air on one peer only.
namespace zorps::terrain_math {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double LN2_HI = 6.93147180369123816490e-01;
inline constexpr double LN2_LO = 1.90821492927058770002e-10;
inline constexpr double LN2 = 0.69314718055994530942;

// 1/n! for the series below.
inline constexpr double INV_FACT[] = {
    1.0, 1.0, 1.0 / 2.0, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0, 1.0 / 5040.0, 1.0 / 40320.0,
    1.0 / 362880.0, 1.0 / 3628800.0, 1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0,
    1.0 / 87178291200.0};

// e^x, good to about one unit in the last place.
inline double det_exp(double x) {
    if (x != x) return x;
    if (x > 709.0) return HUGE_VAL;
    if (x < -745.0) return 0.0;
    const double k = std::floor(x / LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    // Taylor series of e^r for |r| <= 0.35, by Horner: the 14th term is below 2^-60.
    double sum = INV_FACT[14];
    for (int n = 13; n >= 0; --n) sum = sum * r + INV_FACT[n];
    const int ki = static_cast<int>(k);
    if (ki < -1020 || ki > 1020) return std::ldexp(sum, ki);
    // 2^k built from its bits: an exact scaling, cheaper than ldexp.
    const std::uint64_t bits = static_cast<std::uint64_t>(ki + 1023) << 52;
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);  // std::bit_cast, which not every library has yet
    return sum * scale;
}

inline constexpr double INV_ODD[] = {1.0,        1.0 / 3.0,  1.0 / 5.0,  1.0 / 7.0,  1.0 / 9.0,
                                     1.0 / 11.0, 1.0 / 13.0, 1.0 / 15.0, 1.0 / 17.0, 1.0 / 19.0,
                                     1.0 / 21.0, 1.0 / 23.0, 1.0 / 25.0, 1.0 / 27.0};

// Natural logarithm of x > 0.
inline double det_log(double x) {
    if (!(x > 0.0)) return x == 0.0 ? -HUGE_VAL : NAN;
    int e = 0;
    double m = std::frexp(x, &e);  // exact: m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m = m * 2.0;
        e = e - 1;
    }
    // log(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: odd powers up to s^27.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 1.0 / 27.0;
    for (int n = 25; n >= 1; n -= 2) sum = sum * s2 + INV_ODD[n / 2];
    sum = sum * s;
    const double ed = static_cast<double>(e);
    return 2.0 * sum + ed * LN2_HI + ed * LN2_LO;
}

// x^p for x >= 0 (a negative x is treated as 0); 0^p is 0 for p > 0 and 1 for p == 0.
inline double det_pow(double x, double p) {
    if (p == 0.0) return 1.0;
    if (!(x > 0.0)) return 0.0;
    if (x == 1.0) return 1.0;
    return det_exp(p * det_log(x));
}

// sin x, reduced to [-pi/2, pi/2] and summed as a Taylor series.
inline double det_sin(double x) {
    if (x != x) return x;
    const double two_pi = 2.0 * PI;
    double r = x - std::floor(x / two_pi + 0.5) * two_pi;  // [-pi, pi]
    if (r > PI / 2.0) r = PI - r;
    else if (r < -PI / 2.0) r = -PI - r;
    // Odd Taylor terms up to r^23 by Horner in r^2; the next term is below 2^-60.
    const double r2 = r * r;
    double sum = -1.0 / 25852016738884976640000.0;
    sum = sum * r2 + 1.0 / 51090942171709440000.0;
    sum = sum * r2 - 1.0 / 121645100408832000.0;
    sum = sum * r2 + 1.0 / 355687428096000.0;
    sum = sum * r2 - 1.0 / 1307674368000.0;
    sum = sum * r2 + 1.0 / 6227020800.0;
    sum = sum * r2 - 1.0 / 39916800.0;
    sum = sum * r2 + 1.0 / 362880.0;
    sum = sum * r2 - 1.0 / 5040.0;
    sum = sum * r2 + 1.0 / 120.0;
    sum = sum * r2 - 1.0 / 6.0;
    sum = sum * r2 + 1.0;
    return sum * r;
}

inline double det_cos(double x) { return det_sin(x + PI / 2.0); }

// Rounded to the nearest integer, halves away from zero.
inline int nearest(double v) {
    return static_cast<int>(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace zorps::terrain_math
