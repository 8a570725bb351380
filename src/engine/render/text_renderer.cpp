/*
 * Turns UTF-8 strings into one-line textures with stb_truetype, and measures them. Requests go
 * through Impl::sized, which loads the fonts on first use and scales the face's metrics to pixels.
 * Impl::lay_out then places the glyphs for both drawing and measuring, so the two agree on the
 * width. Textures live in an LRU cache and measured sizes in a separate map, under the same kind
 * of key.
 */
#include "engine/render/text_renderer.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

namespace {

// The desktop finds the system's DejaVu fonts; the browser build carries the same files under
// /fonts/, so both draw the same glyphs.
const char* const FONT_DIRS[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/dejavu/",
    "/usr/local/share/fonts/",
    "/fonts/",
};

// The first directory holding the file wins, and an empty string means none does. The error_code
// overload makes an unreadable path count as missing instead of throwing.
std::string find_font(const char* file) {
    for (const char* dir : FONT_DIRS) {
        std::error_code ec;
        const std::string p = std::string(dir) + file;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

// Decodes one UTF-8 sequence at s[i], moving i past it; U+FFFD for a broken one.
char32_t next_code_point(const std::string& s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many continuation bytes follow; a stray continuation byte (0x80 to
    // 0xBF) gives -1 and is replaced on its own.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits, to which each continuation byte adds six. C3 A9 gives 3,
    // then 3 * 64 + 41 = 233, which is U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it as the start of a new
        // character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// One font file, parsed once.
struct Face {
    // info keeps pointing into this buffer after stbtt_InitFont, so the bytes must stay in place
    // and unchanged for as long as the face is used.
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0;  // font units, descent negative

    bool load(const std::string& path) {
        auto data = read_file_bytes(path);
        if (!data || data->empty()) return false;
        bytes = std::move(*data);
        const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, bytes.data(), offset)) return false;
        int gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        // Guarantees a positive line height for a face that loaded.
        return ascent > descent;
    }
};

// Pixel metrics of a face at one size: the em square is `size` pixels, as a point size at 72 dpi.
struct Sized {
    const Face* face = nullptr;
    float scale = 0.0f;
    int ascent_px = 0;
    int height_px = 0;
};

struct Laid {
    int glyph = 0;
    float x = 0.0f;  // pen position of the glyph's origin
};

}  // namespace

struct TextRenderer::Impl {
    // Remembers that loading was attempted, so a failure is logged once and the directories are
    // not searched again for each string.
    bool tried = false;
    bool ok = false;
    Face regular;
    Face bold;
    bool has_bold = false;

    // The iterator marks this entry's key in the lru list, so a hit can move it without a search.
    // The list and the map hold the same keys.
    struct Entry {
        std::shared_ptr<const Texture> texture;
        std::list<std::string>::iterator lru;
    };
    std::unordered_map<std::string, Entry> cache;
    std::list<std::string> lru;
    // Measured sizes: a layout pass measures every label again, mostly the same strings.
    std::unordered_map<std::string, Vec2> sizes;

    bool init() {
        if (tried) return ok;
        tried = true;
        const std::string regular_path = find_font("DejaVuSans.ttf");
        if (regular_path.empty() || !regular.load(regular_path)) {
            engine_log(LogLevel::Error, "text", "DejaVu fonts not found; text will not be drawn");
            return false;
        }
        // Bold is optional: without it, bold requests use the regular face.
        const std::string bold_path = find_font("DejaVuSans-Bold.ttf");
        has_bold = !bold_path.empty() && bold.load(bold_path);
        ok = true;
        return true;
    }

    bool sized(int size, bool want_bold, Sized& out) {
        if (!init()) return false;
        // Sizes outside 4 to 256 are drawn at the nearest limit, though the cache keys keep the
        // size that was asked for.
        size = std::clamp(size, 4, 256);
        out.face = want_bold && has_bold ? &bold : &regular;
        out.scale = stbtt_ScaleForMappingEmToPixels(&out.face->info, static_cast<float>(size));
        // Both values round up so that no partial row is lost. With ascent 1900, descent -500 and
        // scale 1/128, the baseline is at 15 (14.84) and the height is 19 (18.75).
        out.ascent_px = static_cast<int>(std::ceil(static_cast<float>(out.face->ascent) * out.scale));
        out.height_px = static_cast<int>(
            std::ceil(static_cast<float>(out.face->ascent - out.face->descent) * out.scale));
        return true;
    }

    // Glyph origins along one line, kerned; returns the line's width in pixels.
    static int lay_out(const Sized& s, const std::string& text, std::vector<Laid>* out) {
        float x = 0.0f;
        int prev = 0;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t cp = next_code_point(text, i);
            // Line breaks take no space, so text on both sides of one joins into a single line.
            if (cp == '\n' || cp == '\r') continue;
            int g = stbtt_FindGlyphIndex(&s.face->info, static_cast<int>(cp));
            // Glyph 0 means the font lacks the character. The replacement character is tried next,
            // and if that is missing too, glyph 0 itself is used.
            if (g == 0) g = stbtt_FindGlyphIndex(&s.face->info, 0xFFFD);
            if (prev != 0) x += static_cast<float>(stbtt_GetGlyphKernAdvance(&s.face->info, prev, g)) * s.scale;
            if (out) out->push_back(Laid{g, x});
            int advance = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&s.face->info, g, &advance, &lsb);
            x += static_cast<float>(advance) * s.scale;
            prev = g;
        }
        // The small subtraction stops float error from adding a pixel column: 24.0004 gives 24,
        // while 24.3 still gives 25.
        return static_cast<int>(std::ceil(x - 1e-3f));
    }
};

