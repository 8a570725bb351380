/*
 * Gives the terrain tests short helpers that paint, clear and count pixels, and a random source
 * whose answers are scripted so that a test can foresee each draw.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/io/image.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps::terrain_test {

inline constexpr Rgba8 DIRT{120, 80, 50, 255};

inline void fill(Image& img, int x, int y, int w, int h, Rgba8 c = DIRT) { img.fill_rect(Rect2i{x, y, w, h}, c); }
inline void put(Image& img, int x, int y, Rgba8 c = DIRT) { img.set_rgba8(x, y, c); }
inline void clear(Image& img, int x, int y, int w, int h) { img.fill_rect(Rect2i{x, y, w, h}, Rgba8{}); }

// Uses the same limit as the terrain tests' idea of solid, alpha 128 or more. The end columns and
// rows are exclusive.
inline int count_solid(const Image& img, Rect2i r) {
    int n = 0;
    for (int y = r.y; y < r.end_y(); ++y)
        for (int x = r.x; x < r.end_x(); ++x) n += img.alpha_at(x, y) >= 128 ? 1 : 0;
    return n;
}

// A generator that answers a script, then a fixed value, and counts its draws.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> script = {}, std::uint32_t fallback = 1u << 31)
        : _script(std::move(script)), _fallback(fallback) {}
    // The counter goes on past the script: with {5, 7} a third call returns the fallback and
    // leaves draws at 3.
    std::uint32_t randi() override {
        const std::size_t i = static_cast<std::size_t>(draws++);
        return i < _script.size() ? _script[i] : _fallback;
    }
    int draws = 0;

private:
    std::vector<std::uint32_t> _script;
    std::uint32_t _fallback;
};

}  // namespace zorps::terrain_test
