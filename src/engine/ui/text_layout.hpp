#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.hpp"

namespace zorps {

enum class HAlign : unsigned char { LEFT, CENTER, RIGHT };
enum class VAlign : unsigned char { TOP, CENTER, BOTTOM };

// Measuring, wrapping and walking UTF-8 text for the controls, through the shared text renderer.
class TextLayout {
public:
    static Vec2 measure(std::string_view text, int size);
    static double line_height(int size);
    // Lines of at most `width` units, broken at spaces (a word longer than the width stands on a
    // line of its own); explicit newlines always break. A width of 0 or less only splits lines.
    static std::vector<std::string> wrap(std::string_view text, int size, double width);
    static std::vector<std::string> split_lines(std::string_view text);

    // UTF-8 steps: the byte index of the code point before / after `i`.
    static std::size_t prev_char(std::string_view s, std::size_t i);
    static std::size_t next_char(std::string_view s, std::size_t i);
    static std::size_t char_count(std::string_view s);
    static std::string encode(char32_t cp);
};

}  // namespace zorps
