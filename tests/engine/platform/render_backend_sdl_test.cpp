#include "engine/platform/sdl/render_backend_sdl.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/main_loop.hpp"
#include "engine/platform/sdl/event_source_sdl.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

struct Px {
    int r, g, b;
};

Px pixel(const std::vector<std::uint8_t>& px, int w, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4u;
    return {px[i], px[i + 1], px[i + 2]};
}

// One frame holding one textured rectangle.
void draw_rect_frame(RenderBackend& backend, const Texture& tex, TextureFilter filter, Rect2 rect, Color color,
                     Color clear) {
    backend.begin_frame(clear);
    {
        DrawList list(&backend);
        list.textured_quad(&tex, filter, {}, rect, {}, color, false, false);
        list.flush();
    }
    backend.end_frame();
}

TEST(SdlRenderBackend, OffscreenDrawsShapesAndTextures) {
    auto backend = SdlRenderBackend::create_offscreen(64, 48);
    ASSERT_TRUE(backend);
    std::vector<std::uint8_t> green(4 * 4 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    auto tex = std::make_shared<Texture>(4, 4, green.data());
    backend->begin_frame({0, 0, 1, 1});
    {
        DrawList list(backend.get());
        Canvas c;
        c.draw_rect(Rect2{0, 0, 20, 20}, {1, 0, 0, 1});
        c.draw_polygon({{40, 0}, {60, 0}, {60, 20}, {50, 10}, {40, 20}}, {1, 1, 0, 1});  // concave
        c.draw_texture_rect(tex, Rect2{0, 30, 16, 16});
        list.add_canvas(c, {}, colors::WHITE);
    }
    backend->end_frame();
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->read_pixels(px, w, h));
    ASSERT_EQ(w, 64);
    EXPECT_EQ(pixel(px, w, 10, 10).r, 255);
    EXPECT_EQ(pixel(px, w, 10, 10).b, 0);
    EXPECT_EQ(pixel(px, w, 30, 10).b, 255);   // clear colour between the shapes
    EXPECT_EQ(pixel(px, w, 42, 14).g, 255);   // inside the left leg of the polygon
    EXPECT_EQ(pixel(px, w, 50, 17).b, 255);   // in its notch: not filled
    EXPECT_EQ(pixel(px, w, 8, 38).g, 255);    // texture
    EXPECT_EQ(pixel(px, w, 8, 38).r, 0);
}

TEST(SdlRenderBackend, UploadsOnlyTheChangedRectangle) {
    auto backend = SdlRenderBackend::create_offscreen(32, 32);
    ASSERT_TRUE(backend);
    std::vector<std::uint8_t> img(256 * 256 * 4, 255);
    auto tex = std::make_shared<Texture>(256, 256, img.data());
    auto frame = [&] {
        backend->begin_frame({0, 0, 0, 1});
        DrawList list(backend.get());
        // Turned, so SDL draws it from its own copy of the texture.
        const Transform2D turned = Transform2D::from_parts({16, 0}, 0.5, {1, 1});
        list.textured_quad(tex.get(), TextureFilter::Nearest, turned, Rect2{0, 0, 32, 32}, {}, colors::WHITE, false,
                           false);
        list.flush();
        backend->end_frame();
    };
    frame();
    EXPECT_EQ(backend->uploaded_pixels(), 256u * 256u);
    tex->update_region(img.data(), Rect2i{10, 10, 8, 4});
    tex->update_region(img.data(), Rect2i{14, 12, 8, 4});
    frame();
    EXPECT_EQ(backend->uploaded_pixels(), 256u * 256u + 12u * 6u);
    frame();
    EXPECT_EQ(backend->uploaded_pixels(), 256u * 256u + 12u * 6u);
}

TEST(SdlRenderBackend, OffscreenRectanglesAreDrawnWithoutUploading) {
    auto backend = SdlRenderBackend::create_offscreen(32, 32);
    ASSERT_TRUE(backend);
    std::vector<std::uint8_t> img(64 * 64 * 4, 255);
    auto tex = std::make_shared<Texture>(64, 64, img.data());
    draw_rect_frame(*backend, *tex, TextureFilter::Nearest, Rect2{0, 0, 16, 32}, colors::WHITE, {0, 0, 0, 1});
    EXPECT_EQ(backend->uploaded_pixels(), 0u);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->read_pixels(px, w, h));
    EXPECT_EQ(pixel(px, w, 15, 31).r, 255);  // inside
    EXPECT_EQ(pixel(px, w, 16, 0).r, 0);     // just outside: the clear colour
}

