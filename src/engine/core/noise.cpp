#include "engine/core/noise.hpp"

#include <cmath>

namespace zorps {
namespace {

// Skew onto the rhombus lattice and back: (sqrt(3) - 1) / 2 and (3 - sqrt(3)) / 6, written out
// so they are fixed at compile time.
constexpr double SKEW = 0.3660254037844386;
constexpr double UNSKEW = 0.21132486540518713;
// Kernel radius squared: one lattice edge, so up to four vertices reach any point.
constexpr double RADIUS_SQ = 2.0 / 3.0;
// 1 / the largest sum the kernel can reach with unit gradients (found by a dense search of
// the cell with every gradient aligned); the clamp below catches what the search missed.
constexpr double NORMALISE = 18.1223749;

// 24 unit directions, 15 degrees apart: cos 15 = (sqrt 6 + sqrt 2) / 4, sin 15 =
// (sqrt 6 - sqrt 2) / 4, and the square roots of 2 and 3 for 30, 45 and 60 degrees.
constexpr double C15 = 0.9659258262890682;
constexpr double S15 = 0.25881904510252068;
constexpr double C30 = 0.8660254037844386;
constexpr double C45 = 0.70710678118654757;
constexpr double GRAD_X[24] = {1.0,  C15,  C30,  C45,  0.5,  S15,  0.0, -S15, -0.5, -C45, -C30, -C15,
                               -1.0, -C15, -C30, -C45, -0.5, -S15, 0.0, S15,  0.5,  C45,  C30,  C15};
constexpr double GRAD_Y[24] = {0.0,  S15,  0.5,  C45,  C30,  C15,  1.0,  C15,  C30,  C45,  0.5,  S15,
                               0.0, -S15, -0.5, -C45, -C30, -C15, -1.0, -C15, -C30, -C45, -0.5, -S15};

// The lattice hash of vertex (i, j) is s ^ (i * KI) ^ (j * KJ) before mixing; the products
// wrap modulo 2^64, so a neighbour's term is the base vertex's plus a constant.
constexpr std::uint64_t KS = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t KI = 0x5205402B9270C86Full;
constexpr std::uint64_t KJ = 0x598CD327003817B5ull;

inline int gradient_index(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<int>(h % 24u);
}

// floor without a libm call (the x86-64 baseline has no rounding instruction); exact for
// any coordinate that fits in 63 bits.
inline std::int64_t fast_floor(double v) {
    const auto i = static_cast<std::int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

// One vertex's kernel, added to `value` where it reaches the point.
template <int A, int B>
inline void add_vertex(double& value, std::uint64_t hs, std::uint64_t hi, std::uint64_t hj, double x0, double y0) {
    constexpr double SHIFT = static_cast<double>(A + B) * UNSKEW;
    const double dx = x0 - static_cast<double>(A) + SHIFT;
    const double dy = y0 - static_cast<double>(B) + SHIFT;
    double attn = RADIUS_SQ - dx * dx - dy * dy;
    if (attn <= 0.0) return;
    const std::uint64_t h = hs ^ (hi + static_cast<std::uint64_t>(static_cast<std::int64_t>(A)) * KI) ^
                            (hj + static_cast<std::uint64_t>(static_cast<std::int64_t>(B)) * KJ);
    const int g = gradient_index(h);
    attn *= attn;
    value += attn * attn * (GRAD_X[g] * dx + GRAD_Y[g] * dy);
}

}  // namespace

double FractalNoise::smooth_simplex_2d(std::uint64_t seed, double x, double y) {
    // NaN and coordinates too large for the lattice's integers give a flat 0.
    if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15)) return 0.0;
    const double s = (x + y) * SKEW;
    const std::int64_t i = fast_floor(x + s);
    const std::int64_t j = fast_floor(y + s);
    const double xi = x + s - static_cast<double>(i);
    const double yi = y + s - static_cast<double>(j);
    const double t = (xi + yi) * UNSKEW;
    const double x0 = xi - t;
    const double y0 = yi - t;

    const std::uint64_t hs = seed * KS;
    const std::uint64_t hi = static_cast<std::uint64_t>(i) * KI;
    const std::uint64_t hj = static_cast<std::uint64_t>(j) * KJ;
    // The vertices that can reach a point, relative to the cell's base vertex: the three of
    // its triangle and the far vertex across each of the triangle's edges, in this order.
    double value = 0.0;
    if (xi > yi) {
        add_vertex<0, 0>(value, hs, hi, hj, x0, y0);
        add_vertex<1, 0>(value, hs, hi, hj, x0, y0);
        add_vertex<1, 1>(value, hs, hi, hj, x0, y0);
        add_vertex<0, -1>(value, hs, hi, hj, x0, y0);
        add_vertex<2, 1>(value, hs, hi, hj, x0, y0);
        add_vertex<0, 1>(value, hs, hi, hj, x0, y0);
    } else {
        add_vertex<0, 0>(value, hs, hi, hj, x0, y0);
        add_vertex<0, 1>(value, hs, hi, hj, x0, y0);
        add_vertex<1, 1>(value, hs, hi, hj, x0, y0);
        add_vertex<-1, 0>(value, hs, hi, hj, x0, y0);
        add_vertex<1, 2>(value, hs, hi, hj, x0, y0);
        add_vertex<1, 0>(value, hs, hi, hj, x0, y0);
    }
    value *= NORMALISE;
    return value > 1.0 ? 1.0 : (value < -1.0 ? -1.0 : value);
}

double FractalNoise::get_noise_2d(double x, double y) const {
    const int count = octaves < 1 ? 1 : (octaves > 16 ? 16 : octaves);
    double freq = frequency;
    double amp = 1.0;
    double total = 0.0;
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        sum += amp * smooth_simplex_2d(seed + static_cast<std::uint64_t>(k), x * freq, y * freq);
        total += std::fabs(amp);
        amp *= gain;
        freq *= lacunarity;
    }
    return total > 0.0 ? sum / total : 0.0;
}

}  // namespace zorps
