#include "engine/platform/sdl/render_backend_sdl.hpp"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstdio>
#include <string>

#include "engine/core/log.hpp"
#include <cstring>
#include <filesystem>

#include "engine/render/texture.hpp"

namespace zorps {

namespace {

// SDL's own init is reference counted; the software renderer needs none, but SDL_Init with no
// subsystems sets up the hint and error machinery without touching a display.
bool ensure_sdl_core() {
    static bool done = SDL_WasInit(0) != 0 || SDL_Init(0) == 0;
    return done;
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create_offscreen(int width, int height) {
    ensure_sdl_core();
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine_log(LogLevel::Error, "render", "offscreen surface failed: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        engine_log(LogLevel::Error, "render", "software renderer failed: " + std::string(SDL_GetError()));
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
    b->_renderer = r;
    b->_surface = surface;
    b->_logical = {static_cast<double>(width), static_cast<double>(height)};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return b;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create_for_window(SDL_Window* window, Vec2 logical_size,
                                                                      bool vsync) {
    if (!window) return nullptr;
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        engine_log(LogLevel::Error, "render", "no renderer for the window: " + std::string(SDL_GetError()));
        return nullptr;
    }
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
    b->_renderer = r;
    b->_window = window;
    b->_logical = logical_size;
    SDL_RenderSetLogicalSize(r, static_cast<int>(logical_size.x), static_cast<int>(logical_size.y));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return b;
}

SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, t] : _textures) SDL_DestroyTexture(t);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

SDL_Texture* SdlRenderBackend::texture_for(const Texture& texture) {
    auto it = _textures.find(texture.id());
    SDL_Texture* t = it == _textures.end() ? nullptr : it->second;
    if (!t) {
        t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, texture.width(),
                              texture.height());
        if (!t) {
            engine_log(LogLevel::Error, "render", "texture " + std::to_string(texture.width()) + "x" + std::to_string(texture.height()) + " failed: " + std::string(SDL_GetError()));
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        _textures[texture.id()] = t;
        texture.take_pending_upload();
        SDL_UpdateTexture(t, nullptr, texture.pixels(), texture.width() * 4);
        _uploaded_pixels += static_cast<std::uint64_t>(texture.width()) * static_cast<std::uint64_t>(texture.height());
        return t;
    }
    const Rect2i dirty = texture.take_pending_upload();
    if (!dirty.empty()) {
        const SDL_Rect r{dirty.x, dirty.y, dirty.w, dirty.h};
        const std::uint8_t* src = texture.pixels() + (static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(texture.width()) +
                                                      static_cast<std::size_t>(dirty.x)) * 4u;
        SDL_UpdateTexture(t, &r, src, texture.width() * 4);
        _uploaded_pixels += static_cast<std::uint64_t>(dirty.w) * static_cast<std::uint64_t>(dirty.h);
    }
    return t;
}

void SdlRenderBackend::begin_frame(Color clear_color) {
    for (std::uint64_t id : Texture::take_released_ids()) {
        auto it = _textures.find(id);
        if (it == _textures.end()) continue;
        SDL_DestroyTexture(it->second);
        _textures.erase(it);
    }
    SDL_SetRenderDrawColor(_renderer, clear_color.r8(), clear_color.g8(), clear_color.b8(), 255);
    SDL_RenderClear(_renderer);
}

void SdlRenderBackend::draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices,
                                     int vertex_count, const int* indices, int index_count) {
    if (vertex_count <= 0 || index_count <= 0) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = texture_for(*texture);
        if (!t) return;
        SDL_SetTextureScaleMode(t, filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    static_assert(sizeof(RenderVertex) == 20);
    const auto* base = reinterpret_cast<const std::uint8_t*>(vertices);
    SDL_RenderGeometryRaw(_renderer, t, reinterpret_cast<const float*>(base + offsetof(RenderVertex, x)),
                          sizeof(RenderVertex), reinterpret_cast<const SDL_Color*>(base + offsetof(RenderVertex, r)),
                          sizeof(RenderVertex), t ? reinterpret_cast<const float*>(base + offsetof(RenderVertex, u)) : nullptr,
                          t ? static_cast<int>(sizeof(RenderVertex)) : 0, vertex_count, indices, index_count,
                          sizeof(int));
}

void SdlRenderBackend::end_frame() {
    if (_window) SDL_RenderPresent(_renderer);
    else SDL_RenderFlush(_renderer);
}

bool SdlRenderBackend::read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (_surface) {
        width = _surface->w;
        height = _surface->h;
        rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
        SDL_LockSurface(_surface);
        for (int y = 0; y < height; ++y)
            std::memcpy(rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4u,
                        static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::ptrdiff_t>(y) * _surface->pitch,
                        static_cast<std::size_t>(width) * 4u);
        SDL_UnlockSurface(_surface);
        return true;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) return false;
    width = w;
    height = h;
    return true;
}

bool SdlRenderBackend::save_png(const std::string& path) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!read_pixels(px, w, h)) {
        engine_log(LogLevel::Error, "render", "no frame to save");
        return false;
    }
    // The back end keeps no alpha worth saving: a frame is opaque.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    const std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), w, h, 4, px.data(), w * 4)) {
        engine_log(LogLevel::Error, "render", "cannot write " + std::string(path.c_str()));
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        engine_log(LogLevel::Error, "render", "cannot move the frame to " + std::string(path.c_str()) + ": " + std::string(ec.message().c_str()));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace zorps
