#pragma once

// Mono sample buffers, 16-bit PCM WAV files and the few signal blocks the sounds are made of.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/assetgen/common.hpp"

namespace zorps::assetgen {

inline constexpr int RATE = 44100;

struct Wave {
    int rate = RATE;
    std::vector<float> samples;  // mono, nominally in [-1, 1]

    double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

std::vector<std::uint8_t> encode_wav(const Wave& w);
// Mono or the first channel of 16-bit PCM; nothing when the bytes are not such a file.
std::optional<Wave> decode_wav(const std::vector<std::uint8_t>& bytes);
bool save_wav(const std::filesystem::path& path, const Wave& w);
// MP3 through LAME at a constant `kbps`, mono; empty when the encoder refuses.
std::vector<std::uint8_t> encode_mp3(const Wave& w, int kbps = 128);
bool save_mp3(const std::filesystem::path& path, const Wave& w);

// Scales so that the loudest sample is `peak`.
void normalise(Wave& w, double peak);
// Short linear ramps at both ends so a one-shot starts and stops at silence.
void fade_ends(Wave& w, double in_seconds, double out_seconds);

// Oscillators keep their own phase so a pitch sweep stays continuous.
class Osc {
public:
    double sine(double freq, int rate) { return std::sin(TAU * advance(freq, rate)); }
    double tri(double freq, int rate) {
        const double p = advance(freq, rate);
        return 4.0 * std::fabs(p - 0.5) - 1.0;
    }
    // Band-limited with a polynomial step correction.
    double saw(double freq, int rate) {
        const double dt = freq / rate;
        const double p = advance(freq, rate);
        return 2.0 * p - 1.0 - blep(p, dt);
    }
    double square(double freq, int rate, double width = 0.5) {
        const double dt = freq / rate;
        const double p = advance(freq, rate);
        double v = p < width ? 1.0 : -1.0;
        v += blep(p, dt);
        double q = p - width;
        if (q < 0.0) q += 1.0;
        v -= blep(q, dt);
        return v;
    }

private:
    double advance(double freq, int rate) {
        const double p = _phase;
        _phase += freq / rate;
        _phase -= std::floor(_phase);
        return p;
    }
    static double blep(double t, double dt) {
        if (dt <= 0.0) return 0.0;
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double _phase = 0.0;
};

// Two-pole state-variable filter (trapezoidal), stable under fast cutoff sweeps.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out run(double x, double cutoff, double q, int rate) {
        const double g = std::tan(PI * std::min(cutoff, rate * 0.45) / rate);
        const double k = 1.0 / std::max(0.05, q);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - _ic2;
        const double v1 = a1 * _ic1 + a2 * v3;
        const double v2 = _ic2 + a2 * _ic1 + a3 * v3;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    double _ic1 = 0.0, _ic2 = 0.0;
};

// White noise from a seeded stream.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : _rng(seed) {}
    double next() { return _rng.uniform() * 2.0 - 1.0; }
    Rng& rng() { return _rng; }

private:
    Rng _rng;
};

// Exponential decay with a short linear attack, 0 before t = 0.
inline double env_ad(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace zorps::assetgen
