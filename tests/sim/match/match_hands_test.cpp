// The player's hands on a running match: aim, weapon choice, mark modes, the frame step and the
// hold-to-charge, driven by input events injected into a headless match frame by frame.
#include <gtest/gtest.h>

#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "ai/zorp_ai.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "services/input_bootstrap.hpp"
#include "sim/fx/camera_fx.hpp"
#include "match_fixture.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps::testing {
namespace {


// Tests push input events and then step the tree before checking the result. Call human_match
// first: it sets tm, and active() returns null until then.
class MatchHands : public MatchWorld {
protected:
    // A started local match whose every team is played by a person, on its first turn.
    MatchController* human_match() {
        // The bindings go into the tree's input map before the match starts, so the key codes sent
        // by key and tap have actions to reach.
        install_default_key_bindings(tree.extension<InputMap>());
        MatchController* mc = start_local(2);
        run_start_up(mc);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. run_start_up gives up after 600 frames, so this check is what reports a start-up
        // that never ended.
        EXPECT_TRUE(mc->startup_finished());
        for (TeamRecord& t : MatchProbe::match_teams(*mc)) t.is_ai = false;
        // Who steers is chosen at start-up; here every team is this machine's.
        MatchProbe::steering(*mc).choose(-1);
        tm = mc->turn_machine();
        // The turn holds still while the hands are tested: no clock, no landscape mine under a foot.
        tm->set_physics_process(false);
        for (Node* mine : tree.nodes_in_group("mines")) mine->queue_free();
        // The computer may already be thinking about the first turn; every hand here is a person's.
        if (ZorpAI* ai = ZorpAI::of(*mc)) ai->queue_free();
        // One frame for the queued removals of the mines and the computer player to take effect
        // before a test begins.
        step();
        return mc;
    }
    // Only pushes the event and runs no frame, so a test can put a press and its release into the
    // same frame.
    void key(std::int32_t code, bool down) { tree.push_input(InputEvent::key(code, down)); }
    // Press and release land in separate frames, so each tap advances the match by two frames,
    // about 0.033 s. Count them when a test depends on a grace time.
    void tap(std::int32_t code) {
        key(code, true);
        step();
        key(code, false);
        step();
    }
    void click(int button, Vec2 at, bool down) { tree.push_input(InputEvent::mouse_button(button, down, at)); }
    void step(int frames = 1) {
        tree.step(frames);
    }
    // Null before human_match has run and whenever the turn machine has no active creature, so
    // tests assert on it before using it.
    ZorpActor* active() const { return tm ? tm->active_zorp_as<ZorpActor>() : nullptr; }

    TurnMachine* tm = nullptr;
};

TEST_F(MatchHands, AimStartsAboveTheWaterAndStaysTwentyPixelsInside) {
    MatchController* mc = human_match();
    MatchAiming& aim = MatchProbe::aiming(*mc);
    const double water = mc->terrain()->water_line_y;
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->name(), "AimReticle");
    struct Case {
        Vec2 in, out;
    };
    // The world is 3600 x 900 and the margin 20, so x stays in 20..3580 and y in 20..880. Each
    // axis is clamped by itself: {3590, 10} becomes {3580, 20}, while {300, 400} is inside and
    // passes unchanged.
    const std::vector<Case> cases = {
        {{-50, -50}, {20, 20}}, {{5000, 5000}, {3580, 880}}, {{300, 400}, {300, 400}}, {{3590, 10}, {3580, 20}}};
    for (const Case& c : cases) EXPECT_EQ(aim._clamp_aim(c.in), c.out) << c.in.x << "," << c.in.y;
    // Nobody has moved the aim yet: it sits where the reticle was built.
    EXPECT_EQ(mc->aim_reticle_world(), aim._clamp_aim({0.5 * 3600, water - 120.0}));
    // A move far past the left edge must stop at the margin too, so the clamp holds for movement
    // and not just for direct calls.
    static_cast<MatchViewHost*>(mc)->move_aim({-99999, 0});
    EXPECT_EQ(mc->aim_reticle_world().x, 20.0);
}

