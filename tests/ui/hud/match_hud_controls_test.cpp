/*
 * Drives a HUD built by the fixture with direct calls, clicks, keys and touches, then checks its
 * labels, visibility, focus and signals. SetUp picks the layout: one class runs the desktop form,
 * the other the touch form, which adds the zoom slider and the stick. Input that the interface
 * does not take ends up in `probe->seen`, which is how a test tells a press the HUD kept from one
 * that went on to the game. Time moves through `tree.step` and `tree.step_seconds`, so fades,
 * tooltips and freshly shown boxes need those calls before they are read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/button.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "hud_fixture.hpp"
#include "ui/hud/result_card.hpp"
#include "ui/hud/touch_controls.hpp"
#include "ui/hud/touch_stick.hpp"
#include "weapons/weapon_panel.hpp"

namespace zorps {
namespace {

using test::HudFixture;

class HudControls : public HudFixture {
protected:
    void SetUp() override { make_hud(false); }
};

// The second banner starts at 0.5 s with 1.55 s of its own, so it stays opaque until 2.05 s.
// Opaque at 2.0 s, part faded at 2.2 s and gone by 2.47 s shows that neither the first banner's
// 1.6 s nor its start time carries over.
TEST_F(HudControls, ALaterBannerReplacesTheFirstAndKeepsItsOwnTimes) {
    hud->flash_banner("YOUR TURN! \u00b7 Zip", 1.6);
    tree.step_seconds(0.5);
    hud->flash_banner("RETREAT!", 1.55, {1.0, 0.4, 0.3});
    EXPECT_EQ(hud->banner_label()->text(), "RETREAT!");
    EXPECT_EQ(hud->banner_font_size(), 34);
    EXPECT_EQ(hud->banner_label()->get_theme_color("font_color"), (Color{1.0, 0.4, 0.3}));
    tree.step_seconds(1.5);  // 2.0 s after the first call
    EXPECT_DOUBLE_EQ(hud->banner_alpha(), 1.0);
    tree.step_seconds(0.2);  // 2.2 s: fading
    EXPECT_GT(hud->banner_alpha(), 0.0);
    EXPECT_LT(hud->banner_alpha(), 1.0);
    EXPECT_TRUE(hud->banner_label()->visible());
    tree.step_seconds(0.27);  // 2.47 s
    EXPECT_FALSE(hud->banner_label()->visible());
}

// Size follows the wording, not the caller. "CPU TURN" stays large with a name after it, while
// "NOW FIRING" is small although it contains "FIRING", so a plain substring search would fail
// here.
TEST_F(HudControls, TurnAndComputerBannersAreLargeOthersAreNot) {
    struct Case {
        const char* text;
        int size;
    };
    for (const Case c : {Case{"YOUR TURN", 48}, Case{"CPU TURN \u00b7 Frost", 48}, Case{"THINKING\u2026", 48},
                         Case{"FIRING", 48}, Case{"RETREAT!", 34}, Case{"NOW FIRING", 34}}) {
        hud->flash_banner(c.text);
        EXPECT_EQ(hud->banner_label()->get_theme_font_size("font_size"), c.size) << c.text;
    }
}

// The box label and the help line are both chosen from the weapon's display name. Homing is
// weighed before earthquake, as "Homing Earthquake" shows by taking the lock-target text, and
// Teleport shares the strike help.
TEST_F(HudControls, TargetingBoxTextsFollowTheWeaponKind) {
    struct Case {
        const char* name;
        const char* label;
        const char* help_start;
    };
    for (const Case c : {Case{"Homing Missile", "HOMING MISSILE \u2014 pan, click to lock target", "HOMING \u00b7"},
                         Case{"Earthquake", "EARTHQUAKE \u2014 pan to scout, click / FIRE to shake", "EARTHQUAKE \u00b7"},
                         Case{"Air Strike", "AIR STRIKE \u2014 pan camera, click / FIRE to drop", "STRIKE \u00b7"},
                         Case{"Teleport", "TELEPORT \u2014 pan camera, click / FIRE to drop", "STRIKE \u00b7"},
                         Case{"Homing Earthquake", "HOMING EARTHQUAKE \u2014 pan, click to lock target", "HOMING \u00b7"}}) {
        hud->set_strike_targeting(true, c.name);
        EXPECT_TRUE(hud->targeting_box()->visible());
        EXPECT_EQ(hud->targeting_label()->text(), c.label);
        // `rfind` with position 0 can match at the start alone, so this is a prefix test; the rest
        // of the help line is free to change.
        EXPECT_EQ(hud->help_text().rfind(c.help_start, 0), 0u) << hud->help_text();
    }
    // Turning targeting off hides the box and restores the normal help, but leaves the last label
    // text in place. Visibility, not an empty label, tells whether targeting is on.
    hud->set_strike_targeting(false);
    EXPECT_FALSE(hud->targeting_box()->visible());
    EXPECT_EQ(hud->help_text(), MatchHUD::DESKTOP_HELP);
    EXPECT_EQ(hud->targeting_label()->text(), "HOMING EARTHQUAKE \u2014 pan, click to lock target");
}

TEST_F(HudControls, ButtonsRaiseTheirSignalsAndThePressNeverReachesTheGame) {
    int recenter = 0;
    std::vector<double> zooms;
    hud->focus_zorp_pressed.connect([&] { ++recenter; });
    hud->zoom_requested.connect([&](double s) { zooms.push_back(s); });
    click(centre_of(*hud->recenter_button()));
    click(centre_of(*hud->zoom_out_button()));
    click(centre_of(*hud->zoom_in_button()));
    EXPECT_EQ(recenter, 1);
    // The signal carries a direction, -1 for out and 1 for in, in the order the buttons were
    // clicked; it is not a zoom level.
    EXPECT_EQ(zooms, (std::vector<double>{-1.0, 1.0}));
    EXPECT_TRUE(probe->seen.empty());
    // None of them takes the keyboard focus.
    EXPECT_EQ(gui().focus_owner(), nullptr);
    // A click on the open map goes to the game.
    click({640.0, 400.0});
    // One click is a press and a release, and both reach the probe: two events for the map, then
    // four in total once the clock is clicked as well.
    EXPECT_EQ(probe->seen.size(), 2u);
    // So does one on the readouts of the top bar.
    click(centre_of(*hud->clock_label()));
    EXPECT_EQ(probe->seen.size(), 4u);
}

TEST_F(HudControls, TargetingBoxButtonsRecenterAndCancel) {
    int recenter = 0, cancel = 0;
    hud->focus_zorp_pressed.connect([&] { ++recenter; });
    hud->cancel_strike_pressed.connect([&] { ++cancel; });
    hud->set_strike_targeting(true, "Air Strike");
    // The box was hidden until now, so a step runs before the centres of its buttons are read as
    // click positions.
    tree.step(1);
    auto* recenter_b = dynamic_cast<Button*>(hud->targeting_box()->find_child("RECENTER"));
    auto* cancel_b = dynamic_cast<Button*>(hud->targeting_box()->find_child("CANCEL"));
    ASSERT_TRUE(recenter_b && cancel_b);
    click(centre_of(*recenter_b));
    click(centre_of(*cancel_b));
    EXPECT_EQ(recenter, 1);
    EXPECT_EQ(cancel, 1);
}

// The desktop layout has no zoom slider, yet the sync call may still come. It must cope with the
// null slider and raise no report.
TEST_F(HudControls, SyncWithoutASliderDoesNothing) {
    int reports = 0;
    hud->zoom_slider_changed.connect([&](double) { ++reports; });
    hud->sync_zoom_controls(2.5);
    EXPECT_EQ(reports, 0);
}

// The victory flag outranks the title: "DRAW" with the flag set takes the victory colour, and the
// draw colour needs the flag clear. The same card is shown again for each case without being
// hidden, so a call must reset whatever the last one left.
TEST_F(HudControls, ResultsFormShowsContinueFocusedAndColoursTheTitle) {
    struct Case {
        const char* title;
        bool victory;
        Color color;
    };
    for (const Case c : {Case{"VICTORY", true, ResultCard::VICTORY_COLOR}, Case{"DRAW", false, ResultCard::DRAW_COLOR},
                         Case{"DRAW", true, ResultCard::VICTORY_COLOR}, Case{"DEFEAT", false, ResultCard::DEFEAT_COLOR}}) {
        hud->show_results(c.title, "Scarlet Swarm wins", c.victory);
        const ResultCard* card = hud->result_card();
        EXPECT_TRUE(card->visible());
        EXPECT_EQ(card->title()->get_theme_color("font_color"), c.color) << c.title;
        EXPECT_FALSE(card->detail()->visible());
        EXPECT_TRUE(card->continue_button()->visible());
        EXPECT_FALSE(card->watch_button()->visible());
        EXPECT_TRUE(card->continue_button()->has_focus());
    }
    // The detail line depends on the list of awards, joined by line breaks. Without awards it
    // stays hidden, even when a winner text is given as above.
    hud->show_results("VICTORY", "", true, {"Sharpshooter: Zip", "Demolisher: Bo"});
    EXPECT_TRUE(hud->result_card()->detail()->visible());
    EXPECT_EQ(hud->result_card()->detail()->text(), "Sharpshooter: Zip\nDemolisher: Bo");
}

// The card starts fully transparent and is opaque within 0.4 s. Its left edge is (1280 - 560) / 2
// = 360. The top takes 0.38 of the free height, counting the card as at least 360 tall: at 360 or
// less that is 360 * 0.38 = 136.8.
TEST_F(HudControls, ResultCardFadesInAndSitsAboveTheMiddle) {
    hud->show_results("VICTORY", "", true);
    EXPECT_DOUBLE_EQ(hud->result_card()->modulate().a, 0.0);
    tree.step_seconds(0.2);
    EXPECT_GT(hud->result_card()->modulate().a, 0.3);
    tree.step_seconds(0.2);
    EXPECT_DOUBLE_EQ(hud->result_card()->modulate().a, 1.0);
    const Rect2 r = hud->result_card()->rect();
    EXPECT_DOUBLE_EQ(r.size.x, 560.0);
    EXPECT_DOUBLE_EQ(r.position.x, 360.0);
    EXPECT_NEAR(r.position.y, (720.0 - std::max(360.0, r.size.y)) * 0.38, 1e-9);
    // A width of 500 cannot hold the 560 card, so it shrinks to 468, which leaves 32 in all for
    // the margins.
    EXPECT_DOUBLE_EQ(ResultCard::card_width(500.0), 468.0);
}

// Showing the card gives Continue the focus while Space is still down. Neither the repeats nor the
// release of that earlier press may count as a confirm, or a player charging a shot would dismiss
// the result unseen. The third argument of `key` marks a repeat.
TEST_F(HudControls, ContinueIgnoresAConfirmAlreadyHeldWhenTheCardOpens) {
    int pressed = 0;
    hud->results_continue_pressed.connect([&] { ++pressed; });
    key(key::SPACE, true);  // charging a shot with the key that also confirms
    key(key::SPACE, true, true);
    hud->show_results("DEFEAT", "", false);
    key(key::SPACE, true, true);  // the held key repeats
    key(key::SPACE, false);
    EXPECT_EQ(pressed, 0);
    // A fresh press does.
    key(key::RETURN, true);
    key(key::RETURN, false);
    EXPECT_EQ(pressed, 1);
}

// One card serves both forms. Pressing Watch raises its signal but leaves the card up, which is
// why Leave can still be clicked afterwards; putting the card away takes `hide_elimination`.
TEST_F(HudControls, EliminationFormOffersWatchAndLeaveThenTurnsIntoResults) {
    int watch = 0, leave = 0, cont = 0;
    hud->elimination_watch_pressed.connect([&] { ++watch; });
    hud->elimination_leave_pressed.connect([&] { ++leave; });
    hud->results_continue_pressed.connect([&] { ++cont; });
    hud->show_elimination("YOUR TEAM IS OUT", "Scarlet Swarm is out");
    const ResultCard* card = hud->result_card();
    EXPECT_EQ(card->title()->get_theme_color("font_color"), ResultCard::ELIMINATED_COLOR);
    EXPECT_EQ(card->detail()->text(), ResultCard::ELIMINATION_DETAIL);
    EXPECT_FALSE(card->continue_button()->visible());
    EXPECT_TRUE(card->watch_button()->has_focus());
    tree.step_seconds(0.5);
    key(key::RETURN, true);
    key(key::RETURN, false);
    EXPECT_EQ(watch, 1);
    click(centre_of(*card->leave_button()));
    EXPECT_EQ(leave, 1);
    hud->hide_elimination();
    EXPECT_FALSE(card->visible());

    hud->show_elimination("YOUR TEAM IS OUT", "");
    // Results arrive while the elimination form is still open. The buttons swap and the focus
    // moves to Continue, and the swap itself must not raise the continue signal.
    hud->show_results("DEFEAT", "", false);
    EXPECT_TRUE(card->continue_button()->visible());
    EXPECT_FALSE(card->leave_button()->visible());
    EXPECT_TRUE(card->continue_button()->has_focus());
    EXPECT_EQ(cont, 0);
}

TEST_F(HudControls, WeaponPanelOpensOnTheCloseButtonAndAChoiceClosesIt) {
    std::vector<std::string> chosen;
    hud->weapon_selected.connect([&](const std::string& id) { chosen.push_back(id); });
    EXPECT_FALSE(hud->weapon_panel_open());
    hud->toggle_weapon_panel();
    EXPECT_TRUE(hud->weapon_panel_open());
    // Before an ammo source is bound the buttons show bare names.
    EXPECT_EQ(hud->_weapons->weapon_buttons().front().second->text(),
              weapons->get_weapon(hud->_weapons->weapon_buttons().front().first).display_name);
    EXPECT_TRUE(hud->_weapons->close_button()->has_focus());
    tree.step(1);
    Button* grenade = hud->_weapons->weapon_button("culture_grenade");
    ASSERT_NE(grenade, nullptr);
    // Back to the top of the list, then a step, so that the centre read below is where the button
    // now lies and the click can land on it.
    hud->_weapons->scroll()->set_scroll({});
    tree.step(1);
    click(centre_of(*grenade));
    EXPECT_EQ(chosen, (std::vector<std::string>{"culture_grenade"}));
    EXPECT_FALSE(hud->weapon_panel_open());
    // The choice closes the panel during the click, yet no part of that click may fall through to
    // the map behind it.
    EXPECT_TRUE(probe->seen.empty());
    hud->toggle_weapon_panel();
    hud->toggle_weapon_panel();
    EXPECT_FALSE(hud->weapon_panel_open());
}

// Tab has two routes to the panel here: as accept on the focused launcher, and through the
// unhandled-key toggle. If one press took both, the panel would open and close again at once, so
// finding it open proves a single toggle.
TEST_F(HudControls, LauncherWithTheFocusTogglesOncePerPressWhenAcceptSharesTheToggleKey) {
    // The match toggles the panel on Tab among the keys nothing on the interface took.
    struct TabToggle : Node {
        MatchHUD* hud;
        explicit TabToggle(MatchHUD* h) : Node("TabToggle"), hud(h) {}
        void unhandled_input(const InputEvent& e) override {
            // Repeats are skipped, since a held key would otherwise flip the panel over and over.
            if (e.type == InputEvent::Type::Key && e.pressed && !e.echo && e.keycode == key::TAB)
                hud->toggle_weapon_panel();
        }
    };
    tree.root().emplace_child<TabToggle>(hud);
    tree.extension<InputMap>().action_add_binding("ui_accept", InputBinding::key(key::TAB));
    hud->launcher()->grab_focus();
    key(key::TAB, true);
    tree.step(1);
    key(key::TAB, false);
    tree.step(1);
    EXPECT_TRUE(hud->weapon_panel_open());
    // The panel's Close button has the focus now; the next press closes it, once.
    key(key::TAB, true);
    tree.step(1);
    key(key::TAB, false);
    EXPECT_FALSE(hud->weapon_panel_open());
}

// Blocking matches what takes a click: buttons and the open panel do, the clock readout does not.
// The point 4 px inside the panel's corner shows that its bare edge blocks too.
TEST_F(HudControls, PointerOverButtonsAndThePanelBlocksTheMap) {
    EXPECT_TRUE(hud->is_pointer_over_blocking_ui(centre_of(*hud->launcher())));
    EXPECT_FALSE(hud->is_pointer_over_blocking_ui({640.0, 400.0}));
    EXPECT_FALSE(hud->is_pointer_over_blocking_ui(centre_of(*hud->clock_label())));
    hud->toggle_weapon_panel();
    tree.step(1);
    const Rect2 r = hud->_weapons->canvas_rect();
    EXPECT_TRUE(hud->is_pointer_over_blocking_ui(r.position + Vec2{4.0, 4.0}));
}

// The box is centred on 640, half the view's width. The 400 bar leaves 40 of the 440 width beside
// it, so the rim point at x 4, y 21 lies outside the bar and at half the box's height. It must
// block all the same, or a click just beside the bar would reach the map.
TEST_F(HudControls, ThePowerBoxIsFourFortyByFortyTwoAndAllOfItRestsOnTheInterface) {
    hud->set_charge(0.5);
    tree.step(1);
    gui().layout_now();
    const Rect2 box = hud->power_box()->canvas_rect();
    EXPECT_DOUBLE_EQ(hud->power_box()->size().x, 440.0);
    EXPECT_DOUBLE_EQ(hud->power_box()->size().y, 42.0);
    EXPECT_NEAR(box.center().x, 640.0, 0.5);
    const Rect2 bar = hud->power_bar()->canvas_rect();
    EXPECT_DOUBLE_EQ(hud->power_bar()->size().x, 400.0);
    EXPECT_DOUBLE_EQ(hud->power_bar()->size().y, 16.0);
    EXPECT_TRUE(box.encloses(bar));
    // The bar, the caption above it and the rim beside it.
    for (const Vec2 p : {bar.center(), Vec2{box.center().x, box.position.y + 6.0}, box.position + Vec2{4.0, 21.0}})
        EXPECT_TRUE(hud->is_pointer_over_blocking_ui(p)) << p.x << "," << p.y;
    hud->set_charge(0.0, false);
    tree.step(1);
    EXPECT_FALSE(hud->is_pointer_over_blocking_ui(bar.center())) << "a hidden box is map";
}

TEST_F(HudControls, ATooltipGoesWhenItsButtonIsChosenOrCovered) {
    // Rests the pointer on a spot for a second, long enough for a tooltip to appear.
    const auto hover = [&](Vec2 at) {
        tree.dispatch_input(InputEvent::mouse_motion(at, {}));
        tree.step_seconds(1.0);
    };
    const auto open_panel = [&] {
        hud->toggle_weapon_panel();
        hud->_weapons->scroll()->set_scroll({});
        tree.step(1);
    };
    open_panel();
    Button* grenade = hud->_weapons->weapon_button("culture_grenade");
    ASSERT_NE(grenade, nullptr);
    hover(centre_of(*grenade));
    ASSERT_TRUE(gui().tooltip_visible());
    EXPECT_EQ(gui().tooltip_shown(), grenade->tooltip_text());
    click(centre_of(*grenade));
    ASSERT_FALSE(hud->weapon_panel_open());
    tree.step(1);
    EXPECT_FALSE(gui().tooltip_visible()) << "still showing " << gui().tooltip_shown();
    // The pointer has not moved and the wait is twice the one that raised the tooltip, so a hidden
    // button still counted as hovered would bring it back.
    tree.step_seconds(2.0);
    EXPECT_FALSE(gui().tooltip_visible()) << "came back as " << gui().tooltip_shown();

    // The match ending while a weapon's tooltip shows takes the panel and the tooltip away.
    open_panel();
    hover(centre_of(*grenade));
    ASSERT_TRUE(gui().tooltip_visible());
    hud->show_results("VICTORY", "Scarlet Swarm wins", true);
    EXPECT_FALSE(hud->weapon_panel_open());
    tree.step(1);
    EXPECT_FALSE(gui().tooltip_visible()) << "still showing " << gui().tooltip_shown();
}

// While the card is up a new banner is recorded but not drawn: `banner_text` changes and the label
// stays hidden. Hiding the card does not have to revive it; the next flash shows as usual.
TEST_F(HudControls, NoBannerShowsThroughTheCard) {
    hud->flash_banner("VICTORY", 2.2);
    ASSERT_TRUE(hud->banner_label()->visible());
    hud->show_results("VICTORY", "Scarlet Swarm wins", true);
    EXPECT_FALSE(hud->banner_label()->visible());
    hud->flash_banner("CRATE!", 1.0);
    EXPECT_FALSE(hud->banner_label()->visible());
    EXPECT_EQ(hud->banner_text(), "CRATE!");
    // Once the elimination card is put away, banners show again.
    hud->show_elimination("YOUR TEAM IS OUT", "Scarlet Swarm is gone");
    hud->hide_elimination();
    hud->flash_banner("SPECTATING", 1.0);
    EXPECT_TRUE(hud->banner_label()->visible());
}

class HudTouchControls : public HudFixture {
protected:
    void SetUp() override { make_hud(true); }
};

// The sync clamps to the slider's range: 2.5 becomes 1.9 and 0.1 becomes 0.38. It stays silent,
// because a report would pass for the player's own move. The touch lands 1 px short of the right
// end, so the value is just under 1.9 and the check allows 0.03.
TEST_F(HudTouchControls, SliderReportsThePlayerButNotTheSync) {
    std::vector<double> reports;
    hud->zoom_slider_changed.connect([&](double v) { reports.push_back(v); });
    hud->sync_zoom_controls(2.5);
    EXPECT_DOUBLE_EQ(hud->zoom_slider()->value(), 1.9);
    hud->sync_zoom_controls(0.1);
    EXPECT_NEAR(hud->zoom_slider()->value(), 0.38, 1e-9);
    EXPECT_TRUE(reports.empty());
    const Rect2 r = hud->zoom_slider()->canvas_rect();
    touch(0, true, {r.end().x - 1.0, r.center().y});
    touch(0, false, {r.end().x - 1.0, r.center().y});
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back(), 1.9, 0.03);
}

// The aim button is clicked first to switch the stick's mode. Touching 10 px right of centre is
// enough to move the reticle right, with no drag needed.
TEST_F(HudTouchControls, StickInAimModeMovesTheReticleThroughTheHud) {
    std::vector<Vec2> moved;
    hud->reticle_moved.connect([&](Vec2 v) { moved.push_back(v); });
    click(centre_of(*hud->touch_controls()->aim_button()));
    const Control& stick = *hud->touch_controls()->stick();
    const Vec2 c = centre_of(stick);
    touch(1, true, c + Vec2{10.0, 0.0});
    ASSERT_FALSE(moved.empty());
    EXPECT_GT(moved.back().x, 0.0);
}

}  // namespace
}  // namespace zorps
