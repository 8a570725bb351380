#pragma once

// Small helpers shared by every resource maker: a seeded random source whose draws are the same
// on every platform (no <random> distributions, whose results vary between standard libraries),
// value noise, and the file writer.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pcg_random.hpp>

namespace zorps::assetgen {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2.0 * PI;

inline double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double lerpd(double a, double b, double t) { return a + (b - a) * t; }
inline double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// Seeded draws. The name keys the stream, so adding a resource never changes another one.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _gen(seed, 0x5a0f9e3bULL) {}
    explicit Rng(std::string_view key) : Rng(hash(key)) {}

    std::uint32_t next_u32() { return _gen(); }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(_gen()) / 4294967296.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform whole number in [lo, hi].
    int range_int(int lo, int hi) {
        if (hi <= lo) return lo;
        const auto span = static_cast<std::uint32_t>(hi - lo + 1);
        return lo + static_cast<int>(_gen(span));
    }
    bool chance(double p) { return uniform() < p; }

    static std::uint64_t hash(std::string_view s) {
        std::uint64_t h = 1469598103934665603ULL;
        for (char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return h;
    }

private:
    pcg32 _gen;
};

// Lattice hash in [0, 1).
inline double hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967296.0;
}

// Smooth value noise in [0, 1].
inline double value_noise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    double tx = x - fx;
    double ty = y - fy;
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    const double a = hash2(ix, iy, seed);
    const double b = hash2(ix + 1, iy, seed);
    const double c = hash2(ix, iy + 1, seed);
    const double d = hash2(ix + 1, iy + 1, seed);
    return lerpd(lerpd(a, b, tx), lerpd(c, d, tx), ty);
}

// Fractal sum of value noise, roughly in [-1, 1].
inline double fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0.0;
    double amp = 1.0;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * (value_noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u) * 2.0 - 1.0);
        norm += amp;
        amp *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / norm;
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
bool write_file_atomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zorps::assetgen
