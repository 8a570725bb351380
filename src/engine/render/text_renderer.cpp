#include "engine/render/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/log.hpp"
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/render/texture.hpp"

namespace zorps {

namespace {

const char* const FONT_DIRS[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/dejavu/",
    "/usr/local/share/fonts/",
};

std::string find_font(const char* file) {
    for (const char* dir : FONT_DIRS) {
        std::error_code ec;
        const std::string p = std::string(dir) + file;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

}  // namespace

struct TextRenderer::Impl {
    bool tried = false;
    bool ok = false;
    std::string regular_path;
    std::string bold_path;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;

    struct Entry {
        std::shared_ptr<const Texture> texture;
        std::list<std::string>::iterator lru;
    };
    std::unordered_map<std::string, Entry> cache;
    std::list<std::string> lru;
    // Measured sizes: a layout pass measures every label again, mostly the same strings.
    std::unordered_map<std::string, Vec2> sizes;

    ~Impl() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ok) TTF_Quit();
    }

    bool init() {
        if (tried) return ok;
        tried = true;
        regular_path = find_font("DejaVuSans.ttf");
        bold_path = find_font("DejaVuSans-Bold.ttf");
        if (bold_path.empty()) bold_path = regular_path;
        if (regular_path.empty()) {
            engine_log(LogLevel::Error, "text", "DejaVu fonts not found; text will not be drawn");
            return false;
        }
        if (TTF_Init() != 0) {
            engine_log(LogLevel::Error, "text", "font engine failed: " + std::string(TTF_GetError()));
            return false;
        }
        ok = true;
        return true;
    }

    TTF_Font* font(int size, bool bold) {
        if (!init()) return nullptr;
        size = std::clamp(size, 4, 256);
        const auto key = std::make_pair(size, bold);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont((bold ? bold_path : regular_path).c_str(), size);
        if (!f) engine_log(LogLevel::Error, "text", "cannot open font at size " + std::to_string(size) + ": " + std::string(TTF_GetError()));
        fonts[key] = f;
        return f;
    }
};

TextRenderer::TextRenderer() : _impl(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

namespace {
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
        _impl->lru.splice(_impl->lru.begin(), _impl->lru, it->second.lru);
        return it->second.texture;
    }
    TTF_Font* f = _impl->font(size, bold);
    if (!f) return nullptr;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return nullptr;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4u);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4u,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4u);
    SDL_UnlockSurface(rgba);
    auto tex = std::make_shared<Texture>(rgba->w, rgba->h, px.data());
    SDL_FreeSurface(rgba);

    _impl->lru.push_front(key);
    _impl->cache.emplace(std::move(key), Impl::Entry{tex, _impl->lru.begin()});
    while (_impl->cache.size() > CACHE_LIMIT) {
        _impl->cache.erase(_impl->lru.back());
        _impl->lru.pop_back();
    }
    return tex;
}

Vec2 TextRenderer::measure(const std::string& text, int size, bool bold) {
    if (TTF_Font* f = _impl->font(size, bold)) {
        int w = 0, h = 0;
        if (text.empty()) return {0.0, static_cast<double>(TTF_FontHeight(f))};
        std::string key = text_key(text, size, bold);
        if (const auto it = _impl->sizes.find(key); it != _impl->sizes.end()) return it->second;
        if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) {
            if (_impl->sizes.size() >= MEASURE_CACHE_LIMIT) _impl->sizes.clear();
            const Vec2 measured{static_cast<double>(w), static_cast<double>(h)};
            _impl->sizes.emplace(std::move(key), measured);
            return measured;
        }
    }
    // Rough DejaVu Sans proportions.
    return {0.58 * size * static_cast<double>(text.size()), 1.17 * size};
}

int TextRenderer::line_height(int size, bool bold) {
    if (TTF_Font* f = _impl->font(size, bold)) return TTF_FontHeight(f);
    return static_cast<int>(1.17 * size + 0.5);
}

}  // namespace zorps
