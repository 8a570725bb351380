/*
 * Drives the renderer, cameras, textures, sprites and draw lists from code and checks the results
 * as plain numbers. The drawing tests hand a NullRenderBackend to a Renderer or DrawList, then
 * read back its batches of vertices, so draw order, position, colour and texture coordinates can
 * be compared exactly. The renderer tests build a SceneTree and call render_frame on it; the
 * camera, texture and sprite tests need no backend and query the object directly. Box ties the
 * ordering tests together by carrying its id in a colour channel that drawn_ids decodes.
 */
#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

// Draws one filled square whose red channel names it.
class Box : public Node2D {
public:
    Box(int id, int z) : Node2D("Box" + std::to_string(id)), id(id) { set_z_index(z); }
    void draw(Canvas& c) override {
        // Counts calls to draw, not frames shown, so a test can tell a fresh draw from replayed
        // commands.
        ++draws;
        // The id has to fit in 0..255: the cast wraps, so 256 would read back as 0.
        c.draw_rect(Rect2{0, 0, 10, 10}, Color::from_rgba8(static_cast<std::uint8_t>(id), 0, 0));
    }
    int id;
    int draws = 0;
};

// Returns ids in draw order, however the boxes were grouped into batches. A rectangle gives four
// vertices, hence the step of 4, and the red of the first one is the id. This holds only while no
// modulate changes the red channel.
std::vector<int> drawn_ids(const NullRenderBackend& b) {
    std::vector<int> ids;
    for (const auto& batch : b.batches())
        for (std::size_t i = 0; i < batch.vertices.size(); i += 4) ids.push_back(batch.vertices[i].r);
    return ids;
}

TEST(Renderer, OrdersByEffectiveZThenTreeOrderThenLayers) {
    SceneTree tree;
    NullRenderBackend backend;
    Renderer renderer(backend);
    auto* a = tree.root().add_child(std::make_unique<Box>(1, 5));
    a->add_child(std::make_unique<Box>(2, -10));  // relative: 5 - 10 = -5, behind b
    tree.root().add_child(std::make_unique<Box>(3, 0));
    auto* hud = tree.root().add_child(std::make_unique<CanvasLayer>("Hud", 40));
    hud->add_child(std::make_unique<Box>(4, -100));  // screen layers always draw after the world
    auto* flash = tree.root().add_child(std::make_unique<CanvasLayer>("Flash", 80));
    flash->add_child(std::make_unique<Box>(5, 0));
    auto* low = tree.root().add_child(std::make_unique<CanvasLayer>("Low", 10));
    low->add_child(std::make_unique<Box>(6, 0));
    renderer.render_frame(tree);
    // The world boxes have effective z -5, 0 and 5, which gives 2, 3, 1. The layers follow by
    // number, 10, 40, 80, which gives 6, 4, 5 although they were added as 40, 80, 10.
    EXPECT_EQ(drawn_ids(backend), (std::vector<int>{2, 3, 1, 6, 4, 5}));
}

TEST(Renderer, KeepsCommandsUntilRedrawAndSkipsHidden) {
    SceneTree tree;
    NullRenderBackend backend;
    Renderer renderer(backend);
    auto* box = tree.root().add_child(std::make_unique<Box>(9, 0));
    renderer.render_frame(tree);
    renderer.render_frame(tree);
    // The second frame changed nothing, so it had to reuse the commands recorded by the first.
    EXPECT_EQ(box->draws, 1);
    // One id after two frames: batches hold the latest frame, not a running total.
    EXPECT_EQ(drawn_ids(backend), std::vector<int>{9});
    box->queue_redraw();
    renderer.render_frame(tree);
    EXPECT_EQ(box->draws, 2);
    box->hide();
    renderer.render_frame(tree);
    EXPECT_TRUE(drawn_ids(backend).empty());
}

