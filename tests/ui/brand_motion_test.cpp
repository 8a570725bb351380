/*
 * Tests the floating motion of brand controls and the spinning logo that covers the screen. The
 * fixture supplies a scene tree with one canvas layer and a temporary resource folder that holds a
 * logo or nothing. Tests advance time by stepping the tree, so positions can be compared with
 * exact formulas. The float's driver is found among the control's children, the spin's overlay
 * under the tree's root, and completions are recorded by callbacks.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/texture_rect.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/brand_float_driver.hpp"
#include "ui/brand_motion.hpp"
#include "ui/brand_spin_overlay.hpp"

namespace zorps {
namespace {

// Turns degrees into radians: the expected angles are written in degrees, while rotation() answers
// in radians.
constexpr double DEG = std::numbers::pi / 180.0;

class BrandMotionTest : public ::testing::Test {
protected:
    void SetUp() override { layer = tree.root().emplace_child<CanvasLayer>("Screen", 1); }
    // The resource roots live outside the fixture, so they are cleared here; otherwise a later
    // test would search a folder that has been removed.
    void TearDown() override { set_resource_roots({}); }

    // Resources that hold a small logo picture, or none.
    void use_logo(bool present) {
        if (present) {
            // Four bytes per pixel, all 200: the tests need a picture that decodes, not a certain
            // look.
            std::vector<std::uint8_t> px(8 * 8 * 4, 200);
            const auto png = encode_png_rgba(px, 8, 8, 8 * 4);
            std::filesystem::create_directories(dir / "assets/generated/brand");
            ASSERT_TRUE(write_file_atomic(dir / "assets/generated/brand/zorps_logo.png", png));
        }
        // Done in both cases, so "no logo" means an empty folder and not whatever roots were set
        // before.
        set_resource_roots({dir.path()});
    }
    static BrandFloatDriver* driver_of(Control& c) {
        return dynamic_cast<BrandFloatDriver*>(c.find_child(BrandFloatDriver::NAME, false));
    }
    // Searched afresh on each call, because overlays are replaced and freed while a test runs.
    // Null means that no spin is showing.
    BrandSpinOverlay* overlay() {
        return dynamic_cast<BrandSpinOverlay*>(tree.root().find_child(BrandMotion::SPIN_NAME, false));
    }

    // Declared before the tree, so it is destroyed after it and the folder outlives the nodes.
    testing::TempDir dir{"brand"};
    SceneTree tree;
    CanvasLayer* layer = nullptr;
};

TEST_F(BrandMotionTest, StrengthIsClampedAndASecondFloatChangesNothing) {
    struct Case {
        double asked, kept;
    };
    // Strength is kept between 0.35 and 2.0: 5.0 drops to 2.0, 0.1 rises to 0.35 and 1.2 passes
    // unchanged.
    for (const Case c : {Case{5.0, 2.0}, Case{0.1, 0.35}, Case{1.2, 1.2}}) {
        auto* target = layer->emplace_child<Panel>();
        BrandMotion::attach_float(target, c.asked);
        // Asks for another strength on purpose, so that both a second driver and an overwritten
        // value would show.
        BrandMotion::attach_float(target, 1.0);
        int drivers = 0;
        for (const auto& ch : target->children()) drivers += ch->name() == BrandFloatDriver::NAME;
        EXPECT_EQ(drivers, 1);
        EXPECT_DOUBLE_EQ(driver_of(*target)->strength(), c.kept);
    }
    auto* label = layer->emplace_child<Label>("ZORPS");
    BrandMotion::attach_text_float(label, 1.2);
    // Text floats more gently: 1.2 asked comes out as 1.02, which is 0.85 times as much.
    EXPECT_DOUBLE_EQ(driver_of(*label)->strength(), 1.02);
    BrandMotion::attach_float(nullptr);  // ignored
}

TEST_F(BrandMotionTest, FloatBobsAroundTheRestingPlaceCapturedAfterLayout) {
    auto* logo = layer->emplace_child<Panel>("Logo");
    logo->set_position({100.0, 50.0});
    logo->set_size({200.0, 80.0});
    BrandMotion::attach_float(logo, 1.0);
    BrandFloatDriver* d = driver_of(*logo);
    // Nothing has been laid out yet, so there is no resting place to remember until the first
    // step.
    EXPECT_FALSE(d->captured());
    tree.step(1);
    ASSERT_TRUE(d->captured());
    EXPECT_FALSE(d->placed_by_offsets());
    // Half of the 200 x 80 size, so the panel turns and zooms about its centre.
    EXPECT_EQ(logo->pivot_offset(), (Vec2{100.0, 40.0}));
    EXPECT_EQ(logo->position(), (Vec2{100.0, 50.0}));

    tree.step(60);
    const double t = d->elapsed();
    // Sixty steps make one second, and the step that captured the place adds nothing to it.
    EXPECT_NEAR(t, 1.0, 1e-9);
    // At strength 1 the panel sways 2 px sideways and 5.5 px up and down, each at its own pace.
    EXPECT_NEAR(logo->position().x, 100.0 + 2.0 * std::sin(0.7 * t), 1e-9);
    EXPECT_NEAR(logo->position().y, 50.0 + 5.5 * std::sin(1.55 * t), 1e-9);
    EXPECT_NEAR(logo->rotation(), 2.2 * std::sin(0.85 * t) * DEG, 1e-12);
    // The absolute value lets the first term only enlarge, while the second swings both ways, so
    // the zoom stays between 0.988 and 1.030.
    const double zoom = 1.0 + 0.018 * std::fabs(std::sin(3.1 * t)) + 0.012 * std::sin(1.05 * t);
    EXPECT_NEAR(logo->scale().x, zoom, 1e-12);
}

TEST_F(BrandMotionTest, FloatMovesEdgeOffsetsOfAnchoredControlsAndOnlyTurnsBoxedOnes) {
    auto* title = layer->emplace_child<Label>("TITLE");
    title->set_anchors(0.5, 0.0, 0.5, 0.0);
    title->set_offsets(-100.0, 20.0, 100.0, 60.0);
    auto* row = layer->emplace_child<HBoxContainer>();
    auto* boxed = row->emplace_child<Panel>();
    boxed->set_custom_minimum_size({50.0, 50.0});
    BrandMotion::attach_float(title, 2.0);
    BrandMotion::attach_float(boxed, 2.0);
    tree.step(1);
    EXPECT_TRUE(driver_of(*title)->placed_by_offsets());
    const Vec2 boxed_at = boxed->position();
    tree.step(30);
    const double t = driver_of(*title)->elapsed();
    // Strength 2 doubles the amplitudes: 2 px becomes 4 sideways, and 5.5 px becomes 11 up and
    // down.
    EXPECT_NEAR(title->offset(Side::LEFT), -100.0 + 4.0 * std::sin(0.7 * t), 1e-9);
    EXPECT_NEAR(title->offset(Side::BOTTOM), 60.0 + 11.0 * std::sin(1.55 * t), 1e-9);
    // The container decides where its child sits, so the float leaves that position alone and
    // still turns the control.
    EXPECT_EQ(boxed->position(), boxed_at);
    EXPECT_NE(boxed->rotation(), 0.0);
}

TEST_F(BrandMotionTest, FloatEndsWithItsControl) {
    auto* logo = layer->emplace_child<Panel>();
    BrandMotion::attach_float(logo);
    tree.step(2);
    logo->queue_free();
    tree.step(2);
    // The driver is a child of the logo, so it goes with it and leaves nothing on the layer.
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(BrandMotionTest, SpinLogoSideFollowsTheSmallerSideClamped) {
    // The side is 0.42 of the smaller window side, held between 180 and 420: 720 gives 302.4, 1000
    // gives exactly 420, and 200 would give 84, so 180 is used.
    EXPECT_DOUBLE_EQ(BrandMotion::spin_logo_side(1280, 720), 302.4);
    EXPECT_DOUBLE_EQ(BrandMotion::spin_logo_side(1600, 1000), 420.0);
    EXPECT_DOUBLE_EQ(BrandMotion::spin_logo_side(300, 200), 180.0);
}

TEST_F(BrandMotionTest, WithoutALogoTheSpinCompletesAtOnce) {
    use_logo(false);
    int done = 0;
    BrandMotion::spin_out(layer, false, 1.0, [&] { ++done; });
    // The callback has run before spin_out() returns, so a caller that waits for it is not left
    // hanging.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(overlay(), nullptr);
    BrandMotion::spin_out(nullptr, true, 1.0, [&] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST_F(BrandMotionTest, ALostDrawSkipsTheSpin) {
    use_logo(true);
    // A draw of exactly 0 would pass a chance of 0; the seeded source gives none here.
    ScopedDefaultRandom seeded(7);
    int done = 0;
    // A chance of 0 and a negative one both lose, and a lost draw still reports completion.
    BrandMotion::spin_out(layer, false, 0.0, [&] { ++done; });
    BrandMotion::spin_out(layer, false, -1.0, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(overlay(), nullptr);
}

// The veil covers the window and the logo's side is a share of the window's own pixels, at any
// window size: 420 px in a 1920 x 1080 window, 252 px in an 800 x 600 one.
TEST_F(BrandMotionTest, TheSpinIsSizedInWindowPixels) {
    use_logo(true);
    for (const auto& [window, side] : {std::pair{Vec2{1920, 1080}, 420.0}, std::pair{Vec2{800, 600}, 252.0}}) {
        Viewport::of(tree).set_size(window);
        tree.step(1);
        BrandMotion::spin_out(layer, true, 1.0, [] {});
        BrandSpinOverlay* o = overlay();
        ASSERT_NE(o, nullptr);
        // Layout is run directly so that the rectangles can be read without moving the spin on in
        // time.
        GuiSystem::of(tree).layout_now();
        EXPECT_EQ(o->veil()->canvas_rect(), (Rect2{{}, window}));
        EXPECT_NEAR(o->logo()->size().x, side, 1e-9);
        // The logo's centre, not its left edge, lies on the middle of the window.
        EXPECT_NEAR(o->logo()->position().x + side * 0.5, window.x * 0.5, 1e-9);
        // Ends this round's spin and steps once, so that overlay() cannot find the old one in the
        // next round.
        BrandMotion::clear_spin(tree);
        tree.step(1);
    }
}

TEST_F(BrandMotionTest, SpinDarkensWhirlsAndCompletesOnceAfterItsTime) {
    use_logo(true);
    int done = 0;
    BrandMotion::spin_out(layer, false, 1.0, [&] { ++done; });
    BrandSpinOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), 120);
    // The veil takes pointer presses, while the logo in front lets them through to it.
    EXPECT_EQ(o->veil()->mouse_filter(), MouseFilter::STOP);
    EXPECT_EQ(o->logo()->mouse_filter(), MouseFilter::IGNORE);
    EXPECT_NEAR(o->logo()->size().x, 302.4, 1e-9);
    EXPECT_NEAR(o->logo()->rotation(), -220.0 * DEG, 1e-9);

    tree.step_seconds(0.5);
    EXPECT_NEAR(o->veil_alpha(), 0.72, 1e-9);
    EXPECT_NEAR(o->logo()->modulate().a, 1.0, 1e-9);
    // The back ease overshoots its scale of 1.15 before it settles.
    EXPECT_GT(o->logo()->scale().x, 1.15);
    EXPECT_EQ(done, 0);
    // This makes 0.86 s without completion, and the next 0.1 s makes 0.96 s with it, so the spin
    // ends between the two.
    tree.step_seconds(0.36);
    EXPECT_EQ(done, 0);
    tree.step_seconds(0.1);
    EXPECT_EQ(done, 1);
    tree.step(2);
    EXPECT_EQ(overlay(), nullptr);
    // A further second shows that the completion does not run again.
    tree.step_seconds(1.0);
    EXPECT_EQ(done, 1);
}

TEST_F(BrandMotionTest, ANewSpinRunsTheOlderCompletionFirstAndClearEndsOne) {
    use_logo(true);
    std::vector<int> order;
    BrandMotion::spin_out(layer, true, 1.0, [&] { order.push_back(1); });
    tree.step_seconds(0.3);
    BrandMotion::spin_out(layer, true, 1.0, [&] { order.push_back(2); });
    // The first completion runs inside the second spin_out() call, so a replaced spin does not
    // lose its callback.
    EXPECT_EQ(order, (std::vector<int>{1}));
    ASSERT_NE(overlay(), nullptr);
    BrandMotion::clear_spin(tree);
    // Clearing also runs the pending completion at once instead of dropping it.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Longer than a whole spin, so a timer left over from either one would have fired by now.
    tree.step_seconds(1.5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(BrandMotionTest, TheVeilKeepsPointerPressesFromTheScreenBelow) {
    use_logo(true);
    auto* under = layer->emplace_child<Panel>();
    under->set_size({1280.0, 720.0});
    BrandMotion::spin_out(layer);
    tree.step(1);
    GuiSystem& gui = GuiSystem::of(tree);
    // The panel below covers this point too, so the veil has to win by lying above it.
    EXPECT_EQ(gui.control_at({640.0, 360.0}), overlay()->veil());
}

}  // namespace
}  // namespace zorps
