/*
 * Tests the scenery of a match: the aim mark, the layered backdrop, the water and the weather.
 * Most tests call a node's draw into a recording Canvas and inspect the shapes it asked for, so no
 * window or renderer is needed; one test renders real pixels to compare two ways of drawing the
 * sea. Motion is tested by stepping a SceneTree, where 60 frames make one second. The resource
 * roots and the cache of keyed pictures are shared by the whole process, so the backdrop fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "tests/support/temp_dir.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/fx/camera_fx.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;

// Records what the node itself draws. Children aren't included, which is why the backdrop tests
// pass the child they mean. The shapes found by all() are pointers into the Canvas, so it has to
// outlive them.
Canvas drawn(Node& n) {
    Canvas c;
    n.draw(c);
    return c;
}

TEST(AimReticle, StylesDrawTheirShapes) {
    AimReticle r;
    EXPECT_EQ(r.z_index(), 50);
    EXPECT_FALSE(r.visible());
    // Works although the mark is hidden: draw is called directly, and visibility matters only when
    // a tree is drawn.
    Canvas cross = drawn(r);
    ASSERT_EQ(cross.all<CanvasArc>().size(), 1u);
    EXPECT_EQ(cross.all<CanvasArc>()[0]->segments, 24);
    EXPECT_DOUBLE_EQ(cross.all<CanvasArc>()[0]->radius, 14.0);
    EXPECT_EQ(cross.all<CanvasLine>().size(), 2u);

    r.set_style(AimReticle::Style::STRIKE);
    Canvas strike = drawn(r);
    const auto lines = strike.all<CanvasLine>();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]->from, Vec2(0, -900));
    EXPECT_EQ(lines[0]->to, Vec2(0, -18));
    EXPECT_EQ(lines[1]->from.x, -10.0);
    EXPECT_EQ(strike.all<CanvasArc>().size(), 2u);
    EXPECT_EQ(strike.all<CanvasCircle>().size(), 2u);

    r.set_style(AimReticle::Style::HOMING);
    Canvas homing = drawn(r);
    EXPECT_EQ(homing.all<CanvasArc>()[0]->segments, 32);
    EXPECT_DOUBLE_EQ(AimReticle::pulse_at_msec(0), 0.55);
    EXPECT_NEAR(AimReticle::pulse_at_msec(196.35), 1.0, 1e-4);
}

TEST(AimReticle, OnlyAVisibleHomingMarkPulses) {
    SceneTree tree;
    auto* r = tree.root().add_child(std::make_unique<AimReticle>());
    r->set_style(AimReticle::Style::HOMING);
    // Changing the style or showing the mark may itself ask for a redraw. Clearing the flag after
    // the change leaves only what the next frame does to be measured.
    r->clear_redraw_queued();
    tree.step(1);
    EXPECT_FALSE(r->redraw_queued());
    r->show();
    r->clear_redraw_queued();
    tree.step(1);
    EXPECT_TRUE(r->redraw_queued());
    r->set_style(AimReticle::Style::CROSS);
    r->clear_redraw_queued();
    tree.step(1);
    EXPECT_FALSE(r->redraw_queued());
}

TEST(SoftProps, SetupNamesAndBlastChangesNothing) {
    SoftProps p("x");
    p.setup(1280, 720, nullptr);
    // Setup replaces the name given to the constructor.
    EXPECT_EQ(p.name(), "SoftProps");
    EXPECT_EQ(p.z_index(), 5);
    p.on_blast({10, 10}, 50);
    EXPECT_EQ(p.world_width(), 1280);
    EXPECT_TRUE(drawn(p).empty());
}

// Gives the backdrop a 3600x900 map, a camera and an empty resource directory, so pictures are
// missing unless a test writes them. `dir` must stay declared before `root`, which is initialised
// from it.
struct BackdropFixture : ::testing::Test {
    SceneTree tree;
    CameraFX* cam = nullptr;
    WorldBackdrop* bd = nullptr;
    testing::TempDir dir{"zorps_backdrop"};
    fs::path root = dir.path();
    void SetUp() override {
        set_resource_roots({root});
        // Pictures keyed for one test would otherwise still be served to the next, whose directory
        // holds other files or none.
        WorldBackdrop::clear_key_cache();
        cam = tree.root().add_child(std::make_unique<CameraFX>());
        // With smoothing the camera would trail behind its position, and the exact layer offsets
        // below would depend on the number of frames.
        cam->set_smoothing_enabled(false);
    }
    void TearDown() override {
        set_resource_roots({});
        WorldBackdrop::clear_key_cache();
        fs::remove_all(root);
    }
    // Call it after writing any pictures the test needs, as the layers are filled during setup.
    void make(const std::string& theme = "classic") {
        bd = tree.root().add_child(std::make_unique<WorldBackdrop>());
        bd->setup(3600, 900, cam, theme);
    }
    // Moves the camera and refreshes the layers directly, without stepping a frame, so clouds and
    // dust don't advance.
    void look(Vec2 centre) {
        cam->set_position(centre);
        bd->update_view();
    }
};

TEST_F(BackdropFixture, ParallaxAndHighChase) {
    make();
    EXPECT_EQ(bd->z_index(), -30);
    ASSERT_EQ(bd->child_count(), 7u);
    EXPECT_EQ(bd->child(6)->name(), "ForegroundFront");
    EXPECT_EQ(static_cast<Node2D*>(bd->child(6))->z_index(), 24);
    // This is the centre of the map, where all the layers line up with no offset.
    look({1800, 450});
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(static_cast<Node2D*>(bd->child(i))->position(), Vec2()) << i;
    look({2800, 450});
    // The camera went 1000 px right, so the offsets read as shares of its movement: 0.12 for the
    // far clouds, 0.8 for the front. The sky follows in full and therefore seems to stand still on
    // the screen.
    EXPECT_NEAR(bd->layer("FarClouds")->position().x, 120.0, 1e-9);
    EXPECT_NEAR(bd->layer("ForegroundFront")->position().x, 800.0, 1e-9);
    EXPECT_NEAR(bd->layer("Sky")->position().x, 1000.0, 1e-9);
    // One pixel decides: with the camera at 39 the front layer is hidden and the hills fade, and
    // at 40 all is back to normal.
    look({1800, 39});
    EXPECT_FALSE(bd->layer("ForegroundFront")->visible());
    EXPECT_DOUBLE_EQ(bd->layer("ForegroundNear")->modulate().a, 0.12);
    EXPECT_DOUBLE_EQ(bd->layer("MidHills")->modulate().a, 0.4);
    look({1800, 40});
    EXPECT_TRUE(bd->layer("ForegroundFront")->visible());
    EXPECT_DOUBLE_EQ(bd->layer("MidHills")->modulate().a, 1.0);
}

TEST_F(BackdropFixture, MissingPicturesBecomeRidgesAndSkyFill) {
    make("candy");
    Node* far = bd->layer("FarHills");
    // With no picture to load, the layer holds a single drawn ridge in place of the sprites.
    ASSERT_EQ(far->child_count(), 1u);
    const Canvas ridge = drawn(*far->child(0));
    const auto polys = ridge.all<CanvasPolygon>();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->points.front(), Vec2(-1600, 450 + 280));
    EXPECT_EQ(polys[0]->points.back(), Vec2(-1600, 450 + 300));
    EXPECT_EQ(polys[0]->colors[0], (Color{0.4, 0.55, 0.7, 0.55}));
    // The foreground gets no such replacement and simply stays empty.
    EXPECT_EQ(bd->layer("ForegroundNear")->child_count(), 0u);
    const Canvas sky = drawn(*bd->layer("Sky")->child(0));
    const auto rects = sky.all<CanvasRect>();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->color, (Color{0.72, 0.55, 0.88, 1.0}));
    // The fill reaches far past the map so that no camera position shows its edge soon: from -4200
    // to 7800 across, which is 4200 px beyond either side, and from -3200 to 2700 in height.
    EXPECT_EQ(rects[0]->rect, (Rect2{-4200, -3200, 3600 + 8400, 900 + 5000}));
    EXPECT_NEAR(rects[1]->color.r, 0.72 * 0.45, 1e-12);
    EXPECT_TRUE(sky.all<CanvasTexture>().empty());
}

TEST_F(BackdropFixture, OneForegroundServesBothLayersFrontAsSilhouette) {
    fs::create_directories(root / "assets/maps/parallax");
    // A small picture, 100x50, whose top ten rows are in the key colour and whose rest is opaque
    // green.
    Image fg(100, 50, Rgba8{40, 160, 40, 255});
    fg.fill_rect(Rect2i{0, 0, 100, 10}, Rgba8{255, 0, 255, 255});  // magenta sky to key out
    ASSERT_TRUE(fg.save_png(root / "assets/maps/parallax/fg_classic.png"));
    make();
    Node* near = bd->layer("ForegroundNear");
    Node* front = bd->layer("ForegroundFront");
    ASSERT_EQ(near->child_count(), 3u);
    ASSERT_EQ(front->child_count(), 3u);
    auto* c0 = dynamic_cast<Sprite2D*>(front->child(0));
    auto* c1 = dynamic_cast<Sprite2D*>(front->child(1));
    ASSERT_TRUE(c0 && c1);
    EXPECT_EQ(c0->modulate(), (Color{0.12, 0.18, 0.12, 0.55}));
    EXPECT_TRUE(c1->flip_h());
    // Each copy is stretched to 6000 px across, a scale of 60, which makes it 3000 px high. Its
    // top then lies at 900 - 3000 + 380 = -1720.
    const double s = 6000.0 / 100.0;
    EXPECT_DOUBLE_EQ(c0->scale().x, s);
    EXPECT_DOUBLE_EQ(c0->position().y, 900 - 50 * s + 380);
    // The mirrored second copy is set off by 0.88 of a copy's width, 5280 px, which gives x =
    // 4080. Being less than the full 6000, the step makes neighbours overlap and hides the seam.
    EXPECT_DOUBLE_EQ(c1->position().x, -1200 + 0.88 * 6000);
    EXPECT_DOUBLE_EQ(dynamic_cast<Sprite2D*>(near->child(0))->modulate().a, 0.95);
    // The keyed texture has a transparent band where the magenta was.
    EXPECT_EQ(c0->texture()->pixels()[3], 0);
    // Four bytes per pixel with alpha last: this is the first pixel of row 20, below the ten
    // magenta rows, and must have stayed opaque.
    EXPECT_EQ(c0->texture()->pixels()[(20 * 100) * 4 + 3], 255);
}

TEST(WorldBackdropKey, MagentaTests) {
    EXPECT_TRUE(WorldBackdrop::is_key_colour(0.8, 0.2, 0.8, 1));    // test (a)
    EXPECT_TRUE(WorldBackdrop::is_key_colour(0.6, 0.45, 0.7, 1));   // test (b)
    // Differs from the line above in blue alone, 0.6 against 0.7, and so marks the near side of
    // the second test.
    EXPECT_FALSE(WorldBackdrop::is_key_colour(0.6, 0.45, 0.6, 1));
    // The same colour as in the first case, but almost transparent, which keeps it from being
    // keyed.
    EXPECT_FALSE(WorldBackdrop::is_key_colour(0.8, 0.2, 0.8, 0.01));
}

TEST_F(BackdropFixture, CloudsDriftAndWrap) {
    make();
    ASSERT_EQ(bd->clouds().size(), 10u);
    const WorldBackdrop::Cloud& c = bd->clouds()[5];  // far cloud at x 1380, 0.003 px/ms
    EXPECT_EQ(c.spot, Vec2(1380, 120));
    EXPECT_NEAR(c.speed, 0.003, 1e-12);
    // Steps the tree on to the given total time and returns the cloud's place. Times must grow
    // from call to call: the frame counts are unsigned, so going back would wrap around instead of
    // giving a negative step.
    auto x_at = [&](double ms) {
        const std::uint64_t frames = static_cast<std::uint64_t>(ms / 1000.0 * 60.0);
        tree.step(static_cast<int>(frames - tree.frame_count()));
        bd->update_view();
        return c.sprite->position().x;
    };
    // The cloud repeats after 4000 px, the map's 3600 plus 200 on either side, which takes about
    // 1,333,333 ms. At 0.6 of that it has gone 2400 px and stands at 3780, just short of 3800. At
    // 0.62 it has gone 2480 px, and 3860 wraps to -140.
    const double period_ms = 4000.0 / 0.003;
    const double before_wrap = x_at(period_ms * 0.6);   // d = 2400: x = 3780
    EXPECT_NEAR(before_wrap, 1380 + 0.003 * (std::floor(period_ms * 0.6 / 1000.0 * 60.0) / 60.0 * 1000.0), 2.0);
    const double after_wrap = x_at(period_ms * 0.62);  // past w + 200: comes back at the left
    EXPECT_LT(after_wrap, 0.0);
    EXPECT_GE(after_wrap, -200.0 - 1.0);
    EXPECT_TRUE(c.sprite->flip_h());
}

TEST_F(BackdropFixture, KickDustFadesOnTheMidHills) {
    make();
    look({2800, 450});
    bd->kick_dust({2000, 500}, 40);
    Node* mid = bd->layer("MidHills");
    // The puff is added as the layer's newest child, so it is the last one.
    Node* puff = mid->child(mid->child_count() - 1);
    // The puff is placed in the layer's own coordinates. With the camera 1000 px right of centre
    // the hills are shifted by 420, so 2000 on the map becomes 1580 here.
    EXPECT_EQ(static_cast<Node2D*>(puff)->position(), Vec2(2000 - 420, 500));
    EXPECT_EQ(static_cast<Node2D*>(puff)->z_index(), 2);
    EXPECT_EQ(drawn(*puff).all<CanvasPolygon>()[0]->points.size(), 12u);
    const std::size_t n = mid->child_count();
    tree.step(18);  // 0.3 s
    // The puff has freed itself, so the pointer to it must not be used from here on.
    EXPECT_EQ(mid->child_count(), n - 1);
}

TEST(WaterPlane, TintBodyAndBubbles) {
    SceneTree tree;
    auto* w = tree.root().add_child(std::make_unique<WaterPlane>());
    w->setup(3600, 900, 620);
    EXPECT_EQ(w->name(), "WaterPlane");
    EXPECT_EQ(w->z_index(), 8);
    EXPECT_EQ(w->bubbles().size(), 10u);
    struct T {
        double in, out;
    };
    // The alpha is multiplied by 0.55 and held between 0.22 and 0.4: 0.58 gives 0.319, 1.0 would
    // give 0.55 and is cut to 0.4, and 0.1 would give 0.055 and is raised to 0.22.
    for (const T& t : {T{0.58, 0.319}, T{0.7273, 0.4}, T{1.0, 0.4}, T{0.4, 0.22}, T{0.1, 0.22}}) {
        w->set_tint({0.12, 0.42, 0.72, t.in});
        EXPECT_NEAR(w->water_tint.a, t.out, 1e-4) << t.in;
        EXPECT_EQ(w->body()->tint, w->water_tint);
    }
    w->set_water_line(900);
    EXPECT_EQ(w->body()->position(), Vec2(-1800, 900));
    // The body reaches down to y = 2100, 1200 px below a line at 900. With the line at 2093 only 7
    // px would remain, and the least height of 8 applies.
    EXPECT_DOUBLE_EQ(w->body()->size.y, 1200.0);
    EXPECT_DOUBLE_EQ(w->body()->size.x, 7200.0);
    w->set_water_line(2093);
    EXPECT_DOUBLE_EQ(w->body()->size.y, 8.0);
    w->set_water_line(620);
    // Ten seconds, enough for new bubbles to join the first ten without going past the limit of
    // 28.
    tree.step(600);
    EXPECT_LE(w->bubbles().size(), 28u);
    EXPECT_GT(w->bubbles().size(), 10u);
    // Raising the water drops every bubble not 2 px under the new line.
    w->set_water_line(800);
    tree.step(1);
    for (const auto& b : w->bubbles()) EXPECT_GT(b.pos.y, 802.0);
}

TEST(WaterPlane, DrawsBandsLinesFoamSparklesAndBubbles) {
    WaterPlane w;
    w.setup(800, 600, 400);
    Canvas c;
    w.draw(c);
    // Out of any view, the whole surface: each band a strip of quads under its line.
    const auto bands = c.all<CanvasMesh>();
    ASSERT_EQ(bands.size(), 2u);
    // The surface is sampled every 8 px from 1800 px left of the map to 1800 px right of it: 4400
    // / 8 + 1 = 551 points. A band has two points per sample and six indices, two triangles, for
    // each of the 550 gaps.
    const std::size_t samples = (800 + 3600) / 8 + 1;
    EXPECT_EQ(bands[0]->points.size(), 2 * samples);
    EXPECT_EQ(bands[0]->indices.size(), 6 * (samples - 1));
    EXPECT_DOUBLE_EQ(bands[0]->points[1].y, 418.0);
    EXPECT_DOUBLE_EQ(bands[1]->points.back().y, 412.0);
    EXPECT_DOUBLE_EQ(bands[0]->points.front().x, -1800.0);
    EXPECT_DOUBLE_EQ(bands[0]->points.back().x, 800.0 + 1800.0);
    const auto lines = c.all<CanvasPolyline>();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1]->points.size(), samples);
    // Checks six of the 551 samples. No frame has been stepped, so the waves are taken at time
    // zero.
    for (std::size_t k = 0; k < samples; k += 97) {
        const double x = -1800.0 + 8.0 * k;
        EXPECT_NEAR(lines[1]->points[k].y,
                    400.0 + WaterPlane::wave(x, 0.041, 4.1, 4.2, 0.0) + WaterPlane::wave(x, 0.019, -1.7, 3.5, 0.0) - 1.0,
                    1e-9);
    }
    EXPECT_DOUBLE_EQ(lines[0]->width, 4.0);
    EXPECT_DOUBLE_EQ(lines[1]->width, 2.6);
    EXPECT_TRUE(lines[0]->antialiased);
    // Every third sample carries foam, rounded up: 551 samples make 184 spots of two circles each.
    // With 12 sparkles and two circles for each of the ten bubbles that comes to 400.
    const std::size_t foam = (samples + 2) / 3;
    EXPECT_EQ(c.all<CanvasCircle>().size(), foam * 2 + 12 + 2 * w.bubbles().size());
    EXPECT_EQ(c.all<CanvasArc>().size(), w.bubbles().size());
}

// Draws a plane or body kept out of the tree, which therefore draws the whole sea.
template <typename Sea>
class WholeSea : public Node2D {
public:
    // Holds a reference only, so the sea must stay alive while frames are drawn.
    explicit WholeSea(Sea& sea) : _sea(sea) {}
    // The sea is called without being in the tree itself. It finds no view to limit itself to and
    // draws its full width, yet appears under this node's transform.
    void draw(Canvas& c) override { _sea.draw(c); }

private:
    Sea& _sea;
};

// Renders one 640x360 frame off screen and returns its pixels. If no backend can be made it
// records a failure and returns nothing, which the caller's check for empty frames then catches.
std::vector<std::uint8_t> frame_of(SceneTree& tree) {
    auto backend = SdlRenderBackend::create_offscreen(640, 360);
    EXPECT_TRUE(backend);
    if (!backend) return {};
    Renderer renderer(*backend);
    renderer.render_frame(tree);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(backend->read_pixels(rgba, w, h));
    return rgba;
}

// The sea drawn for the view only looks, pixel for pixel, as the whole sea drawn under the same
// view, at the map's left end, in its middle, zoomed out, and looking down into the depths.
TEST(WaterPlane, DrawnForTheViewLooksAsTheWholeSea) {
    struct Case {
        const char* what;
        Vec2 position;
        double scale;
    };
    // Positions move the world and not the camera. For the depths, the map heights in view run
    // from 1300 / 1.7 = 765 to 1660 / 1.7 = 976, all below the water line at 620.
    const Case cases[] = {{"left end", {300, -400}, 1.0},
                          {"middle", {-1500, -450}, 1.0},
                          {"zoomed out", {-700, -150}, 0.45},
                          {"the depths", {-1200, -1300}, 1.7}};
    SceneTree nothing;
    Viewport::of(nothing).set_size({640, 360});
    // A picture of nothing at all. Two blank frames would be equal too, so the comparison proves
    // something only if the sea differs from this.
    const std::vector<std::uint8_t> empty = frame_of(nothing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> frames[2];
        for (int whole = 0; whole < 2; ++whole) {
            // The same seed in both passes puts the bubbles in the same places; otherwise the
            // frames would differ by chance. It has to be in force before setup creates them.
            ScopedCosmeticRandom bubbles(5);
            SceneTree tree;
            Viewport::of(tree).set_size({640, 360});
            auto* world = tree.root().add_child(std::make_unique<Node2D>("World"));
            world->set_position(c.position);
            world->set_scale({c.scale, c.scale});
            WaterPlane loose;
            if (whole) {
                loose.setup(3600, 900, 620);
                world->add_child(std::make_unique<WholeSea<WaterPlane>>(loose))->set_z_index(loose.z_index());
                // The body is a node of its own with its own position and isn't drawn by the
                // plane's draw, so it needs a second wrapper placed where the body stands.
                auto* body = world->add_child(std::make_unique<WholeSea<WaterBody>>(*loose.body()));
                body->set_position(loose.body()->position());
                body->set_z_index(loose.z_index());
            } else {
                world->add_child(std::make_unique<WaterPlane>())->setup(3600, 900, 620);
            }
            frames[whole] = frame_of(tree);
        }
        ASSERT_FALSE(frames[0].empty());
        EXPECT_TRUE(frames[0] == frames[1]);
        EXPECT_FALSE(frames[0] == empty);  // something of the sea is in every frame
    }
}

TEST(WeatherFX, NamesKindsAndDisplayNames) {
    struct Case {
        const char* name;
        WeatherFX::Kind kind;
        const char* shown;
        std::size_t count;
    };
    // Names are matched regardless of case and may be other words for a kind, as THUNDER is for
    // Storm. A word like "hail" ends up as Rain, not as clear weather.
    const Case cases[] = {{"THUNDER", WeatherFX::Kind::STORM, "Storm", 72},  {"MIST", WeatherFX::Kind::DRIZZLE, "Drizzle", 28},
                          {"", WeatherFX::Kind::CLEAR, "Clear", 0},          {"none", WeatherFX::Kind::CLEAR, "Clear", 0},
                          {"hail", WeatherFX::Kind::RAIN, "Rain", 48},       {"snow", WeatherFX::Kind::SNOW, "Snow", 40}};
    for (const Case& c : cases) {
        WeatherFX w;
        w.setup(3600, 900, c.name, nullptr, 620);
        EXPECT_EQ(w.kind, c.kind) << c.name;
        EXPECT_EQ(w.display_name(), c.shown) << c.name;
        EXPECT_EQ(w.particles().size(), c.count) << c.name;
        for (const auto& p : w.particles()) {
            EXPECT_GE(p.pos.y, -120.0);
            EXPECT_LE(p.pos.y, 270.0);
        }
    }
}

TEST(WeatherFX, ClearDrawsNothingAndNeverFlashes) {
    SceneTree tree;
    auto* w = tree.root().add_child(std::make_unique<WeatherFX>());
    w->setup(3600, 900, "clear");
    // Five seconds, longer than the usual wait between two flashes in a storm.
    tree.step(300);
    EXPECT_TRUE(w->particles().empty());
    EXPECT_EQ(w->flash_left(), 0.0);
    EXPECT_TRUE(drawn(*w).empty());
}

TEST(WeatherFX, WindDriftPerKind) {
    struct Case {
        const char* name;
        double wind, drift;
    };
    // The drift is the wind times a factor for the kind, sign included: 40 for snow, 140 for storm
    // and 90 for rain, where -0.5 gives -45.
    for (const Case& c : {Case{"snow", 1.0, 40.0}, Case{"storm", 1.0, 140.0}, Case{"rain", -0.5, -45.0}}) {
        WeatherFX w;
        w.setup(3600, 900, c.name);
        // Until a wind source is set, the air is still.
        EXPECT_DOUBLE_EQ(w.wind_drift(), 0.0);
        w.set_wind_source([&] { return c.wind; });
        EXPECT_DOUBLE_EQ(w.wind_drift(), c.drift) << c.name;
    }
}

TEST(WeatherFX, RisingWaterEndsParticlesAndOnlyRainSplashes) {
    ScopedCosmeticRandom seeded(11);
    for (const char* kind : {"rain", "snow"}) {
        SceneTree tree;
        auto* w = tree.root().add_child(std::make_unique<WeatherFX>());
        w->setup(3600, 900, kind, nullptr, 620);
        // Particles start no higher than -120, so a line at -200 puts all of them under water in
        // the very next frame.
        w->set_water_line(-200);  // above every particle
        tree.step(1);
        for (const auto& p : w->particles()) EXPECT_LE(p.pos.y, -20.0 + 10.0);  // all remade at the top
        if (std::string(kind) == "snow") EXPECT_TRUE(w->splashes().empty());
        else EXPECT_FALSE(w->splashes().empty());
        // A splash made this frame has aged with the frame already.
        for (const auto& s : w->splashes()) EXPECT_NEAR(s.age, 1.0 / 60.0, 1e-9);
        // Particles that hit the water are remade, not removed, so the number for the kind holds.
        EXPECT_EQ(w->particles().size(), std::string(kind) == "snow" ? 40u : 48u);
    }
}

TEST(WeatherFX, StormFlashesAboutEveryThreeSeconds) {
    ScopedCosmeticRandom seeded(5);
    SceneTree tree;
    auto* w = tree.root().add_child(std::make_unique<WeatherFX>());
    w->setup(3600, 900, "storm");
    int flashes = 0;
    bool was = false;
    for (int i = 0; i < 60 * 300; ++i) {
        tree.step(1);
        const bool on = w->flash_left() > 0.0;
        // Counts the moment a flash begins. It stays lit for several frames and would otherwise be
        // counted once for each.
        if (on && !was) {
            ++flashes;
            EXPECT_LE(w->flash_left(), 0.14);
        }
        was = on;
    }
    // At one flash per 2.9 s about 103 are due in 300 s. The waits are random, so anything from 63
    // to 144 is accepted.
    EXPECT_GT(flashes, 300 / 2.9 * 0.6);
    EXPECT_LT(flashes, 300 / 2.9 * 1.4);
}

}  // namespace
}  // namespace zorps
