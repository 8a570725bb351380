#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/vec2.hpp"

namespace zorps {

class Texture;

// Rasterises text with stb_truetype from the DejaVu fonts (the system's on the desktop, a copy
// bundled at build time in the browser build; never kept in the repository) into white textures
// that the renderer tints, so every build draws the same glyphs. Rendered strings are kept in a
// small LRU cache. Without a font file nothing is drawn and measure() estimates, so headless runs
// never fail.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The process's shared instance.
    static TextRenderer& shared();

    bool available();
    std::shared_ptr<const Texture> render(const std::string& text, int size, bool bold = false);
    Vec2 measure(const std::string& text, int size, bool bold = false);
    int line_height(int size, bool bold = false);

    static constexpr std::size_t CACHE_LIMIT = 768;
    static constexpr std::size_t MEASURE_CACHE_LIMIT = 4096;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace zorps