// A window of SDL's display-less video driver, on its software renderer.
class SoftwareWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 64, 32, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    }
    // What the window shows at (x, y).
    Px window_pixel(int x, int y) {
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        if (!shown) return {-1, -1, -1};
        Uint8 r = 0, g = 0, b = 0;
        SDL_LockSurface(shown);
        const auto* row = static_cast<const std::uint8_t*>(shown->pixels) + static_cast<std::ptrdiff_t>(y) * shown->pitch;
        Uint32 value = 0;
        std::memcpy(&value, row + x * shown->format->BytesPerPixel, shown->format->BytesPerPixel);
        SDL_UnlockSurface(shown);
        SDL_GetRGB(value, shown->format, &r, &g, &b);
        return {r, g, b};
    }
    SDL_Window* window = nullptr;
};

TEST_F(SoftwareWindow, FramesAreDrawnOffscreenAndShown) {
    auto backend = SdlRenderBackend::create_for_window(window, {64, 32}, false);
    ASSERT_TRUE(backend);
    std::vector<std::uint8_t> img(8 * 8 * 4, 255);
    auto tex = std::make_shared<Texture>(8, 8, img.data());
    for (int frame = 0; frame < 2; ++frame)
        draw_rect_frame(*backend, *tex, TextureFilter::Linear, Rect2{0, 0, 32, 32}, {1, 0, 0, 1}, {0, 0, 1, 1});
    // The rectangle went into the frame's own pixels, not through an upload.
    EXPECT_EQ(backend->uploaded_pixels(), 0u);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->read_pixels(px, w, h));
    ASSERT_EQ(w, 64);
    EXPECT_EQ(pixel(px, w, 10, 10).r, 255);
    EXPECT_EQ(pixel(px, w, 10, 10).g, 0);
    EXPECT_EQ(pixel(px, w, 50, 10).b, 255);
    // And the window shows it, through its own pixels rather than a renderer of SDL's.
    EXPECT_EQ(backend->sdl_renderer(), nullptr);
    EXPECT_EQ(window_pixel(10, 10).r, 255);
    EXPECT_EQ(window_pixel(10, 10).b, 0);
    EXPECT_EQ(window_pixel(50, 10).b, 255);
}

// A frame that redraws a part shows that part and leaves the rest of the window as it was.
TEST_F(SoftwareWindow, APartialFrameShowsItsPartOnly) {
    auto backend = SdlRenderBackend::create_for_window(window, {64, 32}, false);
    ASSERT_TRUE(backend);
    ASSERT_TRUE(backend->keeps_frame());
    std::vector<std::uint8_t> img(8 * 8 * 4, 255);
    auto tex = std::make_shared<Texture>(8, 8, img.data());
    draw_rect_frame(*backend, *tex, TextureFilter::Nearest, Rect2{0, 0, 64, 32}, {1, 0, 0, 1}, {0, 0, 0, 1});
    backend->begin_frame_regions({0, 1, 0, 1}, {Rect2i{40, 0, 8, 8}});
    backend->end_frame();
    EXPECT_EQ(window_pixel(44, 4).g, 255);  // cleared green inside the part
    EXPECT_EQ(window_pixel(44, 4).r, 0);
    EXPECT_EQ(window_pixel(10, 10).r, 255);  // the last frame's red outside it
    EXPECT_EQ(window_pixel(52, 20).r, 255);
}