TEST(Renderer, AppliesCameraAndInheritedModulate) {
    SceneTree tree;
    NullRenderBackend backend({200, 100});
    // Matches the backend's size, which puts the screen centre at (100, 50).
    Viewport::of(tree).set_size({200, 100});
    Renderer renderer(backend);
    auto* cam = tree.root().add_child(std::make_unique<Camera2D>("Cam"));
    cam->set_position({1000, 500});
    cam->set_zoom(2.0);
    cam->make_current();
    auto* parent = tree.root().add_child(std::make_unique<Node2D>("P"));
    // Set on the parent alone, so the alpha checked below can reach the box only by inheritance.
    parent->set_modulate({1, 1, 1, 0.5});
    auto* box = parent->add_child(std::make_unique<Box>(200, 0));
    box->set_position({1000, 500});
    renderer.render_frame(tree);
    ASSERT_EQ(backend.batches().size(), 1u);
    const auto& v = backend.batches()[0].vertices;
    // World (1000, 500) is the screen centre; 10 world units are 20 pixels at zoom 2.
    EXPECT_FLOAT_EQ(v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(v[0].y, 50.0f);
    // Vertex 2 is the corner diagonal to vertex 0: (1010 - 1000) * 2 + 100 = 120.
    EXPECT_FLOAT_EQ(v[2].x, 120.0f);
    // 0.5 * 255 = 127.5, rounded up.
    EXPECT_EQ(v[0].a, 128);
}

TEST(Camera2D, LimitsBoundTheShownView) {
    SceneTree tree;
    Viewport::of(tree).set_size({100, 100});
    auto* cam = tree.root().add_child(std::make_unique<Camera2D>("Cam"));
    cam->set_limits(0, 0, 1000, 400);
    cam->set_position({-500, 900});
    // At zoom 1 the view is 100 x 100, so its centre may lie in 50..950 by 50..350. (-500, 900) is
    // pulled to the nearest corner of that range.
    EXPECT_EQ(cam->screen_center(), Vec2(50, 350));
    cam->set_zoom(0.2);  // the view (500 x 500) is taller than the limits: centred on them
    EXPECT_EQ(cam->screen_center(), Vec2(250, 200));
}

TEST(Camera2D, SmoothingTrailsAndFasterTrailsLess) {
    // Returns how far the view has come towards x = 100 three frames after the jump. Each call
    // builds its own tree, so the two speeds share no state.
    auto trail = [](double speed) {
        SceneTree tree;
        auto* cam = tree.root().add_child(std::make_unique<Camera2D>("Cam"));
        cam->make_current();
        cam->set_smoothing_enabled(true);
        cam->set_smoothing_speed(speed);
        // Runs one frame at the origin, so that the jump is made by a camera already in motion.
        tree.step(1);
        cam->set_position({100, 0});
        tree.step(3);
        return cam->screen_center().x;
    };
    const double slow = trail(2.0), fast = trail(9.0);
    EXPECT_GT(slow, 0.0);
    EXPECT_LT(slow, fast);
    EXPECT_LT(fast, 100.0);
}

TEST(Texture, RegionUpdateTouchesOnlyTheRegion) {
    std::vector<std::uint8_t> src(64 * 32 * 4, 7);
    Texture tex(64, 32, src.data());
    // A new texture queues itself whole, and taking the list empties it.
    EXPECT_EQ(tex.take_pending_uploads(), (std::vector<Rect2i>{{0, 0, 64, 32}}));
    EXPECT_TRUE(tex.take_pending_uploads().empty());
    // Pixel (10, 5), inside the 6 x 3 region at (8, 4). The source is laid out like the whole
    // texture, so the same offset serves both.
    src[(5 * 64 + 10) * 4] = 99;
    tex.update_region(src.data(), Rect2i{8, 4, 6, 3});
    tex.update_region(src.data(), Rect2i{60, 30, 10, 10});  // clipped to the texture
    EXPECT_EQ(tex.pixels()[(5 * 64 + 10) * 4], 99);
    // Far apart: two small rectangles go up, not the box around both.
    EXPECT_EQ(tex.take_pending_uploads(), (std::vector<Rect2i>{{8, 4, 6, 3}, {60, 30, 4, 2}}));
    // 18 + 8 = 26 pixels; the 64 x 32 given at construction are not counted.
    EXPECT_EQ(tex.pixels_updated(), 6u * 3u + 4u * 2u);
}

TEST(Texture, FillerRunsWhenThePixelsAreFirstAskedFor) {
    int runs = 0;
    Texture tex(4, 2, [&](std::uint8_t* rgba) {
        ++runs;
        rgba[3] = 200;
        return true;
    });
    // The size and the pending upload are known without running the filler.
    EXPECT_EQ(tex.width(), 4);
    EXPECT_FALSE(tex.has_pixels());
    EXPECT_TRUE(tex.has_pending_upload());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(tex.pixels()[3], 200);
    // The alpha of the second pixel, which the filler left alone: the buffer starts zeroed.
    EXPECT_EQ(tex.pixels()[7], 0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(tex.has_pixels());

    // A filler that fails leaves the texture transparent, even what it wrote before failing.
    Texture broken(2, 2, [](std::uint8_t* rgba) {
        rgba[0] = 9;
        return false;
    });
    EXPECT_EQ(broken.pixel_data(), std::vector<std::uint8_t>(16, 0));

    // A region copied into a texture not yet filled lands on the filled pixels.
    std::vector<std::uint8_t> src(16, 5);
    Texture later(2, 2, [](std::uint8_t* rgba) {
        rgba[0] = 1;
        return true;
    });
    later.update_region(src.data(), Rect2i{1, 1, 1, 1});
    EXPECT_EQ(later.pixels()[0], 1);
    // Pixel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12.
    EXPECT_EQ(later.pixels()[12], 5);
}

TEST(AnimatedSprite2D, OneShotStopsOnLastFrameAndSignalsOnce) {
    auto frames = std::make_shared<SpriteFrames>();
    auto tex = std::make_shared<Texture>(8, 8);
    SpriteAnimation& a = frames->add_animation("boom");
    a.speed = 10.0;
    a.loop = false;
    // At speed 10 a frame of duration 1.0 lasts 0.1 s, so the animation ends at 0.3 s.
    a.frames.assign(3, SpriteFrame{tex, {}, 1.0});
    AnimatedSprite2D s;
    s.set_sprite_frames(frames);
    int finished = 0;
    s.animation_finished.connect([&] { ++finished; });
    s.play("boom");
    // 0.25 s is within the last frame but before its end, so no signal yet.
    s.advance(0.25);
    EXPECT_EQ(s.frame(), 2);
    EXPECT_EQ(finished, 0);
    // Reaches 0.35 s and finishes; the extra second after it must not signal again.
    s.advance(0.1);
    s.advance(1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s.frame(), 2);
    EXPECT_FALSE(s.is_playing());
}

TEST(DrawList, SmoothLinesFeatherAndPolygonsStayWhole) {
    NullRenderBackend backend;
    {
        // No flush is called by hand: the batches are read once the list has gone out of scope.
        DrawList list(&backend);
        Canvas c;
        c.draw_line({0, 0}, {10, 0}, colors::WHITE, 2.0, true);
        c.draw_line({0, 0}, {10, 0}, colors::WHITE, 2.0, false);
        list.add_canvas(c, {}, colors::WHITE);
    }
    ASSERT_EQ(backend.batches().size(), 1u);
    const auto& b = backend.batches()[0];
    // Smooth: 2 points x 4 vertices, with transparent fringe; plain: 2 x 2.
    EXPECT_EQ(b.vertices.size(), 12u);
    int transparent = 0;
    for (const auto& v : b.vertices) transparent += v.a == 0;
    EXPECT_EQ(transparent, 4);
}

TEST(DrawList, RegionPastTheTextureDrawsOnlyTheInsidePart) {
    auto tex = std::make_shared<Texture>(30, 20);
    // Expected left and right edges, with the u at each. At scale 1 the 30 x 20 picture fills x
    // 100..130. Flipped, it sits against the other side, 142 - 30 = 112 to 142, and u runs
    // backwards.
    struct Case {
        bool flip_h;
        float x0, x1, u0, u1;
    };
    // A 42 x 42 region of a 30 x 20 picture over a 42 x 42 destination at (100, 100).
    for (const Case& k : {Case{false, 100.0f, 130.0f, 0.0f, 1.0f}, Case{true, 112.0f, 142.0f, 1.0f, 0.0f}}) {
        NullRenderBackend backend;
        {
            DrawList list(&backend);
            Canvas c;
            c.draw_texture_region(tex, Rect2{100, 100, 42, 42}, Rect2{0, 0, 42, 42}, colors::WHITE, k.flip_h);
            list.add_canvas(c, {}, colors::WHITE);
        }
        ASSERT_EQ(backend.batches().size(), 1u);
        const auto& v = backend.batches()[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, k.x0) << k.flip_h;
        EXPECT_FLOAT_EQ(v[1].x, k.x1) << k.flip_h;
        EXPECT_FLOAT_EQ(v[0].y, 100.0f);
        EXPECT_FLOAT_EQ(v[2].y, 120.0f);
        EXPECT_FLOAT_EQ(v[0].u, k.u0);
        EXPECT_FLOAT_EQ(v[1].u, k.u1);
        EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    }
    // A region wholly outside draws nothing.
    NullRenderBackend backend;
    {
        DrawList list(&backend);
        Canvas c;
        // The region starts at x = 40, beyond the 30 pixel width.
        c.draw_texture_region(tex, Rect2{0, 0, 10, 10}, Rect2{40, 0, 10, 10});
        list.add_canvas(c, {}, colors::WHITE);
    }
    EXPECT_TRUE(backend.batches().empty());
}

}  // namespace
}  // namespace zorps