TextRenderer::TextRenderer() : _impl(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

namespace {
// Bold "Hi" at size 16 becomes "16b:Hi". The text comes last, so nothing in it can be mistaken for
// the size or weight.
std::string text_key(const std::string& text, int size, bool bold) {
    return std::to_string(size) + (bold ? "b:" : "r:") + text;
}
}  // namespace

TextRenderer& TextRenderer::shared() {
    static TextRenderer instance;
    return instance;
}

bool TextRenderer::available() { return _impl->init(); }

std::shared_ptr<const Texture> TextRenderer::render(const std::string& text, int size, bool bold) {
    if (text.empty()) return nullptr;
    std::string key = text_key(text, size, bold);
    auto it = _impl->cache.find(key);
    if (it != _impl->cache.end()) {
        // splice moves the node to the front, the most recently used end, and leaves the stored
        // iterator valid.
        _impl->lru.splice(_impl->lru.begin(), _impl->lru, it->second.lru);
        return it->second.texture;
    }
    Sized s;
    if (!_impl->sized(size, bold, s)) return nullptr;
    std::vector<Laid> glyphs;
    const int width = Impl::lay_out(s, text, &glyphs);
    const int height = s.height_px;
    // Text made only of line breaks has no width and gives null, as empty text does.
    if (width <= 0 || height <= 0) return nullptr;

    // White texels whose alpha is the glyphs' coverage; the renderer tints them.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::uint8_t> glyph_px;
    for (const Laid& l : glyphs) {
        // Splits the pen into a whole pixel and a fraction, so 10.75 becomes pixel 10 with a shift
        // of 0.75. Rasterising with the shift keeps the spacing from being rounded glyph by glyph.
        const float pen = std::floor(l.x);
        const float shift = l.x - pen;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&s.face->info, l.glyph, s.scale, s.scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // Blank glyphs such as the space have an empty box; their advance is already part of the
        // layout.
        if (gw <= 0 || gh <= 0) continue;
        glyph_px.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
        stbtt_MakeGlyphBitmapSubpixel(&s.face->info, glyph_px.data(), gw, gh, gw, s.scale, s.scale, shift, 0.0f,
                                      l.glyph);
        // The box is relative to the origin on the baseline, with y pointing down. A baseline at
        // row 15 and y0 of -11 put the glyph's top at row 4.
        const int ox = static_cast<int>(pen) + x0, oy = s.ascent_px + y0;
        for (int y = 0; y < gh; ++y) {
            const int ty = oy + y;
            if (ty < 0 || ty >= height) continue;
            for (int x = 0; x < gw; ++x) {
                const int tx = ox + x;
                // Ink can reach beyond the advance widths, so whatever falls outside the texture
                // is cut off.
                if (tx < 0 || tx >= width) continue;
                std::uint8_t& c = coverage[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(tx)];
                // Neighbouring glyphs that touch add up, as two layers of ink would.
                c = static_cast<std::uint8_t>(std::min(255, c + glyph_px[static_cast<std::size_t>(y) * gw + x]));
            }
        }
    }
    std::vector<std::uint8_t> px(coverage.size() * 4u, 255);
    for (std::size_t i = 0; i < coverage.size(); ++i) px[i * 4 + 3] = coverage[i];
    auto tex = std::make_shared<Texture>(width, height, px.data());

    // The key goes into the list first because the map entry stores an iterator to it; only then
    // may the key be moved.
    _impl->lru.push_front(key);
    _impl->cache.emplace(std::move(key), Impl::Entry{tex, _impl->lru.begin()});
    while (_impl->cache.size() > CACHE_LIMIT) {
        // The map entry goes first, since its key is read from the list node that pop_back
        // destroys. A caller still holding the texture keeps it alive.
        _impl->cache.erase(_impl->lru.back());
        _impl->lru.pop_back();
    }
    return tex;
}

// Empty text measures zero wide but a full line high. Without a font the width is estimated from
// the byte count: five ASCII characters at size 10 give 29 by 11.7.
Vec2 TextRenderer::measure(const std::string& text, int size, bool bold) {
    Sized s;
    if (_impl->sized(size, bold, s)) {
        if (text.empty()) return {0.0, static_cast<double>(s.height_px)};
        std::string key = text_key(text, size, bold);
        if (const auto it = _impl->sizes.find(key); it != _impl->sizes.end()) return it->second;
        const Vec2 measured{static_cast<double>(Impl::lay_out(s, text, nullptr)), static_cast<double>(s.height_px)};
        // A full map is emptied at once rather than entry by entry; the sizes are simply measured
        // again when needed.
        if (_impl->sizes.size() >= MEASURE_CACHE_LIMIT) _impl->sizes.clear();
        _impl->sizes.emplace(std::move(key), measured);
        return measured;
    }
    // Rough DejaVu Sans proportions.
    return {0.58 * size * static_cast<double>(text.size()), 1.17 * size};
}

int TextRenderer::line_height(int size, bool bold) {
    Sized s;
    if (_impl->sized(size, bold, s)) return s.height_px;
    // Adding 0.5 rounds to the nearest pixel: size 16 gives 18.72, hence 19.
    return static_cast<int>(1.17 * size + 0.5);
}

}  // namespace zorps
