/*
 * Drives a CameraFX inside a real SceneTree and pins its zoom, limits, edge scrolling, follow
 * modes, shake and lead to exact numbers. Where one calculation is under test its method is called
 * directly; where the camera's own per-frame work matters the tree is stepped in frames of 1/60 s.
 * State carries from call to call within a test: a user zoom stays locked until cleared, and
 * follow() changes limits, smoothing and the anchor. The order of the calls is therefore part of
 * what is tested.
 */
#include "sim/fx/camera_fx.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

using Mode = CameraFX::FollowMode;

// A tree with a 1280 x 720 viewport and a configured 3600 x 900 world.
struct CamFixture : ::testing::Test {
    SceneTree tree;
    CameraFX* cam = nullptr;
    void SetUp() override {
        Viewport::of(tree).set_size({1280, 720});
        // The centred pointer lies outside the edge-scroll band, so stepping the tree does not pan
        // the camera unless a test moves the pointer.
        Viewport::of(tree).set_pointer_position({640, 360});
        // The tree takes ownership; cam is a plain pointer that stays usable while the node is in
        // the tree.
        cam = tree.root().add_child(std::make_unique<CameraFX>());
        tree.step(1);
        cam->configure_limits(3600, 900);
        // The position is set after the limits because configure_limits() can itself move the
        // camera to keep the view in bounds.
        cam->set_position({1800, 400});
    }
    void pointer(Vec2 p) { Viewport::of(tree).set_pointer_position(p); }
};

// The limits pad the 3600 x 900 world by 1600 on the left and right, 1800 above and 900 below,
// which gives 3600 + 1600 = 5200 and 900 + 900 = 1800.
TEST_F(CamFixture, EntersAsCurrentSmoothedCamera) {
    EXPECT_TRUE(cam->is_current());
    EXPECT_TRUE(cam->smoothing_enabled());
    EXPECT_DOUBLE_EQ(cam->smoothing_speed(), 6.5);
    EXPECT_EQ(cam->limit_left(), -1600);
    EXPECT_EQ(cam->limit_top(), -1800);
    EXPECT_EQ(cam->limit_right(), 5200);
    EXPECT_EQ(cam->limit_bottom(), 1800);
}

TEST_F(CamFixture, UserZoomStepsClampAndLift) {
    cam->adjust_user_zoom(1);
    // One step multiplies by 1.14, so the starting zoom of 1.06 becomes 1.06 * 1.14 = 1.2084.
    EXPECT_NEAR(cam->user_zoom, 1.2084, 1e-4);
    EXPECT_TRUE(cam->user_zoom_locked);
    EXPECT_DOUBLE_EQ(cam->target_zoom(), cam->user_zoom);
    EXPECT_DOUBLE_EQ(cam->position().y, 400.0);  // zooming in does not move

    cam->clear_user_zoom();
    const double y0 = cam->position().y;
    cam->adjust_user_zoom(-1);
    EXPECT_NEAR(cam->user_zoom, 1.06 / 1.14, 1e-9);
    // Zooming out raises the camera by 160 units per unit of zoom lost: 1.06 - 0.9298 = 0.1302, so
    // about 20.8 units. Y grows downwards, hence y0 minus the new y.
    EXPECT_NEAR(y0 - cam->position().y, (1.06 - 1.06 / 1.14) * 160.0, 1e-9);

    // Forty steps are far more than the range needs: about 6 reach the 1.9 maximum from here and
    // 13 lead from there down to 0.38. The remaining steps show that the clamp holds.
    for (int i = 0; i < 40; ++i) cam->adjust_user_zoom(1);
    EXPECT_DOUBLE_EQ(cam->user_zoom, CameraFX::ZOOM_MAX);
    for (int i = 0; i < 40; ++i) cam->adjust_user_zoom(-1);
    EXPECT_DOUBLE_EQ(cam->user_zoom, CameraFX::ZOOM_MIN);
    EXPECT_GE(cam->position().y, -420.0);  // the lift stops at the scout box

    const double before = cam->user_zoom;
    cam->adjust_user_zoom(0.0);
    EXPECT_DOUBLE_EQ(cam->user_zoom, before);
    cam->set_user_zoom(7.0);
    EXPECT_DOUBLE_EQ(cam->user_zoom, 1.9);
    // Clearing releases the lock but still clamps the zoom it is given, so 0.1 ends at 0.38.
    cam->clear_user_zoom(0.1);
    EXPECT_DOUBLE_EQ(cam->user_zoom, 0.38);
    EXPECT_FALSE(cam->user_zoom_locked);
}