TEST_F(MatchHands, NumberKeysPickWeaponsAndAShotSequenceRefusesAnother) {
    MatchController* mc = human_match();
    ASSERT_NE(active(), nullptr);
    // The digit key codes are consecutive, so NUM_1 + 2 is the 3 key. spore_bazooka comes last so
    // that the F1 check below starts from a known weapon.
    const std::vector<std::pair<std::int32_t, std::string>> keys = {
        {key::NUM_1 + 1, "culture_grenade"}, {key::NUM_1 + 2, "serum_shotgun"}, {key::NUM_1 + 3, "dynamite"},
        {key::NUM_1 + 4, "pilus_rope"}, {key::NUM_1, "spore_bazooka"}};
    for (const auto& [code, id] : keys) {
        tap(code);
        EXPECT_EQ(mc->selected_weapon_id(), id);
        // The choice has to reach the creature's own aim as well as the controller, or the two
        // would disagree about the weapon in hand.
        EXPECT_EQ(active()->aim().weapon, id);
    }
    // F1 cycles its panel, starting at its first weapon.
    tap(key::F1);
    const std::string first_f1 = mc->selected_weapon_id();
    EXPECT_NE(first_f1, "spore_bazooka");
    tap(key::F1);
    EXPECT_NE(mc->selected_weapon_id(), first_f1);
    tap(key::TAB);
    EXPECT_TRUE(MatchHUD::of(*mc)->weapon_panel_open());

    // Puts the turn in the middle of a shotgun sequence with two shots left, without firing. Key 1
    // would normally pick spore_bazooka; now the selection must end on the sequence's weapon and
    // the banner must tell how many shots remain.
    MatchProbe::turn_shots_left(*mc) = 2;
    MatchProbe::turn_shot_weapon(*mc) = "serum_shotgun";
    tap(key::NUM_1);
    EXPECT_EQ(mc->selected_weapon_id(), "serum_shotgun");
    EXPECT_NE(MatchHUD::of(*mc)->banner_text().find("2 LEFT"), std::string::npos);
}

TEST_F(MatchHands, AStrikeMarkStartsOffTheCreatureAndConfirmsAfterItsGrace) {
    MatchController* mc = human_match();
    ZorpActor* z = active();
    ASSERT_NE(z, nullptr);
    MatchAiming& aim = MatchProbe::aiming(*mc);
    CameraFX* cam = mc->camera();
    // The view centred on the creature, so the mark must be pushed away from it.
    cam->set_position(z->global_position());
    testing::MatchProbe::on_weapon_selected(*mc, "air_strike");
    EXPECT_TRUE(aim.strike_targeting());
    EXPECT_DOUBLE_EQ(aim.strike_input_grace(), 0.22);
    EXPECT_FALSE(z->input_enabled());
    EXPECT_TRUE(testing::MatchProbe::reticle_node(*mc)->visible());
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->style, AimReticle::Style::STRIKE);
    EXPECT_TRUE(MatchHUD::of(*mc)->strike_targeting());
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "CLICK DROP ZONE");
    EXPECT_DOUBLE_EQ(cam->target_zoom(), 0.7);
    const double zx = z->global_position().x;
    // The mark goes 220 px towards the middle of the map, x = 1800: a creature at 1000 gets 1220,
    // one at 2000 gets 1780. As the push is always inward, the 40..3560 clamp changes nothing for
    // a creature standing within the map.
    const double expected = std::clamp(zx < 1800.0 ? zx + 220.0 : zx - 220.0, 40.0, 3560.0);
    EXPECT_DOUBLE_EQ(aim.aim_reticle_world().x, expected);

    // Space during the grace does nothing; after it, it confirms.
    tap(key::SPACE);
    EXPECT_TRUE(aim.strike_targeting());
    // The tap above took about 0.033 s of the 0.22 s grace. Twenty more frames are a third of a
    // second, so the next press falls after it.
    step(20);
    tap(key::SPACE);
    EXPECT_FALSE(aim.strike_targeting());
    EXPECT_FALSE(MatchHUD::of(*mc)->strike_targeting());
}

