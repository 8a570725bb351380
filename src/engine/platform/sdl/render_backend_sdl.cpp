/*
 * Draws batches of triangles with SDL, either through an accelerated renderer or into a memory
 * surface that this code partly fills itself. Without a usable GPU, the window's backend owns a
 * second, offscreen backend in `_frame`, forwards the drawing calls to it, and copies the finished
 * pixels to the window in `end_frame`. A frame runs from `begin_frame` or `begin_frame_regions`
 * through clips and geometry to `end_frame`; the regions given at the start also decide which
 * parts of the window are refreshed. SDL textures are cached by texture id, created on first use
 * and dropped when a frame begins after their release.
 */
#include "engine/platform/sdl/render_backend_sdl.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/platform/sdl/letterbox.hpp"
#include <cstring>
#include <filesystem>

#include "engine/render/pixel_blit.hpp"
#include "engine/render/texture.hpp"

namespace zorps {

namespace {

// SDL's own init is reference counted; the software renderer needs none, but SDL_Init with no
// subsystems sets up the hint and error machinery without touching a display.
bool ensure_sdl_core() {
    // A function-local static runs this once; if another part of the program has already started a
    // subsystem, SDL_Init is not called.
    static bool done = SDL_WasInit(0) != 0 || SDL_Init(0) == 0;
    return done;
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create_offscreen(int width, int height) {
    ensure_sdl_core();
    if (width <= 0 || height <= 0) return nullptr;
    // RGBA32 means bytes in the order R, G, B, A on any machine, which lets `read_pixels` copy
    // rows without converting them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine_log(LogLevel::Error, "render", "offscreen surface failed: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        engine_log(LogLevel::Error, "render", "software renderer failed: " + std::string(SDL_GetError()));
        // Until the backend object takes over both handles, this function must free the surface
        // itself.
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

namespace {

// The OpenGL driver's own name for itself (GL_RENDERER) while the renderer's context is current;
// empty when the renderer is not OpenGL or the name cannot be had.
std::string gl_renderer_name(const SDL_RendererInfo& info) {
    const std::string name = info.name ? info.name : "";
    // `rfind` with position 0 tests only the start of the name, so "opengles2" matches as well as
    // "opengl".
    if (name.rfind("opengl", 0) != 0 || SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so the engine need not link against an OpenGL library for this one
    // call.
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER = 0x1F01;
    const unsigned char* text = get_string ? get_string(GL_RENDERER) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// No graphics device the system could drive: OpenGL, if it starts at all, runs on the processor.
// Asking is free, whereas starting the driver to ask its name costs its memory and threads.
bool no_gpu_device() {
#ifdef __linux__
    // With an error code `exists` does not throw; a path that cannot be checked counts as absent.
    std::error_code ec;
    for (const char* dev : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(dev, ec)) return false;
    return true;
#else
    // On other systems there is no such cheap test, so the caller goes on to try an accelerated
    // renderer.
    return false;
#endif
}

// Mesa's and others' rasterisers that run on the processor: drawing through them costs more
// than our own software path, and they keep threads of their own.
bool is_software_gl(const std::string& gl_renderer) {
    // The words are looked for anywhere in the name, because drivers add details around them. An
    // empty name matches none, so an unknown driver is kept.
    for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "lavapipe"})
        if (gl_renderer.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create_for_window(SDL_Window* window, Vec2 logical_size,
                                                                      bool vsync) {
    // Tries three ways in turn: an accelerated renderer, our own offscreen frame copied to the
    // window surface, and SDL's software renderer. `r` being null is what passes control from one
    // to the next. The window stays the caller's; it must outlive the backend, which keeps the
    // pointer.
    if (!window) return nullptr;
    // SDL's software renderer shows its frames through the window surface, which by default is
    // itself an OpenGL texture: without a GPU that would start a software GL driver after all.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = nullptr;
    // A user or program that set SDL's driver hint to "software" skips the accelerated attempt.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (no_gpu_device()) {
        engine_log(LogLevel::Info, "render", "no graphics device: drawing frames ourselves");
    } else if (driver == nullptr || std::string(driver) != "software") {
        r = SDL_CreateRenderer(window, -1, flags);
        SDL_RendererInfo info{};
        // When creation failed the name is empty, so the test below leaves `r` null and the later
        // fallbacks take over.
        const std::string gl = r && SDL_GetRendererInfo(r, &info) == 0 ? gl_renderer_name(info) : "";
        if (is_software_gl(gl)) {
            engine_log(LogLevel::Info, "render", "OpenGL draws in software (" + gl + "): drawing frames ourselves");
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    }
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
    b->_window = window;
    b->_logical = logical_size;
    SDL_RendererInfo info{};
    // A renderer that reports itself as software is given up too, since our own path replaces it.
    if (r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        SDL_DestroyRenderer(r);
        r = nullptr;
    }
    if (!r) {
        // Without a GPU the frame is drawn offscreen, where pictures go straight into the pixels,
        // and shown through the window's own pixels, only the parts that changed.
        const int w = static_cast<int>(logical_size.x), h = static_cast<int>(logical_size.y);
        b->_frame = create_offscreen(w, h);
        if (b->_frame) {
            // Starts on one thread; `end_frame` raises the count when frames turn out slow.
            b->_frame->_workers = 1;
            // The finished frame replaces the window's pixels. With blending on, any pixel that is
            // not fully opaque would mix with the previous picture.
            SDL_SetSurfaceBlendMode(b->_frame->_surface, SDL_BLENDMODE_NONE);
            // The window surface is fetched now so that a failure can still fall back to SDL's
            // renderer. On success `_renderer` of the outer object stays null and the drawing
            // calls go to `_frame`.
            if (SDL_GetWindowSurface(window)) return b;
        }
        engine_log(LogLevel::Warning, "render", "drawing through SDL alone: " + std::string(SDL_GetError()));
        b->_frame.reset();
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        engine_log(LogLevel::Error, "render", "no renderer for the window: " + std::string(SDL_GetError()));
        return nullptr;
    }
    b->_renderer = r;
    // SDL scales and centres this logical size within the window, so callers keep drawing in
    // canvas coordinates.
    SDL_RenderSetLogicalSize(r, static_cast<int>(logical_size.x), static_cast<int>(logical_size.y));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return b;
}

// Returns false with the old canvas untouched when there is no window, the size is below one pixel
// or the new frame cannot be made. An unchanged size is a success without work.
bool SdlRenderBackend::resize_canvas(Vec2 size) {
    if (_window == nullptr || size.x < 1.0 || size.y < 1.0) return false;
    if (size == _logical) return true;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (_frame) {
        // The new frame is complete before the old one is let go. It starts with no picture and no
        // cached textures, so the next frame has to be drawn whole.
        std::unique_ptr<SdlRenderBackend> frame = create_offscreen(w, h);
        if (!frame) return false;
        frame->_workers = 1;
        SDL_SetSurfaceBlendMode(frame->_surface, SDL_BLENDMODE_NONE);
        _frame = std::move(frame);
    } else if (_renderer != nullptr) {
        SDL_RenderSetLogicalSize(_renderer, w, h);
    }
    _logical = size;
    return true;
}

// Textures belong to the renderer and the software renderer draws into the surface, so they go in
// that order: textures, renderer, surface. The window is not destroyed here.
SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, t] : _textures) SDL_DestroyTexture(t);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

// Returns the cached SDL copy of a texture, first bringing it up to date: a new copy gets the full
// picture, an existing one only its changed rectangles. On failure it returns null and caches
// nothing, so the next use tries again.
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
        const std::uint8_t* all = texture.pixels();
        // The list is taken only to empty it: the full upload that follows already contains those
        // changes.
        texture.take_pending_uploads();
        SDL_UpdateTexture(t, nullptr, all, texture.width() * 4);
        _uploaded_pixels += static_cast<std::uint64_t>(texture.width()) * static_cast<std::uint64_t>(texture.height());
        return t;
    }
    if (!texture.has_pending_upload()) return t;
    const std::uint8_t* all = texture.pixels();
    for (const Rect2i& dirty : texture.take_pending_uploads()) {
        const SDL_Rect r{dirty.x, dirty.y, dirty.w, dirty.h};
        // Points at the rectangle's first pixel, four bytes each: for x 2, y 3 in a texture 10
        // wide that is (3 * 10 + 2) * 4 = 128 bytes in. The pitch stays that of the full texture,
        // because the rows are read out of the whole picture.
        const std::uint8_t* src = all + (static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(texture.width()) +
                                         static_cast<std::size_t>(dirty.x)) * 4u;
        SDL_UpdateTexture(t, &r, src, texture.width() * 4);
        _uploaded_pixels += static_cast<std::uint64_t>(dirty.w) * static_cast<std::uint64_t>(dirty.h);
    }
    return t;
}

void SdlRenderBackend::drop_released_textures() {
    for (std::uint64_t id : Texture::take_released_ids()) {
        auto it = _textures.find(id);
        // A texture that was never drawn by this backend has no copy here.
        if (it == _textures.end()) continue;
        SDL_DestroyTexture(it->second);
        _textures.erase(it);
    }
}

void SdlRenderBackend::begin_frame(Color clear_color) {
    // An empty list tells `show_on_window` to refresh the whole window.
    _regions.clear();
    // The outer object takes the time even when `_frame` does the drawing, since its `end_frame`
    // judges the duration.
    _frame_started = SDL_GetPerformanceCounter();
    if (_frame) return _frame->begin_frame(clear_color);
    drop_released_textures();
    SDL_SetRenderDrawColor(_renderer, clear_color.r8(), clear_color.g8(), clear_color.b8(), 255);
    SDL_RenderClear(_renderer);
}

void SdlRenderBackend::begin_frame_regions(Color clear_color, const std::vector<Rect2i>& regions) {
    // Redrawing in parts works only if the last picture is still there; otherwise, or with no
    // regions, the whole frame is cleared.
    if (!keeps_frame() || regions.empty()) return begin_frame(clear_color);
    _regions = regions;
    _frame_started = SDL_GetPerformanceCounter();
    if (_frame) return _frame->begin_frame_regions(clear_color, regions);
    drop_released_textures();
    // SDL_RenderClear would ignore the clip and wipe the whole surface.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clear_color.r8(), clear_color.g8(), clear_color.b8(), 255);
    for (const Rect2i& region : regions) {
        const SDL_Rect r{region.x, region.y, region.w, region.h};
        SDL_RenderFillRect(_renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

namespace {

// Copies the part of a texture quad that can be seen. The source is cut to whole texels that
// cover the visible part and the destination follows that cut exactly, so the picture does not
// shift by a fraction of a texel as the view scrolls; SDL then never scales pixels off screen.
void blit_quad(SDL_Renderer* r, SDL_Texture* t, double tw, double th, double out_w, double out_h, SDL_FRect dst,
               float u0, float v0, float u1, float v1, const RenderVertex& c) {
    // `cut` handles one axis. Ten texels drawn 100 pixels wide from x = -35 give a scale of 10;
    // 3.5 texels lie off screen, so the source starts at whole texel 3 and the destination at -35
    // + 30 = -5, 70 pixels wide. Mirrored, the same quad uses texels 0 to 7 and lands on the same
    // -5.
    struct Axis {
        double pos, len;  // screen start and signed length
        double a, b;      // texel coordinates at the start and the end
    };
    auto cut = [](Axis ax, double screen_len, double& out_pos, double& out_len, int& src_pos, int& src_len,
                  bool& flipped) {
        // A negative length is turned round: start 100 with length -40 becomes 60 with length 40,
        // and the texel ends are swapped to match. Whatever reversal then remains in the texels is
        // a real mirroring.
        if (ax.len < 0.0) {
            ax.pos += ax.len;
            ax.len = -ax.len;
            std::swap(ax.a, ax.b);
        }
        flipped = ax.b < ax.a;
        const double lo_t = std::min(ax.a, ax.b), hi_t = std::max(ax.a, ax.b);
        const double span_t = hi_t - lo_t;
        if (ax.len <= 0.0 || span_t <= 0.0) return false;
        const double scale = ax.len / span_t;  // screen pixels per texel
        const double vis_lo = std::max(ax.pos, 0.0), vis_hi = std::min(ax.pos + ax.len, screen_len);
        if (vis_hi <= vis_lo) return false;
        // Texel offsets (from the quad's start edge) of the visible span.
        double t0 = (vis_lo - ax.pos) / scale, t1 = (vis_hi - ax.pos) / scale;
        // Texture coordinates come from floats, so an edge meant for texel 3 may arrive as
        // 2.9999999. The small margin still rounds it to 3; plain `floor` would let in a column of
        // the neighbouring picture.
        const double whole_lo = std::floor(lo_t + 1e-6), whole_hi = std::ceil(hi_t - 1e-6);
        double s0, s1;
        if (!flipped) {
            s0 = std::max(whole_lo, std::floor(lo_t + t0));
            s1 = std::min(whole_hi, std::ceil(lo_t + t1));
            out_pos = ax.pos + (s0 - lo_t) * scale;
        } else {
            s0 = std::max(whole_lo, std::floor(hi_t - t1));
            s1 = std::min(whole_hi, std::ceil(hi_t - t0));
            // Mirrored, the highest texel is at the left or top, so the distance is measured from
            // `hi_t`.
            out_pos = ax.pos + (hi_t - s1) * scale;
        }
        out_len = (s1 - s0) * scale;
        src_pos = static_cast<int>(s0);
        src_len = static_cast<int>(s1 - s0);
        return src_len > 0;
    };
    double x, w, y, h;
    int sx, sw, sy, sh;
    bool fx, fy;
    if (!cut({dst.x, dst.w, u0 * tw, u1 * tw}, out_w, x, w, sx, sw, fx)) return;
    if (!cut({dst.y, dst.h, v0 * th, v1 * th}, out_h, y, h, sy, sh, fy)) return;
    const SDL_Rect src{sx, sy, sw, sh};
    const SDL_FRect d{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    int flip = SDL_FLIP_NONE;
    if (fx) flip |= SDL_FLIP_HORIZONTAL;
    if (fy) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_RenderCopyExF(r, t, &src, &d, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // The tint is stored in the cached texture, not in the call. Left in place, it would colour
    // later draws that use the same texture.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
}

// The visible part of a textured quad as two triangles with exact texture coordinates: the
// software rasteriser then walks only on-screen pixels.
void clipped_quad(SDL_Renderer* r, SDL_Texture* t, double out_w, double out_h, SDL_FRect dst, float u0, float v0,
                  float u1, float v1, const RenderVertex& c) {
    // Coordinates are cut in proportion to the pixels cut away: a quad from x = -50 to 50 with u
    // from 0 to 1 is drawn from 0 to 50 with u from 0.5 to 1. Reversed edges are first put in
    // ascending order along with their texture coordinates, which keeps mirrored quads mirrored.
    double x0 = dst.x, x1 = static_cast<double>(dst.x) + dst.w, y0 = dst.y, y1 = static_cast<double>(dst.y) + dst.h;
    double a0 = u0, a1 = u1, b0 = v0, b1 = v1;
    if (x1 < x0) std::swap(x0, x1), std::swap(a0, a1);
    if (y1 < y0) std::swap(y0, y1), std::swap(b0, b1);
    if (x1 <= x0 || y1 <= y0) return;
    const double cx0 = std::max(x0, 0.0), cx1 = std::min(x1, out_w);
    const double cy0 = std::max(y0, 0.0), cy1 = std::min(y1, out_h);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    auto lerp = [](double a, double b, double f) { return a + (b - a) * f; };
    const double ua = lerp(a0, a1, (cx0 - x0) / (x1 - x0)), ub = lerp(a0, a1, (cx1 - x0) / (x1 - x0));
    const double va = lerp(b0, b1, (cy0 - y0) / (y1 - y0)), vb = lerp(b0, b1, (cy1 - y0) / (y1 - y0));
    const SDL_Color col{c.r, c.g, c.b, c.a};
    auto vx = [&](double x, double y, double u, double v) {
        return SDL_Vertex{SDL_FPoint{static_cast<float>(x), static_cast<float>(y)}, col,
                          SDL_FPoint{static_cast<float>(u), static_cast<float>(v)}};
    };
    // The corners go round from the top left, and the two triangles share the diagonal from corner
    // 0 to corner 2.
    const SDL_Vertex verts[4] = {vx(cx0, cy0, ua, va), vx(cx1, cy0, ub, va), vx(cx1, cy1, ub, vb), vx(cx0, cy1, ua, vb)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, t, verts, 4, idx, 6);
}

}  // namespace

void SdlRenderBackend::draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices,
                                     int vertex_count, const int* indices, int index_count) {
    // Splits the index list into upright rectangles, which have cheaper routes, and runs of other
    // triangles, which go to SDL as they are. Without a texture, a backend with its own surface
    // bypasses this and fills every triangle itself.
    if (_frame) return _frame->draw_geometry(texture, filter, vertices, vertex_count, indices, index_count);
    if (vertex_count <= 0 || index_count <= 0) return;
    if (_surface && !texture) return fill_into_surface(vertices, vertex_count, indices, index_count);
    SDL_Texture* t = nullptr;
    // On a surface of our own, textured rectangles are drawn straight into its pixels; SDL only
    // gets the textured triangles, and a texture none of them uses is never uploaded.
    auto sdl_texture = [&]() -> SDL_Texture* {
        // Runs at most one successful lookup per call: `t` is kept for the following runs.
        if (!t && texture) {
            t = texture_for(*texture);
            if (t) SDL_SetTextureScaleMode(t, filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        return t;
    };
    // With a real renderer everything textured needs the SDL copy, so a failure ends the call. On
    // our own surface the rectangles can still be drawn from the texture's pixels.
    if (texture && !_surface && !sdl_texture()) return;
    // The strides and offsets below hand SDL raw vertex memory; a changed vertex layout should
    // stop the build here and have them looked at.
    static_assert(sizeof(RenderVertex) == 20);
    const auto* base = reinterpret_cast<const std::uint8_t*>(vertices);
    // Draws a run of indices that formed no rectangle. An empty run returns before it could cause
    // a texture upload.
    auto geometry = [&](const int* idx, int count) {
        if (count <= 0) return;
        if (texture && !sdl_texture()) return;
        SDL_RenderGeometryRaw(_renderer, t, reinterpret_cast<const float*>(base + offsetof(RenderVertex, x)),
                              sizeof(RenderVertex), reinterpret_cast<const SDL_Color*>(base + offsetof(RenderVertex, r)),
                              sizeof(RenderVertex),
                              t ? reinterpret_cast<const float*>(base + offsetof(RenderVertex, u)) : nullptr,
                              t ? static_cast<int>(sizeof(RenderVertex)) : 0, vertex_count, idx, count, sizeof(int));
    };
    const double tw = texture ? texture->width() : 1.0, th = texture ? texture->height() : 1.0;
    const double out_w = _logical.x, out_h = _logical.y;
    // Indices from `run_start` up to `i` are passed over but not yet drawn. With one triangle
    // followed by a quad, `i` moves to 3, the triangle is drawn, then the quad, and both values
    // become 9.
    int run_start = 0;
    for (int i = 0; i + 6 <= index_count;) {
        UprightQuad q;
        if (!as_upright_quad(vertices, indices + i, q)) {
            // Moves on by one triangle, not two, so a rectangle is also found after an odd number
            // of triangles.
            i += 3;
            continue;
        }
        SDL_FRect dst{q.x, q.y, q.w, q.h};
        const float u0 = q.u0, v0 = q.v0, u1 = q.u1, v1 = q.v1;
        // The waiting triangles come before this rectangle in the list and must be drawn first, or
        // the overlap would be wrong.
        geometry(indices + run_start, i - run_start);
        // The whole rectangle takes the colour of its first vertex.
        const RenderVertex& c = vertices[indices[i]];
        if (texture && _surface) {
            draw_into_surface(*texture, filter, dst, u0, v0, u1, v1, c);
        } else if (!texture) {
            // Fills need a positive size: x 10 with width -4 becomes x 6 with width 4.
            if (dst.w < 0.0f) dst = SDL_FRect{dst.x + dst.w, dst.y, -dst.w, dst.h};
            if (dst.h < 0.0f) dst = SDL_FRect{dst.x, dst.y + dst.h, dst.w, -dst.h};
            // Opaque fills need no blending, which lets the software renderer fill rows directly.
            if (c.a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(_renderer, &dst);
            if (c.a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        } else if (filter == TextureFilter::Linear) {
            blit_quad(_renderer, t, tw, th, out_w, out_h, dst, u0, v0, u1, v1, c);
        } else {
            clipped_quad(_renderer, t, out_w, out_h, dst, u0, v0, u1, v1, c);
        }
        i += 6;
        run_start = i;
    }
    // Draws what follows the last rectangle, or the entire list if there was none.
    geometry(indices + run_start, index_count - run_start);
}

void SdlRenderBackend::draw_into_surface(const Texture& texture, TextureFilter filter, SDL_FRect dst, float u0,
                                         float v0, float u1, float v1, const RenderVertex& c) {
    // The target is fetched for each rectangle, which flushes any triangles SDL still holds before
    // pixels are written over them.
    PixelTarget target = surface_target();
    const PixelSource source{texture.pixels(), texture.width(), texture.height()};
    // Position and size become two edges, so x 10 with width 20 is passed as 10 and 30; a negative
    // size gives edges in reverse order.
    const TexturedRect rect{dst.x, dst.y, static_cast<double>(dst.x) + dst.w, static_cast<double>(dst.y) + dst.h,
                            u0, v0, u1, v1, c.r, c.g, c.b, c.a};
    blit_textured_rect(target, source, rect, filter == TextureFilter::Linear);
}

PixelTarget SdlRenderBackend::surface_target() {
    // What SDL has queued lies underneath what is drawn straight into the pixels.
    SDL_RenderFlush(_renderer);
    // SDL's clip has no effect on pixels written directly, so the clip travels with the target;
    // without one it is the whole surface.
    return PixelTarget{static_cast<std::uint8_t*>(_surface->pixels), _surface->w, _surface->h, _surface->pitch,
                       _clip.value_or(Rect2i{0, 0, _surface->w, _surface->h}), _workers};
}

void SdlRenderBackend::fill_into_surface(const RenderVertex* vertices, int vertex_count, const int* indices,
                                         int index_count) {
    PixelTarget target = surface_target();
    // A member serves as the buffer, so its memory is reused from call to call.
    _corners.clear();
    // Indices left over after the last full triple are ignored: five make one triangle.
    for (int i = 0; i + 3 <= index_count; i += 3) {
        const int* t = indices + i;
        // One index out of range drops the whole triangle, before any vertex is read through it.
        if (std::any_of(t, t + 3, [&](int k) { return k < 0 || k >= vertex_count; })) continue;
        for (int k = 0; k < 3; ++k) {
            const RenderVertex& v = vertices[t[k]];
            _corners.push_back(PaintVertex{v.x, v.y, v.r, v.g, v.b, v.a});
        }
    }
    fill_triangles(target, _corners.data(), static_cast<int>(_corners.size() / 3));
}

void SdlRenderBackend::set_clip_rect(const Rect2* rect) {
    if (_frame) return _frame->set_clip_rect(rect);
    if (rect == nullptr) {
        _clip.reset();
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Rounds outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21, a
    // width of 11. An inverted rectangle ends up with size 0.
    const int x0 = static_cast<int>(std::floor(rect->position.x));
    const int y0 = static_cast<int>(std::floor(rect->position.y));
    const int x1 = static_cast<int>(std::ceil(rect->end().x));
    const int y1 = static_cast<int>(std::ceil(rect->end().y));
    const SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Kept twice: `_clip` for pixels we write ourselves, SDL's own for what goes through its
    // renderer.
    _clip = Rect2i{r.x, r.y, r.w, r.h};
    SDL_RenderSetClipRect(_renderer, &r);
}

void SdlRenderBackend::end_frame() {
    if (_frame) {
        _frame->end_frame();
        // Half of a 60 Hz frame, about 8.3 ms. A slower frame drawn on one thread switches the
        // next 120 frames to MAX_BLIT_WORKERS; then one frame runs on a single thread again, and
        // its time decides whether another 120 follow. The time is taken before the copy to the
        // window, so only drawing counts.
        constexpr double ONE_THREAD_UP_TO_S = 0.5 / 60.0;
        constexpr int SHARED_FRAMES = 120;
        const double took = static_cast<double>(SDL_GetPerformanceCounter() - _frame_started) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
        if (_shared_frames_left > 0) --_shared_frames_left;
        else if (_frame->_workers == 1 && took > ONE_THREAD_UP_TO_S) _shared_frames_left = SHARED_FRAMES;
        _frame->_workers = _shared_frames_left > 0 ? MAX_BLIT_WORKERS : 1;
        SDL_Surface* s = _frame->_surface;
        show_on_window(s);
        return;
    }
    // Offscreen there is nothing to present, but SDL's queued commands must still reach the
    // surface before anyone reads it.
    if (_window) SDL_RenderPresent(_renderer);
    else SDL_RenderFlush(_renderer);
}

void SdlRenderBackend::show_on_window(SDL_Surface* frame) {
    // Asked for on every frame, because SDL makes the old window surface invalid when the window
    // is resized.
    SDL_Surface* shown = SDL_GetWindowSurface(_window);
    if (!shown) return;
    if (shown->w == frame->w && shown->h == frame->h) {
        std::vector<SDL_Rect> parts;
        for (const Rect2i& r : _regions) parts.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        if (parts.empty()) parts.push_back(SDL_Rect{0, 0, frame->w, frame->h});
        for (SDL_Rect part : parts) {
            SDL_Rect at = part;  // SDL_BlitSurface writes the clipped rectangle back
            SDL_BlitSurface(frame, &part, shown, &at);
        }
        // Only the copied rectangles are sent to the screen; the rest of the window keeps the
        // previous frame.
        SDL_UpdateWindowSurfaceRects(_window, parts.data(), static_cast<int>(parts.size()));
        return;
    }
    // A window of another size shows the whole frame scaled, with black bars.
    const Letterbox box = Letterbox::fit({double(frame->w), double(frame->h)}, shown->w, shown->h);
    SDL_Rect at{static_cast<int>(std::lround(box.offset.x)), static_cast<int>(std::lround(box.offset.y)),
                static_cast<int>(std::lround(frame->w * box.scale)), static_cast<int>(std::lround(frame->h * box.scale))};
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_BlitScaled(frame, nullptr, shown, &at);
    SDL_UpdateWindowSurface(_window);
}

// Delivers tightly packed RGBA rows from the inner frame, our own surface or the renderer,
// whichever this backend has.
bool SdlRenderBackend::read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (_frame) return _frame->read_pixels(rgba, width, height);
    if (_surface) {
        width = _surface->w;
        height = _surface->h;
        rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
        SDL_LockSurface(_surface);
        // Row by row, since the surface's pitch may be larger than width * 4.
        for (int y = 0; y < height; ++y)
            std::memcpy(rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4u,
                        static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::ptrdiff_t>(y) * _surface->pitch,
                        static_cast<std::size_t>(width) * 4u);
        SDL_UnlockSurface(_surface);
        return true;
    }
    int w = 0, h = 0;
    // This is the size in real output pixels, which can differ from the logical canvas size.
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
    // The game's one PNG encoder and its atomic writer: a fresh temporary of its own, synced,
    // renamed over the target (a link there is replaced, never followed).
    const std::optional<Image> frame = Image::from_rgba8(w, h, std::move(px));
    // Both a picture that could not be built from the pixels and a failed write end in the same
    // error.
    if (!frame || !frame->save_png(path)) {
        engine_log(LogLevel::Error, "render", "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace zorps
