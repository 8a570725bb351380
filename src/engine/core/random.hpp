#pragma once

#include <cstdint>
#include <memory>

namespace zorps {

// A source of 32-bit draws with the game's fixed mappings on top. The mappings are ours,
// never std::uniform_*_distribution, so every build and standard library draws the same
// numbers from the same state. Each mapping takes exactly one 32-bit draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // The raw 32-bit draw.
    virtual std::uint32_t randi() = 0;

    // randi() / 2^32: uniform in [0, 1).
    double randf();
    // Uniform over [a, b], both ends included; a > b is taken as [b, a]. Always one draw,
    // even for equal bounds, so sequences stay aligned whatever the bounds.
    int randi_range(int a, int b);
    // a + (b - a) * randf(), within [a, b]; a > b is swapped, equal bounds give a.
    double randf_range(double a, double b);
};

// The seeded generator: pcg32 with its default stream. Setting the seed resets the state,
// so equal seeds give equal sequences on every peer. Seeds are 64-bit; a negative whole
// number from a file or message is taken by its two's-complement bits.
class RandomNumberGenerator final : public RandomSource {
public:
    RandomNumberGenerator();  // seed 0
    explicit RandomNumberGenerator(std::uint64_t seed);
    ~RandomNumberGenerator() override;
    RandomNumberGenerator(const RandomNumberGenerator& other);
    RandomNumberGenerator& operator=(const RandomNumberGenerator& other);

    std::uint32_t randi() override;

    std::uint64_t seed() const { return _seed; }
    void set_seed(std::uint64_t seed);
    // A fresh seed from the system's entropy (falls back to the clock).
    void randomize();

    // The position in the sequence; set_state(state()) later resumes exactly there.
    // The seed is left as it was.
    std::uint64_t state() const;
    void set_state(std::uint64_t state);

private:
    struct Engine;
    std::unique_ptr<Engine> _engine;
    std::uint64_t _seed = 0;
};

// 64 bits from the system's entropy, mixed with the clock when no entropy device exists.
std::uint64_t entropy_seed();

// The process's unseeded source, for what lies outside any match and need not be reproducible
// (log ids, menu flourishes). Randomised on first use. Main thread only. A match never draws
// from it: its rules draw from the match's own seeded stream, its looks from cosmetic_random().
RandomSource& default_random();

// The unseeded source of looks and sounds: particles, water, weather, camera shakes, pitches,
// speech. What it draws decides nothing, so any number of draws leaves a match as it was.
// Randomised on first use. Main thread only.
RandomSource& cosmetic_random();

// Replaces the default source and returns the previous one; null installs a fresh
// randomised generator.
std::unique_ptr<RandomSource> set_default_random(std::unique_ptr<RandomSource> source);

// Replaces the cosmetic source and returns the previous one; null installs a fresh randomised
// generator.
std::unique_ptr<RandomSource> set_cosmetic_random(std::unique_ptr<RandomSource> source);

// For tests: a seeded default (or cosmetic) source for the life of the object, then the old one
// back.
class ScopedDefaultRandom {
public:
    explicit ScopedDefaultRandom(std::uint64_t seed);
    ~ScopedDefaultRandom();
    ScopedDefaultRandom(const ScopedDefaultRandom&) = delete;
    ScopedDefaultRandom& operator=(const ScopedDefaultRandom&) = delete;

protected:
    ScopedDefaultRandom(std::uint64_t seed, bool cosmetic);

private:
    std::unique_ptr<RandomSource> _previous;
    bool _cosmetic = false;
};

class ScopedCosmeticRandom : public ScopedDefaultRandom {
public:
    explicit ScopedCosmeticRandom(std::uint64_t seed) : ScopedDefaultRandom(seed, true) {}
};

// For tests and benchmarks that must replay a run whose seeds are otherwise fresh: while one
// lives, entropy_seed() hands out seed, seed + 1, ... in turn. The process-wide default and
// cosmetic streams never take from it.
class ScopedFixedEntropy {
public:
    explicit ScopedFixedEntropy(std::uint64_t seed);
    ~ScopedFixedEntropy();
    ScopedFixedEntropy(const ScopedFixedEntropy&) = delete;
    ScopedFixedEntropy& operator=(const ScopedFixedEntropy&) = delete;
};

}  // namespace zorps