TEST_F(MatchHands, TeleportAndHomingMarksEnterWithTheirOwnGraceStyleAndBanner) {
    MatchController* mc = human_match();
    ASSERT_NE(active(), nullptr);
    MatchAiming& aim = MatchProbe::aiming(*mc);
    testing::MatchProbe::on_weapon_selected(*mc, "mitosis_warp");
    EXPECT_TRUE(aim.teleport_targeting());
    EXPECT_DOUBLE_EQ(aim.teleport_input_grace(), 0.18);
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->style, AimReticle::Style::CROSS);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "CLICK TO WARP \u2014 AIR FALLS");
    EXPECT_DOUBLE_EQ(mc->camera()->target_zoom(), 0.78);

    // Picking another marking weapon must end the teleport mark first; two marks must not wait for
    // the same click.
    testing::MatchProbe::on_weapon_selected(*mc, "homing_antibody");
    EXPECT_FALSE(aim.teleport_targeting());
    EXPECT_TRUE(aim.homing_marking());
    EXPECT_TRUE(active()->input_enabled()) << "the creature may still walk and aim";
    EXPECT_EQ(testing::MatchProbe::reticle_node(*mc)->style, AimReticle::Style::HOMING);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "CLICK TARGET");
    EXPECT_FALSE(testing::MatchProbe::aiming(*mc).weapon_uses_charge()) << "no target armed yet";
    step(15);
    // The click takes screen coordinates, so the world point is converted with the current view.
    // This is done after the 15 frames because a camera that moved in between would make an older
    // screen point land elsewhere.
    const Vec2 screen = Viewport::of(tree).world_to_screen({900, 300});
    click(1, screen, true);
    step();
    EXPECT_FALSE(aim.homing_marking());
    EXPECT_TRUE(aim.homing_armed());
    EXPECT_NEAR(aim.homing_target().x, 900, 1e-6);
    // Charging depends on the target as well as the weapon: the same weapon refused it before the
    // click and allows it once a target is armed.
    EXPECT_TRUE(testing::MatchProbe::aiming(*mc).weapon_uses_charge());
    // The HUD's CANCEL ends the armed target.
    static_cast<MatchViewHost*>(mc)->cancel_mark();
    EXPECT_FALSE(aim.homing_armed());
}

TEST_F(MatchHands, HoldToChargeGivesATenthForATapAndFullForALongHold) {
    MatchController* mc = human_match();
    ZorpActor* z = active();
    ASSERT_NE(z, nullptr);
    MatchInput& input = MatchProbe::input(*mc);
    testing::MatchProbe::on_weapon_selected(*mc, "spore_bazooka");
    // Press and release inside one frame.
    key(key::SPACE, true);
    key(key::SPACE, false);
    step();
    EXPECT_FALSE(input.charging());
    // The charge starts at 0.1 and grows by 0.9 over the hold, so a press with no held time still
    // fires at a tenth instead of at nothing.
    EXPECT_NEAR(input.last_fired_charge(), 0.1, 1e-9);
}

TEST_F(MatchHands, ALongHoldChargesFullyShowsTheShotItWouldFireAndTicksAtMostFourTimesASecond) {
    MatchController* mc = human_match();
    ZorpActor* z = active();
    ASSERT_NE(z, nullptr);
    MatchInput& input = MatchProbe::input(*mc);
    testing::MatchProbe::on_weapon_selected(*mc, "spore_bazooka");
    key(key::SPACE, true);
    step();
    ASSERT_TRUE(input.charging());
    step(29);  // half a second held
    // A full hold takes 1.25 s, so half a second gives about 0.1 + 0.9 * 0.4 = 0.46. The formula
    // reads the input's own charge time, so a frame more or less does not matter.
    EXPECT_NEAR(z->aim().preview_charge, 0.1 + 0.9 * (input.charge_time() / 1.25), 1e-9);
    EXPECT_TRUE(MatchHUD::of(*mc)->charge_visible());
    step(90);  // two seconds in all, well past the full hold
    EXPECT_DOUBLE_EQ(input.charge_time(), 1.25);
    // Ticks follow the hold time, which runs on after the charge time has stopped at 1.25: two
    // seconds give 8 ticks, where the charge time would give 5. The 1e-9 keeps a hold a hair under
    // a multiple of 0.25 from losing a tick to rounding.
    EXPECT_EQ(input.ticks_played(), static_cast<int>(std::floor(input.hold_time() / 0.25 + 1e-9)));
    EXPECT_LE(input.ticks_played(), 8);
    key(key::SPACE, false);
    step();
    EXPECT_FALSE(input.charging());
    EXPECT_DOUBLE_EQ(input.last_fired_charge(), 1.0);
    EXPECT_FALSE(MatchHUD::of(*mc)->charge_visible());
}

TEST_F(MatchHands, SkipIsActedOnOncePerPress) {
    MatchController* mc = human_match();
    ZorpActor* first = active();
    ASSERT_NE(first, nullptr);
    MatchAiming& aim = MatchProbe::aiming(*mc);
    testing::MatchProbe::on_weapon_selected(*mc, "air_strike");
    step(20);
    ASSERT_TRUE(aim.strike_targeting());
    key(key::END, true);
    step();
    EXPECT_FALSE(aim.strike_targeting()) << "the press ends the mark";
    EXPECT_EQ(tm->state, TurnMachine::State::ACTIVE) << "and does not skip the turn as well";
    EXPECT_EQ(active(), first);
    // The key must come up before the tap below can count as a new press.
    key(key::END, false);
    step();
    tap(key::END);
    EXPECT_NE(tm->state, TurnMachine::State::ACTIVE) << "a second press skips";
}

