/*
 * A colour value type whose arithmetic works on unclamped doubles and returns new colours, leaving
 * the operands as they were. Range is enforced only in to_byte, when a channel is turned into 8
 * bits, so intermediate results may leave 0..1. Everything is constexpr, which lets the named
 * constants be built at compile time.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorps {

// RGBA colour with real channels, nominally 0..1 (values above 1 are allowed for over-bright modulate).
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    constexpr Color() = default;
    constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}

    // Compares the doubles exactly, so colours reached by different arithmetic may differ even
    // when their bytes agree.
    constexpr bool operator==(const Color&) const = default;

    // 8-bit conversion rounds to nearest and clamps.
    static constexpr std::uint8_t to_byte(double v) {
        const double c = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        // Adding 0.5 before the cut rounds to nearest: 0.5 gives 128. A byte passed through
        // from_byte comes back unchanged.
        return static_cast<std::uint8_t>(c * 255.0 + 0.5);
    }
    static constexpr double from_byte(std::uint8_t v) { return static_cast<double>(v) / 255.0; }
    static constexpr Color from_rgba8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                                      std::uint8_t a8 = 255) {
        return {from_byte(r8), from_byte(g8), from_byte(b8), from_byte(a8)};
    }
    // 0xRRGGBBAA.
    static constexpr Color hex(std::uint32_t rgba) {
        // Each cast keeps the low 8 bits of the shifted value: 0xFF8000FF gives red 1, green
        // 128/255, blue 0 and alpha 1.
        return from_rgba8(static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                          static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba));
    }
    constexpr std::uint8_t r8() const { return to_byte(r); }
    constexpr std::uint8_t g8() const { return to_byte(g); }
    constexpr std::uint8_t b8() const { return to_byte(b); }
    constexpr std::uint8_t a8() const { return to_byte(a); }

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour; darkened() leaves alpha alone.
    constexpr Color operator*(double s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // `t` is not clamped: 1.5 between channels 0 and 1 gives 1.5.
    constexpr Color lerp(const Color& to, double t) const {
        return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
    }
    constexpr Color with_alpha(double alpha) const { return {r, g, b, alpha}; }
    constexpr Color darkened(double amount) const {
        return {r * (1.0 - amount), g * (1.0 - amount), b * (1.0 - amount), a};
    }
    constexpr Color lightened(double amount) const {
        // Moves each channel towards 1: 0.2 with amount 0.25 becomes 0.4, while a channel above 1
        // comes down.
        return {r + (1.0 - r) * amount, g + (1.0 - g) * amount, b + (1.0 - b) * amount, a};
    }
    // Perceived brightness, for picking readable text colours.
    constexpr double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

namespace colors {
inline constexpr Color WHITE{1.0, 1.0, 1.0, 1.0};
inline constexpr Color BLACK{0.0, 0.0, 0.0, 1.0};
// Its colour channels are black, so a lerp halfway to WHITE gives half-transparent grey.
inline constexpr Color TRANSPARENT{0.0, 0.0, 0.0, 0.0};
inline constexpr Color RED{1.0, 0.0, 0.0, 1.0};
inline constexpr Color GREEN{0.0, 1.0, 0.0, 1.0};
inline constexpr Color BLUE{0.0, 0.0, 1.0, 1.0};
inline constexpr Color YELLOW{1.0, 1.0, 0.0, 1.0};
}  // namespace colors

}  // namespace zorps