TEST_F(CamFixture, LockedZoomOverridesRequestsAndBiasesTheFollowPoint) {
    cam->set_user_zoom(0.5);
    auto* target = tree.root().add_child(std::make_unique<Node2D>("T"));
    target->set_position({1000, 500});
    // The follow request for 1.4 loses to the locked 0.5, and the user's value is not overwritten
    // either.
    cam->follow(target, 1.4);
    EXPECT_DOUBLE_EQ(cam->target_zoom(), 0.5);
    EXPECT_DOUBLE_EQ(cam->user_zoom, 0.5);
    // At zoom 0.5 the follow point sits 150 * 0.5 / 0.62, about 121 units, above the target: y is
    // about 379 instead of 500.
    EXPECT_NEAR(cam->_follow_point(target->position()).y, 500.0 - 150.0 * 0.5 / 0.62, 1e-9);
    // Unlocked, a request sets both.
    cam->clear_user_zoom();
    cam->set_zoom_target(1.4);
    EXPECT_DOUBLE_EQ(cam->target_zoom(), 1.4);
    EXPECT_DOUBLE_EQ(cam->user_zoom, 1.4);
}

TEST_F(CamFixture, EdgeScrollBand) {
    // Current and user zoom are both 0.5, so the expected divisor is the same for either.
    cam->set_zoom(0.5);
    cam->set_user_zoom(0.5);
    struct Case {
        Vec2 pointer;
        bool mobile;
        bool scrolls;
    };
    // The band reaches 36 pixels inward on desktop and stops short of 80 on mobile. On desktop a
    // pointer up to 8 pixels outside the viewport still scrolls, so 1288 counts, while -9 and 729
    // do not.
    const Case cases[] = {
        {{0, 360}, false, true},      {{36, 360}, false, true},   {{37, 360}, false, false},
        {{79, 360}, true, true},      {{80, 360}, true, false},   {{-8, 360}, false, true},
        {{-9, 360}, false, false},    {{1288, 360}, false, true}, {{640, 729}, false, false},
    };
    for (const Case& c : cases) {
        // From here the half view of 1280 x 720 units lies well inside the limits, so the world's
        // edge cannot shorten a move.
        cam->set_position({1800, 400});
        cam->mobile_build = c.mobile;
        pointer(c.pointer);
        const Vec2 before = cam->position();
        const bool moved = cam->_apply_edge_scroll(0.1);
        EXPECT_EQ(moved, c.scrolls) << c.pointer.x << "," << c.pointer.y;
        if (moved) {
            // The speed is 520 screen pixels per second, divided by the zoom to get world units:
            // 520 * 0.1 / 0.5 = 104.
            EXPECT_NEAR((cam->position() - before).length(), 520.0 * 0.1 / 0.5, 1e-9);
        }
    }
    // On the left edge the move is to the left at the full speed.
    cam->mobile_build = false;
    cam->set_position({1800, 400});
    pointer({0, 360});
    cam->_apply_edge_scroll(0.1);
    EXPECT_NEAR(cam->position().x, 1800.0 - 104.0, 1e-9);
    EXPECT_TRUE(cam->edge_panning());
    pointer({640, 360});
    cam->_apply_edge_scroll(0.1);
    EXPECT_FALSE(cam->edge_panning());
}

TEST_F(CamFixture, BlockingControlStopsEdgeScrollAndKeepsPanningFlag) {
    bool blocked = true;
    cam->pointer_over_blocking_control = [&] { return blocked; };
    pointer({0, 0});
    // pan_by() raises the panning flag, so the checks below can tell a flag left alone from one
    // that was cleared.
    cam->pan_by({1, 0});
    EXPECT_TRUE(cam->edge_panning());
    const Vec2 before = cam->position();
    EXPECT_FALSE(cam->_apply_edge_scroll(0.1));
    EXPECT_EQ(cam->position(), before);
    EXPECT_TRUE(cam->edge_panning());
    // With nothing blocking, a centred pointer would clear the flag; the blocking check comes
    // first and leaves it as it was.
    pointer({640, 360});
    EXPECT_FALSE(cam->_apply_edge_scroll(0.1));
    EXPECT_TRUE(cam->edge_panning());  // still blocked: unchanged
}

