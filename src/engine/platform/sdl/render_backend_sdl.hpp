#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/rect2.hpp"
#include "engine/render/pixel_blit.hpp"
#include "engine/render/render_backend.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_FRect;

namespace zorps {

// SDL_Renderer back end: triangles through SDL_RenderGeometryRaw, textures uploaded lazily from
// their pending rectangle. Either on a window with a GPU or offscreen on an RGBA surface through
// SDL's software renderer, which needs no display. On a surface of its own, upright textured
// rectangles (nearly every pixel of a frame) and plain-coloured triangles are drawn by pixel_blit
// into it directly. A window without a GPU (none to be found, SDL's software renderer asked for
// or picked, or an OpenGL driver that rasterises on the processor) draws such a surface and
// copies the parts redrawn into the window's own pixels.
class SdlRenderBackend : public RenderBackend {
public:
    // Offscreen: a surface of width x height that every frame is drawn into.
    static std::unique_ptr<SdlRenderBackend> create_offscreen(int width, int height);
    // On a window: the canvas of `logical_size` is shown scaled (letterboxed) to the window
    // until resize_canvas gives it the window's size.
    static std::unique_ptr<SdlRenderBackend> create_for_window(SDL_Window* window, Vec2 logical_size,
                                                               bool vsync = true);
    ~SdlRenderBackend() override;

    // A window's canvas takes the window's new size, one canvas pixel a window pixel; false
    // when the frame for it cannot be made (the old size stays). Offscreen back ends keep theirs.
    bool resize_canvas(Vec2 size);

    Vec2 logical_size() const override { return _logical; }
    void begin_frame(Color clear_color) override;
    void draw_geometry(const Texture* texture, TextureFilter filter, const RenderVertex* vertices, int vertex_count,
                       const int* indices, int index_count) override;
    void end_frame() override;
    bool keeps_frame() const override { return _surface != nullptr || _frame != nullptr; }
    void begin_frame_regions(Color clear_color, const std::vector<Rect2i>& regions) override;
    void set_clip_rect(const Rect2* rect) override;
    bool read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;

    // Saves the last frame as a PNG; false (and a log line) on failure.
    bool save_png(const std::string& path);

    SDL_Renderer* sdl_renderer() const { return _renderer; }
    std::uint64_t uploaded_pixels() const { return _uploaded_pixels + (_frame ? _frame->uploaded_pixels() : 0); }

private:
    SdlRenderBackend() = default;
    void drop_released_textures();
    void show_on_window(SDL_Surface* frame);
    SDL_Texture* texture_for(const Texture& texture);
    // The own surface's pixels for drawing straight into, once SDL has drawn what it holds.
    PixelTarget surface_target();
    void fill_into_surface(const RenderVertex* vertices, int vertex_count, const int* indices, int index_count);
    void draw_into_surface(const Texture& texture, TextureFilter filter, SDL_FRect dst, float u0, float v0, float u1,
                           float v1, const RenderVertex& c);

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen only
    SDL_Window* _window = nullptr;
    Vec2 _logical{1280.0, 720.0};
    std::optional<Rect2i> _clip;  // the drawing limit, in surface pixels
    std::vector<PaintVertex> _corners;  // scratch: the triangles of one call
    // A window without a GPU: frames are drawn here, then copied to the window's own pixels.
    std::unique_ptr<SdlRenderBackend> _frame;
    std::vector<Rect2i> _regions;  // the parts of the frame being redrawn; none: all of it
    int _workers = MAX_BLIT_WORKERS;  // threads a picture drawn into the own surface may use
    // A window's frames are paced, so drawing them on several threads only spends more of the
    // processor unless one thread cannot keep up: frames go on one thread while it draws one in
    // under half a 60 Hz period, otherwise on the workers for a while before one thread is
    // tried again.
    std::uint64_t _frame_started = 0;
    int _shared_frames_left = 0;
    std::unordered_map<std::uint64_t, SDL_Texture*> _textures;
    std::uint64_t _uploaded_pixels = 0;
};

}  // namespace zorps
