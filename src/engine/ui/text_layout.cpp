/*
 * Measures UTF-8 text through the shared TextRenderer, breaks it into lines and steps through it
 * by code point. wrap builds on split_lines and measure, so its breaks follow the same widths a
 * caller gets from measure. Positions are byte indexes, and nothing is kept between calls.
 */
#include "engine/ui/text_layout.hpp"

#include <cmath>

#include "engine/render/text_renderer.hpp"

namespace zorps {

Vec2 TextLayout::measure(std::string_view text, int size) {
    if (text.empty()) return {0.0, line_height(size)};
    return TextRenderer::shared().measure(std::string(text), size);
}

double TextLayout::line_height(int size) { return TextRenderer::shared().line_height(size); }

std::vector<std::string> TextLayout::split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        // "a\n" gives "a" and an empty line, and empty text gives one empty line, so the result is
        // never empty.
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> TextLayout::wrap(std::string_view text, int size, double width) {
    std::vector<std::string> out;
    for (const std::string& para : split_lines(text)) {
        // An empty paragraph measures 0 wide and passes here, which keeps blank lines in the
        // output.
        if (width <= 0.0 || measure(para, size).x <= width) {
            out.push_back(para);
            continue;
        }
        std::string line;
        std::size_t i = 0;
        while (i < para.size()) {
            const std::size_t sp = para.find(' ', i);
            const std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            i = sp == std::string::npos ? para.size() : sp + 1;
            const std::string candidate = line.empty() ? word : line + " " + word;
            // An empty line takes the next word whatever its width, so an overlong word is kept
            // whole.
            if (line.empty() || measure(candidate, size).x <= width) {
                line = candidate;
            } else {
                out.push_back(line);
                line = word;
            }
        }
        // The loop pushes a line only when the next word overflows it, so the last one is still
        // pending here.
        out.push_back(line);
    }
    return out;
}

std::size_t TextLayout::prev_char(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    // Bytes of the form 10xxxxxx continue a code point. In "aé" (61 C3 A9), index 3 steps to 2,
    // then back to 1.
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

std::size_t TextLayout::next_char(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

std::size_t TextLayout::char_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The lead byte carries the length and the top bits, and each later byte six more: U+20AC becomes
// E2 82 AC.
std::string TextLayout::encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace zorps