TEST_F(CamFixture, EdgeScrollDuringShotFollowReturnsToPlayfield) {
    auto* shell = tree.root().add_child(std::make_unique<Node2D>("Shell"));
    shell->set_position({1800, 300});
    // Shot mode widens the limits beyond the playfield's: 2800 instead of 1600 to the left and
    // 1215 instead of 900 below.
    cam->follow(shell, 0.98, Mode::SHOT, true);
    EXPECT_EQ(cam->limit_left(), -2800);
    EXPECT_EQ(cam->limit_bottom(), 900 + 1215);
    tree.step(4);  // snap frames run out
    pointer({0, 360});
    tree.step(1);
    EXPECT_EQ(cam->follow_target.get(), nullptr);
    EXPECT_EQ(cam->follow_mode, Mode::FULL);
    EXPECT_EQ(cam->limit_left(), -1600);
}

TEST_F(CamFixture, ShakeTakesTheLargerAndDecays) {
    // A fixed seed makes the random shake offset repeatable.
    ScopedCosmeticRandom seeded(7);
    cam->shake(20);
    cam->shake(8);
    EXPECT_DOUBLE_EQ(cam->shake_amount(), 20.0);
    cam->shake(30);
    EXPECT_DOUBLE_EQ(cam->shake_amount(), 30.0);
    tree.step(1);
    // Strength falls by 28 per second, about 0.467 per frame. After 64 frames 30 - 29.87 = 0.13 is
    // left, and frame 65 brings it to zero.
    EXPECT_NEAR(cam->shake_amount(), 30.0 - 28.0 / 60.0, 1e-9);
    EXPECT_LE(std::abs(cam->offset().x), 30.0);
    EXPECT_GT(cam->offset().length(), 0.0);
    // 30 / 28 s fades it out: 65 frames.
    tree.step(63);
    EXPECT_GT(cam->shake_amount(), 0.0);
    tree.step(1);
    EXPECT_DOUBLE_EQ(cam->shake_amount(), 0.0);
    tree.step(120);
    EXPECT_LT(cam->offset().length(), 0.01);
}

TEST_F(CamFixture, PunchHoldsItsGoalForHalfItsDuration) {
    cam->set_zoom(1.06);
    // Half of 0.22 s is 0.11 s, so the goal of 1.28 holds through frame 6 at 0.1 s and has ended
    // by frame 7.
    cam->punch_zoom(1.28, 0.22);
    // 6 frames (0.1 s) still inside the hold: the zoom keeps rising.
    double last = cam->zoom();
    for (int i = 0; i < 6; ++i) {
        tree.step(1);
        EXPECT_GT(cam->zoom(), last);
        last = cam->zoom();
    }
    tree.step(1);  // 0.1167 s: past the hold, the goal is back at 1.06
    EXPECT_LT(cam->zoom(), last);
}

TEST_F(CamFixture, ViewBoundsCentreSmallWorlds) {
    cam->set_zoom(0.1);  // view of 12800 x 7200: wider and taller than the padded world
    // Repeating the same limits makes the camera apply its bounds again at the new zoom. The view
    // exceeds the 6800 x 3600 padded world, so x goes to the world's middle and y to 42 % of its
    // height, 378.
    cam->configure_limits(3600, 900);
    EXPECT_DOUBLE_EQ(cam->position().x, 1800.0);
    EXPECT_DOUBLE_EQ(cam->position().y, 0.42 * 900.0);
    cam->set_zoom(1.0);
    cam->set_position({-5000, 5000});
    cam->_enforce_view_bounds();
    // At zoom 1 the half view is 640 x 360, so the centre stops that far inside the left and
    // bottom limits, at -960 and 1440.
    EXPECT_DOUBLE_EQ(cam->position().x, -1600.0 + 640.0);
    EXPECT_DOUBLE_EQ(cam->position().y, 900.0 + 900.0 - 360.0);
}

