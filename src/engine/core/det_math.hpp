#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Elementary functions built from + - * /, sqrt, floor and exact power-of-two scaling only, so
// every build and every standard library (glibc's, the browser build's) gives the same bits.
// A library's own sin, exp or pow may differ in the last place between platforms, and a rule
// that compares the result would then decide differently on one peer only. The simulation calls
// these, never the standard library's.
namespace zorps::det_math {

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
    if (std::isinf(x)) return x;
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

// x^p as e^(p log x): the error grows with |p log x|, to about 3 |p log x| units in the last place.
// A negative x takes an integer p (its sign by p's parity) and gives NaN for any other;
// 0^p is 0 for p > 0, 1 for p == 0 and infinity for p < 0.
inline double det_pow(double x, double p) {
    if (p == 0.0) return 1.0;
    if (x != x || p != p) return x + p;
    if (x == 1.0) return 1.0;
    if (x == 0.0) return p > 0.0 ? 0.0 : HUGE_VAL;
    if (x < 0.0) {
        if (std::floor(p) != p) return NAN;
        const double magnitude = det_exp(p * det_log(-x));
        return std::fmod(p, 2.0) != 0.0 ? -magnitude : magnitude;
    }
    return det_exp(p * det_log(x));
}

// sin x, reduced to [-pi/2, pi/2] and summed as a Taylor series.
inline double det_sin(double x) {
    if (x != x) return x;
    if (std::isinf(x)) return NAN;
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

// cos x, reduced as det_sin reduces and summed as its own even series (cos x as sin(x + pi/2)
// would round the argument once more, to its own last place, far from zero).
inline double det_cos(double x) {
    if (x != x) return x;
    if (std::isinf(x)) return NAN;
    const double two_pi = 2.0 * PI;
    double r = std::fabs(x - std::floor(x / two_pi + 0.5) * two_pi);  // [0, pi]
    const bool flipped = r > PI / 2.0;
    if (flipped) r = PI - r;  // cos r = -cos(pi - r)
    // Even Taylor terms up to r^24 by Horner in r^2; the next term is below 2^-70.
    const double r2 = r * r;
    double sum = 1.0 / 620448401733239439360000.0;
    sum = sum * r2 - 1.0 / 1124000727777607680000.0;
    sum = sum * r2 + 1.0 / 2432902008176640000.0;
    sum = sum * r2 - 1.0 / 6402373705728000.0;
    sum = sum * r2 + 1.0 / 20922789888000.0;
    sum = sum * r2 - 1.0 / 87178291200.0;
    sum = sum * r2 + 1.0 / 479001600.0;
    sum = sum * r2 - 1.0 / 3628800.0;
    sum = sum * r2 + 1.0 / 40320.0;
    sum = sum * r2 - 1.0 / 720.0;
    sum = sum * r2 + 1.0 / 24.0;
    sum = sum * r2 - 1.0 / 2.0;
    sum = sum * r2 + 1.0;
    return flipped ? -sum : sum;
}

// atan x for |x| <= tan(pi/12), by its odd series up to x^33 (the next term is below 2^-60).
inline double atan_series(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 33.0;
    for (int n = 31; n >= 1; n -= 2) sum = sum * x2 + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
    return sum * x;
}

inline double det_atan(double x) {
    if (x != x) return x;
    const bool negative = x < 0.0;
    double a = negative ? -x : x;
    const bool inverted = a > 1.0;
    if (inverted) a = 1.0 / a;  // atan a = pi/2 - atan(1/a)
    // atan a = pi/6 + atan((a sqrt3 - 1) / (a + sqrt3)) brings a below tan(pi/12).
    constexpr double SQRT3 = 1.73205080756887729353;
    const bool shifted = a > 0.26794919243112270;
    double r = shifted ? PI / 6.0 + atan_series((a * SQRT3 - 1.0) / (a + SQRT3)) : atan_series(a);
    if (inverted) r = PI / 2.0 - r;
    return negative ? -r : r;
}

// The angle of (x, y) in [-pi, pi], with the standard library's answers for zeros and infinities.
inline double det_atan2(double y, double x) {
    if (x != x || y != y) return x + y;
    if (std::isinf(x) || std::isinf(y)) {
        // The exact multiples of pi/4 the standard asks for.
        const double ay = std::isinf(y) ? (std::isinf(x) ? (x > 0.0 ? PI / 4.0 : 3.0 * PI / 4.0) : PI / 2.0)
                                        : (x > 0.0 ? 0.0 : PI);
        return std::signbit(y) ? -ay : ay;
    }
    if (x == 0.0) {
        if (y == 0.0) return std::signbit(x) ? (std::signbit(y) ? -PI : PI) : y;
        return y > 0.0 ? PI / 2.0 : -PI / 2.0;
    }
    const double base = det_atan(y / x);
    if (x > 0.0) return base;
    return std::signbit(y) ? base - PI : base + PI;
}

// acos x for x in [-1, 1] (NaN outside), as the angle of (sqrt(1 - x^2), x).
inline double det_acos(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return NAN;
    return det_atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

}  // namespace zorps::det_math
