#pragma once

#include <cstdint>

namespace zorps {

// Fractal Brownian motion of 2D smooth simplex noise (OpenSimplex2S kind), values in [-1, 1].
// Built from + - * / sqrt and floor only, so every peer of one build computes the same
// values bit for bit. Set the fields, then sample; sampling changes nothing.
class FractalNoise {
public:
    std::uint64_t seed = 0;
    double frequency = 0.01;
    int octaves = 3;  // clamped to 1..16 when sampled
    double gain = 0.5;
    double lacunarity = 2.0;

    FractalNoise() = default;
    FractalNoise(std::uint64_t seed_, double frequency_, int octaves_)
        : seed(seed_), frequency(frequency_), octaves(octaves_) {}

    // Octave k samples at frequency * lacunarity^k with amplitude gain^k and seed + k;
    // the sum is divided by the total amplitude.
    double get_noise_2d(double x, double y) const;

    // One octave at unit frequency, in [-1, 1].
    static double smooth_simplex_2d(std::uint64_t seed, double x, double y);
};

}  // namespace zorps