// A resized window's canvas takes the window's size: the frame fills it pixel for pixel, with
// no bars, and a canvas of the new size is read back.
TEST_F(SoftwareWindow, AResizedCanvasFillsTheWindowPixelForPixel) {
    auto backend = SdlRenderBackend::create_for_window(window, {64, 32}, false);
    ASSERT_TRUE(backend);
    SDL_SetWindowSize(window, 128, 96);
    ASSERT_TRUE(backend->resize_canvas({128, 96}));
    EXPECT_EQ(backend->logical_size(), (Vec2{128, 96}));
    std::vector<std::uint8_t> img(8 * 8 * 4, 255);
    auto tex = std::make_shared<Texture>(8, 8, img.data());
    draw_rect_frame(*backend, *tex, TextureFilter::Nearest, Rect2{0, 0, 128, 8}, {1, 0, 0, 1}, {0, 1, 0, 1});
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->read_pixels(px, w, h));
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 96);
    EXPECT_EQ(window_pixel(127, 4).r, 255);  // the strip reaches the right edge
    EXPECT_EQ(window_pixel(64, 90).g, 255);  // the clear colour to the bottom: no bars
    EXPECT_FALSE(backend->resize_canvas({0, 96}));
    EXPECT_EQ(backend->logical_size(), (Vec2{128, 96}));
}

// The loop's window sets the tree's viewport: screens lay out for the window they are in.
TEST(WindowLoop, TheViewportIsTheWindowsOwnSize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SceneTree tree;
    LoopOptions options;
    options.width = 800;
    options.height = 600;
    options.quit_after_frames = 2;
    options.vsync = false;
    EXPECT_EQ(run_main_loop(tree, options), 0);
    EXPECT_EQ(Viewport::of(tree).size(), (Vec2{800, 600}));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
}

// Without a renderer of SDL's on the window, the pointer's window pixels are mapped back onto
// the letterboxed canvas here.
TEST_F(SoftwareWindow, PointerMapsOntoTheLetterboxedCanvas) {
    SDL_SetWindowSize(window, 128, 96);  // canvas 64 x 32 at scale 2, bars of 16 above and below
    auto backend = SdlRenderBackend::create_for_window(window, {64, 32}, false);
    ASSERT_TRUE(backend);
    SdlEventSource source;
    InputEvent out[4];
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 20;
    e.button.y = 26;
    ASSERT_EQ(source.translate(e, {64, 32}, {}, out, 4), 1);
    EXPECT_DOUBLE_EQ(out[0].position.x, 10.0);
    EXPECT_DOUBLE_EQ(out[0].position.y, 5.0);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = SDL_GetWindowID(window);
    m.motion.x = 128;
    m.motion.y = 80;
    m.motion.xrel = 8;
    m.motion.yrel = -4;
    ASSERT_EQ(source.translate(m, {64, 32}, {}, out, 4), 1);
    EXPECT_DOUBLE_EQ(out[0].position.x, 64.0);
    EXPECT_DOUBLE_EQ(out[0].position.y, 32.0);
    EXPECT_DOUBLE_EQ(out[0].relative.x, 4.0);
    EXPECT_DOUBLE_EQ(out[0].relative.y, -2.0);
}

class Backdrop : public Node2D {
public:
    void draw(Canvas& c) override { c.draw_rect(Rect2{0, 0, 1280, 360}, {0.2, 0.6, 1.0, 1}); }
};

TEST(MainLoop, HeadlessScreenshotIsAPng) {
    SceneTree tree;
    tree.root().add_child(std::make_unique<Backdrop>());
    Viewport::of(tree).set_clear_color({0.1, 0.1, 0.1, 1});
    const std::string path = (std::filesystem::temp_directory_path() / ("zorps_main_loop_" + std::to_string(::getpid()) + ".png")).string();
    std::filesystem::remove(path);
    LoopOptions o;
    o.headless = true;
    o.quit_after_frames = 3;
    o.screenshot_path = path;
    EXPECT_EQ(run_main_loop(tree, o), 0);
    EXPECT_EQ(tree.frame_count(), 3u);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(data[(100 * 1280 + 100) * 4 + 2], 255);  // the top half is blue
    EXPECT_EQ(data[(600 * 1280 + 100) * 4 + 2], 26);   // the clear colour below
    stbi_image_free(data);
    std::filesystem::remove(path);
}