TEST_F(MatchHands, AMarkModeEndsARunningCameraDragAndAnyReleaseEndsOne) {
    MatchController* mc = human_match();
    ASSERT_NE(active(), nullptr);
    MatchFrameLoop& frame = MatchProbe::frame_loop(*mc);
    mc->camera()->edge_scroll_enabled = true;
    click(3, {600, 300}, true);
    step();
    ASSERT_TRUE(frame.cam_drag_active());
    testing::MatchProbe::on_weapon_selected(*mc, "air_strike");
    // Checked without running a frame: choosing the weapon must end the drag itself, even though
    // the button has not been released.
    EXPECT_FALSE(frame.cam_drag_active());

    testing::MatchProbe::on_weapon_selected(*mc, "spore_bazooka");
    step();
    mc->camera()->edge_scroll_enabled = true;
    click(2, {600, 300}, true);
    step();
    ASSERT_TRUE(frame.cam_drag_active());
    // Switched off in mid-drag, before the release. If releases were handled only while edge
    // scrolling is on, the drag would stay stuck to the pointer.
    mc->camera()->edge_scroll_enabled = false;
    click(2, {620, 300}, false);
    step();
    EXPECT_FALSE(frame.cam_drag_active()) << "the release lands while edge scrolling is off";
}

TEST_F(MatchHands, APointerOnAControlNeitherPansZoomsNorConfirms) {
    MatchController* mc = human_match();
    ASSERT_NE(active(), nullptr);
    MatchAiming& aim = MatchProbe::aiming(*mc);
    testing::MatchProbe::on_weapon_selected(*mc, "air_strike");
    // Lets the strike's grace run out, so a click that does nothing can only have been stopped by
    // the control under the pointer.
    step(20);
    MatchHUD* hud = MatchHUD::of(*mc);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->recenter_button(), nullptr);
    const Vec2 on_button = hud->recenter_button()->canvas_rect().center();
    Viewport::of(tree).set_pointer_position(on_button);
    // The member is a callable that may be unset, so it is checked before the next line calls it.
    ASSERT_TRUE(mc->camera()->pointer_over_blocking_control);
    EXPECT_TRUE(mc->camera()->pointer_over_blocking_control()) << "edge panning asks the same test";
    const double zoom = mc->camera()->user_zoom;
    tree.push_input(InputEvent::mouse_wheel(on_button, {0, 1}));
    click(1, on_button, true);
    step();
    EXPECT_TRUE(aim.strike_targeting()) << "a click on a control does not drop the strike";
    EXPECT_DOUBLE_EQ(mc->camera()->user_zoom, zoom);
    click(1, on_button, false);
}

TEST_F(MatchHands, ZoomKeysAndWheelStepThePlayersZoom) {
    MatchController* mc = human_match();
    CameraFX* cam = mc->camera();
    const double before = cam->user_zoom;
    tree.push_input(InputEvent::mouse_wheel({640, 360}, {0, 1}));
    step();
    EXPECT_NEAR(cam->user_zoom, std::min(before * 1.14, 1.9), 1e-9);
    tap('-');
    // One wheel notch multiplies the zoom by 1.14 and the minus key undoes it, as in 1.0 to 1.14
    // and back. This holds only while the 1.9 cap is not reached, so the starting zoom must be
    // below about 1.66.
    EXPECT_NEAR(cam->user_zoom, before, 1e-9);
    EXPECT_TRUE(cam->user_zoom_locked);
}

TEST_F(MatchHands, SettleWaitsWhileACameraHoldRuns) {
    MatchController* mc = human_match();
    struct Case {
        double action, death;
        bool hold;
    };
    // An action hold of 0.12 or less does not delay the settle, but 0.13 does. The last case shows
    // that a death hold is enough alone. No frame runs between the cases, so the values set are
    // the ones judged.
    for (const Case c : {Case{0.0, 0.0, false}, Case{0.12, 0.0, false}, Case{0.13, 0.0, true}, Case{0.0, 0.5, true}}) {
        testing::MatchProbe::action_cam_left(*mc) = c.action;
        testing::MatchProbe::death_cam_left(*mc) = c.death;
        EXPECT_EQ(static_cast<TurnMachineHost*>(mc)->should_hold_settle(), c.hold) << c.action << " " << c.death;
    }
}

}  // namespace
}  // namespace zorps::testing
