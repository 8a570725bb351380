#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/random.hpp"

namespace zorps::testing {

// For the life of the object every cosmetic draw comes from `draw`, then the old source is back.
class ScopedCosmeticDraws {
public:
    explicit ScopedCosmeticDraws(std::function<std::uint32_t()> draw)
        : _previous(set_cosmetic_random(std::make_unique<Source>(std::move(draw)))) {}
    ~ScopedCosmeticDraws() { set_cosmetic_random(std::move(_previous)); }
    ScopedCosmeticDraws(const ScopedCosmeticDraws&) = delete;
    ScopedCosmeticDraws& operator=(const ScopedCosmeticDraws&) = delete;

    // The raw draws whose randf() lies just under `chance`, and exactly at it (or just above).
    static std::uint32_t just_under(double chance) { return at(chance) - 1; }
    static std::uint32_t at(double chance) { return static_cast<std::uint32_t>(std::ceil(chance * 4294967296.0)); }

private:
    class Source final : public RandomSource {
    public:
        explicit Source(std::function<std::uint32_t()> draw) : _draw(std::move(draw)) {}
        std::uint32_t randi() override { return _draw(); }

    private:
        std::function<std::uint32_t()> _draw;
    };
    std::unique_ptr<RandomSource> _previous;
};

}  // namespace zorps::testing
