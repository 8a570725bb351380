#pragma once

#include <cmath>

// Elementary functions for terrain generation, built from + - * / and exact power-of-two
// scaling only, so every build and every standard library gives the same bits. The library's
// own sin/exp/pow may differ in the last place between platforms, and a threshold on the
// result would then turn a cell from land to air on one peer only.
namespace zorps::terrain_math {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double LN2_HI = 6.93147180369123816490e-01;
inline constexpr double LN2_LO = 1.90821492927058770002e-10;
inline constexpr double LN2 = 0.69314718055994530942;

// e^x, good to about one unit in the last place over the range the generator uses.
inline double det_exp(double x) {
    if (x != x) return x;
    if (x > 709.0) return HUGE_VAL;
    if (x < -745.0) return 0.0;
    const double k = std::floor(x / LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    // Taylor series of e^r, |r| <= 0.35: 17 terms are well below double precision.
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 17; ++n) {
        term = term * r / static_cast<double>(n);
        sum = sum + term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// Natural logarithm of x > 0.
inline double det_log(double x) {
    if (!(x > 0.0)) return x == 0.0 ? -HUGE_VAL : NAN;
    int e = 0;
    double m = std::frexp(x, &e);  // exact: m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m = m * 2.0;
        e = e - 1;
    }
    // log(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s;
    double sum = 0.0;
    for (int n = 1; n <= 29; n += 2) {
        sum = sum + power / static_cast<double>(n);
        power = power * s2;
    }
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
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 12; ++n) {
        term = -term * r2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum = sum + term;
    }
    return sum;
}

inline double det_cos(double x) { return det_sin(x + PI / 2.0); }

// Rounded to the nearest integer, halves away from zero.
inline int nearest(double v) {
    return static_cast<int>(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace zorps::terrain_math