// The frame is written like every other file: through a temporary of its own, renamed over the
// target. A link at the target is replaced, not written through, and a file squatting on the old
// fixed temporary name is neither used nor left behind as the frame.
TEST(MainLoop, ScreenshotIsWrittenAtomicallyAndFollowsNoLink) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorps_shot_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto victim = dir / "victim.txt";
    { std::ofstream(victim) << "keep"; }
    const auto path = dir / "shot.png";
    std::filesystem::create_symlink(victim, path);
    std::filesystem::create_directory(dir / "shot.png.tmp");

    SceneTree tree;
    tree.root().add_child(std::make_unique<Backdrop>());
    ASSERT_TRUE(save_screenshot(tree, path.string()));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 1280);
    stbi_image_free(data);
    // Only the frame, the victim and the squatter: no temporary left.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 3);

    // A folder that does not exist: failure, reported as such.
    EXPECT_FALSE(save_screenshot(tree, (dir / "missing" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

class Block : public Node2D {
public:
    Block(Rect2 r, Color c) : rect(r), color(c) {}
    void draw(Canvas& c) override { c.draw_rect(rect, color); }
    Rect2 rect;
    Color color;
};

class Picture : public Node2D {
public:
    explicit Picture(std::shared_ptr<Texture> t) : tex(std::move(t)) {}
    void draw(Canvas& c) override { c.draw_texture_rect(tex, Rect2{0, 0, 32, 32}); }
    std::shared_ptr<Texture> tex;
};

std::vector<std::uint8_t> frame_pixels(SdlRenderBackend& backend) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(backend.read_pixels(px, w, h));
    return px;
}

double covered_share(const std::vector<Rect2i>& regions, Vec2 canvas) {
    double area = 0.0;
    for (const Rect2i& r : regions) area += double(r.w) * double(r.h);
    return area / (canvas.x * canvas.y);
}

// A frame where one thing moved redraws the boxes around where it was and is, and comes out the
// same as a whole frame drawn afresh; a frame where nothing changed is not drawn at all; a
// picture whose pixels changed redraws the whole frame.
TEST(Renderer, RedrawsOnlyWhatChangedAndMatchesAWholeFrame) {
    SceneTree tree;
    tree.root().add_child(std::make_unique<Block>(Rect2{0, 0, 1280, 720}, Color{0.2, 0.3, 0.4, 1}));
    auto* mover = tree.root().add_child(std::make_unique<Block>(Rect2{0, 0, 40, 40}, Color{1, 0, 0, 1}));
    mover->set_position({100, 100});
    auto* glass = tree.root().add_child(std::make_unique<Block>(Rect2{0, 0, 300, 200}, Color{0, 1, 0, 0.5}));
    glass->set_position({90, 90});  // half see-through, over where the mover goes
    std::vector<std::uint8_t> img(32 * 32 * 4, 255);
    auto tex = std::make_shared<Texture>(32, 32, img.data());
    tree.root().add_child(std::make_unique<Picture>(tex))->set_position({900, 500});
    Viewport::of(tree).set_clear_color({0, 0, 0, 1});

    auto backend = SdlRenderBackend::create_offscreen(1280, 720);
    ASSERT_TRUE(backend);
    Renderer renderer(*backend);
    renderer.set_skip_unchanged(true);
    ASSERT_TRUE(renderer.render_frame(tree));
    EXPECT_FALSE(renderer.render_frame(tree));
    EXPECT_TRUE(renderer.stats().skipped);

    mover->set_position({250, 150});
    ASSERT_TRUE(renderer.render_frame(tree));
    EXPECT_LT(covered_share(renderer.stats().regions, {1280, 720}), 0.05);
    const std::vector<std::uint8_t> partial = frame_pixels(*backend);

    auto fresh = SdlRenderBackend::create_offscreen(1280, 720);
    ASSERT_TRUE(fresh);
    Renderer whole(*fresh);
    whole.render_frame(tree);
    const std::vector<std::uint8_t> expected = frame_pixels(*fresh);
    ASSERT_EQ(partial.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < partial.size(); ++i) differing += partial[i] != expected[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(pixel(partial, 1280, 120, 120).r, pixel(expected, 1280, 120, 120).r);  // the old place, cleaned

    img[0] = 0;
    tex->update(img.data());
    ASSERT_TRUE(renderer.render_frame(tree));
    EXPECT_DOUBLE_EQ(covered_share(renderer.stats().regions, {1280, 720}), 1.0);
}

}  // namespace
}  // namespace zorps
