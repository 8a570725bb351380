#include "engine/core/random.hpp"

#include <pcg_random.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <utility>

namespace zorps {

double RandomSource::randf() {
    return static_cast<double>(randi()) * (1.0 / 4294967296.0);
}

int RandomSource::randi_range(int a, int b) {
    if (a > b) std::swap(a, b);
    // Multiply-shift: span is at most 2^32 and the draw below 2^32, so the product fits.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a)) + 1;
    const std::uint64_t offset = (static_cast<std::uint64_t>(randi()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(offset));
}

double RandomSource::randf_range(double a, double b) {
    if (a > b) std::swap(a, b);
    const double r = randf();
    const double span = b - a;
    // Bounds far apart overflow b - a; the weighted form stays finite.
    const double v = std::isfinite(span) ? a + span * r : a * (1.0 - r) + b * r;
    return std::clamp(v, a, b);
}

// pcg32 keeps its state protected; we need it readable to save and resume a sequence.
struct RandomNumberGenerator::Engine : pcg32 {
    explicit Engine(std::uint64_t seed) : pcg32(seed) {}
    std::uint64_t raw_state() const { return state_; }
    void set_raw_state(std::uint64_t s) { state_ = s; }
};

RandomNumberGenerator::RandomNumberGenerator() : RandomNumberGenerator(0) {}

RandomNumberGenerator::RandomNumberGenerator(std::uint64_t seed)
    : _engine(std::make_unique<Engine>(seed)), _seed(seed) {}

RandomNumberGenerator::~RandomNumberGenerator() = default;

RandomNumberGenerator::RandomNumberGenerator(const RandomNumberGenerator& other)
    : _engine(std::make_unique<Engine>(*other._engine)), _seed(other._seed) {}

RandomNumberGenerator& RandomNumberGenerator::operator=(const RandomNumberGenerator& other) {
    if (this != &other) {
        *_engine = *other._engine;
        _seed = other._seed;
    }
    return *this;
}

std::uint32_t RandomNumberGenerator::randi() {
    return (*_engine)();
}

void RandomNumberGenerator::set_seed(std::uint64_t seed) {
    _seed = seed;
    *_engine = Engine(seed);
}

void RandomNumberGenerator::randomize() {
    set_seed(entropy_seed());
}

std::uint64_t RandomNumberGenerator::state() const {
    return _engine->raw_state();
}

void RandomNumberGenerator::set_state(std::uint64_t state) {
    _engine->set_raw_state(state);
}

namespace {
std::optional<std::uint64_t>& fixed_entropy() {
    static std::optional<std::uint64_t> next;
    return next;
}
}  // namespace

namespace {

std::uint64_t system_entropy() {
    std::uint64_t bits = 0;
    try {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        bits = 0;
    }
    // The clock and a counter keep two quick calls apart even when the device is missing.
    static std::uint64_t counter = 0;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t z = bits ^ now ^ (++counter * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t entropy_seed() {
    if (auto& fixed = fixed_entropy()) return (*fixed)++;
    return system_entropy();
}

namespace {

std::unique_ptr<RandomSource>& slot_of(bool cosmetic) {
    static std::unique_ptr<RandomSource> default_slot;
    static std::unique_ptr<RandomSource> cosmetic_slot;
    return cosmetic ? cosmetic_slot : default_slot;
}

// The process's own streams take the system's entropy even while a fixed sequence lives, so
// whether they were first used before or during a replayed run leaves its seeds as they were.
std::unique_ptr<RandomSource> fresh_default() {
    return std::make_unique<RandomNumberGenerator>(system_entropy());
}

RandomSource& source_of(bool cosmetic) {
    auto& slot = slot_of(cosmetic);
    if (!slot) slot = fresh_default();
    return *slot;
}

std::unique_ptr<RandomSource> replace_source(bool cosmetic, std::unique_ptr<RandomSource> source) {
    if (!source) source = fresh_default();
    return std::exchange(slot_of(cosmetic), std::move(source));
}

}  // namespace

RandomSource& default_random() { return source_of(false); }

RandomSource& cosmetic_random() { return source_of(true); }

std::unique_ptr<RandomSource> set_default_random(std::unique_ptr<RandomSource> source) {
    return replace_source(false, std::move(source));
}

std::unique_ptr<RandomSource> set_cosmetic_random(std::unique_ptr<RandomSource> source) {
    return replace_source(true, std::move(source));
}

ScopedDefaultRandom::ScopedDefaultRandom(std::uint64_t seed) : ScopedDefaultRandom(seed, false) {}

ScopedDefaultRandom::ScopedDefaultRandom(std::uint64_t seed, bool cosmetic)
    : _previous(replace_source(cosmetic, std::make_unique<RandomNumberGenerator>(seed))), _cosmetic(cosmetic) {}

ScopedDefaultRandom::~ScopedDefaultRandom() {
    // The previous slot may have been empty (never used); keep it empty then.
    slot_of(_cosmetic) = std::move(_previous);
}

ScopedFixedEntropy::ScopedFixedEntropy(std::uint64_t seed) { fixed_entropy() = seed; }

ScopedFixedEntropy::~ScopedFixedEntropy() { fixed_entropy().reset(); }

}  // namespace zorps