TEST_F(CamFixture, ShellLeadIsClamped) {
    auto* shell = tree.root().add_child(std::make_unique<CharacterBody2D>("Shell"));
    shell->add_to_group("projectiles");
    shell->velocity = {900, -600};
    shell->set_physics_process(false);
    cam->follow(shell, 0.98, Mode::SHOT);
    // The lead eases towards its goal, so 200 updates, about 3.3 s, let it settle within the
    // tolerance.
    for (int i = 0; i < 200; ++i) cam->_update_lead(1.0 / 60.0);
    EXPECT_NEAR(cam->lead().x, 160.0, 1e-6);
    EXPECT_NEAR(cam->lead().y, -90.0, 1e-6);
    // A slow creature gets no lead; a fast one leads by 0.12 of its speed, unclamped.
    auto* zorp = tree.root().add_child(std::make_unique<CharacterBody2D>("Zorp"));
    zorp->add_to_group("zorps");
    zorp->set_physics_process(false);
    zorp->velocity = {200, 0};
    cam->follow(zorp, 1.1, Mode::FULL);
    for (int i = 0; i < 200; ++i) cam->_update_lead(1.0 / 60.0);
    EXPECT_NEAR(cam->lead().length(), 0.0, 1e-9);
    zorp->velocity = {2000, 0};
    for (int i = 0; i < 200; ++i) cam->_update_lead(1.0 / 60.0);
    // 0.12 * 2000 = 240, which is above the 160 that caps the projectile's lead.
    EXPECT_NEAR(cam->lead().x, 240.0, 1e-6);
}

// _follow_point() changes the stored anchor as well as returning a point, so these calls depend on
// their order. The anchor starts at 300; the call at y 500 returns 500 but moves the anchor 35 %
// of the way, to 370, which the last call at y 300 then gets back.
TEST_F(CamFixture, HorizontalFollowNeverClimbs) {
    auto* t = tree.root().add_child(std::make_unique<Node2D>("T"));
    cam->set_position({1800, 300});
    t->set_position({1800, 300});
    cam->follow(t, 1.06, Mode::HORIZONTAL);
    EXPECT_DOUBLE_EQ(cam->_follow_point({1900, 100}).y, 300.0);  // rising: y kept
    const Vec2 p = cam->_follow_point({1900, 500});              // falling: lowered
    EXPECT_DOUBLE_EQ(p.y, 500.0);
    EXPECT_DOUBLE_EQ(p.x, 1900.0);
    EXPECT_DOUBLE_EQ(cam->_follow_point({1900, 300}).y, 300.0 + 0.35 * 200.0);  // anchor moved 35 %
}

TEST_F(CamFixture, SnappedFollowJumpsThenSmoothsAgain) {
    auto* t = tree.root().add_child(std::make_unique<Node2D>("T"));
    t->set_position({600, 200});
    cam->follow(t, 1.06, Mode::FULL, true);
    EXPECT_FALSE(cam->smoothing_enabled());
    EXPECT_EQ(cam->position(), Vec2(600, 200));
    EXPECT_DOUBLE_EQ(cam->smoothing_speed(), 9.0);
    // Smoothing stays off for a few frames after a snap, so the jump is not eased, then returns at
    // the normal speed.
    tree.step(3);
    EXPECT_TRUE(cam->smoothing_enabled());
    EXPECT_DOUBLE_EQ(cam->smoothing_speed(), 6.5);
    // A freed target is skipped, not cleared, and does not move the camera.
    t->queue_free();
    // queue_free() is deferred; this step lets the removal happen before the resting position is
    // read.
    tree.step(1);
    const Vec2 rest = cam->position();
    tree.step(5);
    EXPECT_EQ(cam->position(), rest);
    // Unsnapped change of target.
    auto* u = tree.root().add_child(std::make_unique<Node2D>("U"));
    cam->follow(u);
    EXPECT_DOUBLE_EQ(cam->smoothing_speed(), 7.5);
}

TEST_F(CamFixture, KeepPointOnScreenPansJustEnough) {
    cam->set_zoom(1.0);
    cam->set_position({1800, 400});
    // The point lies on the right edge, 640 from the centre. A margin of 110 allows at most 530,
    // so the camera moves right by 110.
    cam->keep_point_on_screen({1800 + 640, 400}, 110);
    EXPECT_DOUBLE_EQ(cam->position().x, 1800.0 + 110.0);
    EXPECT_TRUE(cam->edge_panning());
    const Vec2 p = cam->position();
    cam->keep_point_on_screen({p.x, p.y}, 110);
    EXPECT_EQ(cam->position(), p);
}

}  // namespace
}  // namespace zorps
