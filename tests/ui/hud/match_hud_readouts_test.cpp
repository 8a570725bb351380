/*
 * Feeds the HUD's setters with values and reads back the text, colours, bar values and rectangles
 * they lead to. Most of the match state goes in through `update_match`, whose arguments are spread
 * over the clock, active name, wind gauge, weapon and health labels; the tip, the charge and the
 * map label have setters of their own. The last tests pin the positions of the desktop and touch
 * layouts, which `make_hud` chooses in SetUp.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/progress_bar.hpp"
#include "hud_fixture.hpp"
#include "ui/hud/touch_controls.hpp"
#include "ui/hud/wind_gauge.hpp"

namespace zorps {
namespace {

using test::HudFixture;

class HudReadouts : public HudFixture {
protected:
    void SetUp() override { make_hud(false); }
    // Looks the colour up through the theme, so it gives what the label is drawn with, wherever
    // that colour was set.
    Color font(const Label* l) const { return l->get_theme_color("font_color"); }
};

// Red needs either cause alone: 5 seconds or less, or a retreat at any time, as 30 with the
// retreat flag shows. Six seconds without it is still yellow. Single digits are padded with a
// zero.
TEST_F(HudReadouts, ClockIsTwoDigitsAndRedAtFiveSecondsAndInTheRetreat) {
    struct Case {
        int seconds;
        bool retreat;
        const char* text;
        Color color;
    };
    for (const Case c : {Case{5, false, "05", MatchHUD::CLOCK_RED}, Case{6, false, "06", MatchHUD::CLOCK_YELLOW},
                         Case{45, false, "45", MatchHUD::CLOCK_YELLOW}, Case{30, true, "30", MatchHUD::CLOCK_RED},
                         Case{0, false, "00", MatchHUD::CLOCK_RED}, Case{7, false, "07", MatchHUD::CLOCK_YELLOW}}) {
        hud->update_match("Red · Zip", c.seconds, 0.0, "Bazooka", "", c.retreat);
        EXPECT_EQ(hud->clock_label()->text(), c.text);
        EXPECT_EQ(font(hud->clock_label()), c.color) << c.seconds;
    }
}

TEST_F(HudReadouts, ActiveSlotTakesALighterTeamColourOrTheRetreatMark) {
    hud->update_match("Scarlet Swarm \u00b7 Zip", 20, 0.3, "Bazooka  \u00d73", "Scarlet 300", false, {0.6, 0.2, 1.0});
    EXPECT_EQ(hud->active_label()->text(), "Scarlet Swarm \u00b7 Zip");
    const Color c = font(hud->active_label());
    EXPECT_NEAR(c.r, 0.7, 1e-12);
    EXPECT_NEAR(c.g, 0.4, 1e-12);
    EXPECT_NEAR(c.b, 1.0, 1e-12);
    EXPECT_EQ(hud->weapon_label()->text(), "Weapon: Bazooka  \u00d73");
    EXPECT_EQ(hud->launcher()->tooltip_text(), "Open weapon panel \u2014 current: Bazooka  \u00d73");
    EXPECT_EQ(hud->health_label()->text(), "Scarlet 300");

    hud->update_match("Scarlet Swarm \u00b7 Zip", 3, 0.3, "Bazooka", "", true, {0.6, 0.2, 1.0});
    EXPECT_EQ(hud->active_label()->text(), "RETREAT \u00b7 Scarlet Swarm \u00b7 Zip");
    EXPECT_EQ(font(hud->active_label()), MatchHUD::RETREAT_COLOR);
}

// Calm is judged on the raw wind, not on the rounded percent: 0.079 and 0.08 both read 8%, but the
// first is calm with no pips. Above that, the pips fit the strength in fifths rounded up: 0.25 * 5
// = 1.25 lights 2, and 0.45 * 5 = 2.25 lights 3. The sign turns the arrow and never shows in the
// percent.
TEST_F(HudReadouts, WindGaugeTextPipsAndArrow) {
    struct Case {
        double wind;
        const char* text;
        int pips;
        bool mirrored;
        bool calm;
    };
    for (const Case c : {Case{0.079, "WIND \u2014 8%", 0, false, true}, Case{0.08, "WIND \u2192 8%", 1, false, false},
                         Case{-0.5, "WIND \u2190 50%", 3, true, false}, Case{0.25, "WIND \u2192 25%", 2, false, false},
                         Case{0.95, "WIND \u2192 95%", 5, false, false}, Case{1.0, "WIND \u2192 100%", 5, false, false},
                         Case{0.0, "WIND \u2014 0%", 0, false, true}, Case{0.45, "WIND \u2192 45%", 3, false, false},
                         Case{0.05, "WIND \u2014 5%", 0, false, true}}) {
        hud->update_match("A", 10, c.wind, "", "");
        const WindGauge* g = hud->wind_gauge();
        EXPECT_EQ(g->text(), c.text) << c.wind;
        EXPECT_EQ(g->lit_pips(), c.pips) << c.wind;
        EXPECT_EQ(g->mirrored(), c.mirrored) << c.wind;
        EXPECT_EQ(g->arrow_color(), c.calm ? WindGauge::CALM_ARROW : WindGauge::WINDY_ARROW) << c.wind;
        if (c.calm) {
            EXPECT_DOUBLE_EQ(g->arrow_alpha(), 0.35);
        }
    }
    // The case before this one was calm, so the arrow must also recover from its dimmed 0.35 to
    // full strength.
    hud->update_match("A", 10, -0.5, "", "");
    EXPECT_NEAR(hud->wind_gauge()->arrow_scale().x, 1.05, 1e-12);
    EXPECT_NEAR(hud->wind_gauge()->arrow_alpha(), 1.0, 1e-12);
}

TEST_F(HudReadouts, BeforeTheFirstUpdateTheGaugeIsDimAndBlank) {
    EXPECT_EQ(hud->wind_gauge()->text(), "");
    EXPECT_EQ(hud->wind_gauge()->lit_pips(), 0);
}

// Notes are trimmed before they are tested for content. Blank notes clear the tip even when a name
// is given, so a name with a dangling dash never shows.
TEST_F(HudReadouts, WeaponTipJoinsNameAndTrimmedNotes) {
    hud->set_weapon_tip("Timed lob", "Grenade");
    EXPECT_EQ(hud->tip_label()->text(), "Grenade \u2014 Timed lob");
    hud->set_weapon_tip("  Timed lob ");
    EXPECT_EQ(hud->tip_label()->text(), "Timed lob");
    hud->set_weapon_tip("   ", "Grenade");
    EXPECT_EQ(hud->tip_label()->text(), "");
}

// A charge above 1 is clamped, so 1.7 fills the bar. The second argument governs visibility alone:
// the hidden box still takes the new value of 0.4.
TEST_F(HudReadouts, PowerBoxShowsAClampedChargeAndHides) {
    EXPECT_FALSE(hud->power_box()->visible());
    hud->set_charge(1.7);
    EXPECT_TRUE(hud->power_box()->visible());
    EXPECT_DOUBLE_EQ(hud->power_bar()->value(), 1.0);
    EXPECT_FALSE(hud->power_bar()->show_percentage());
    hud->set_charge(0.4, false);
    EXPECT_FALSE(hud->power_box()->visible());
    EXPECT_DOUBLE_EQ(hud->power_bar()->value(), 0.4);
}

// After the match the title goes in as the active name, with an empty weapon and no time left. The
// map label has its own setter and must survive that update.
TEST_F(HudReadouts, ResultsPresentedKeepTheFinalBar) {
    hud->set_map_theme_label("Classic  \u00b7  Twin Shores  \u00b7  Clear");
    hud->update_match("VICTORY", 0, 0.0, "", "", false);
    EXPECT_EQ(hud->active_label()->text(), "VICTORY");
    EXPECT_EQ(hud->clock_label()->text(), "00");
    EXPECT_EQ(font(hud->clock_label()), MatchHUD::CLOCK_RED);
    EXPECT_EQ(hud->weapon_label()->text(), "Weapon: ");
    EXPECT_EQ(hud->wind_gauge()->lit_pips(), 0);
    EXPECT_EQ(hud->map_label()->text(), "Classic  \u00b7  Twin Shores  \u00b7  Clear");
}

// Without touch there is no slider and the accessor gives null, so callers have to check it. The
// help line sits 30 px above the bottom of the 720 view.
TEST_F(HudReadouts, DesktopLayoutKeepsHelpAtTheBottomWithoutASlider) {
    EXPECT_FALSE(hud->touch_layout());
    EXPECT_EQ(hud->zoom_slider(), nullptr);
    EXPECT_EQ(hud->help_label()->text(), MatchHUD::DESKTOP_HELP);
    EXPECT_EQ(hud->help_label()->position(), (Vec2{16.0, 690.0}));
    EXPECT_EQ(hud->launcher()->rect(), (Rect2{16.0, 520.0, 140.0, 72.0}));
    EXPECT_EQ(hud->recenter_button()->rect(), (Rect2{16.0, 440.0, 140.0, 52.0}));
    EXPECT_EQ(hud->zoom_out_button()->position(), (Vec2{164.0, 440.0}));
    EXPECT_EQ(hud->zoom_in_button()->position(), (Vec2{238.0, 440.0}));
    EXPECT_FALSE(hud->touch_controls()->active());
}

class HudTouchLayout : public HudFixture {
protected:
    void SetUp() override { make_hud(true); }
};

TEST_F(HudTouchLayout, TouchLayoutMovesTheControlsUnderTheBarAndAddsTheSlider) {
    EXPECT_TRUE(hud->touch_layout());
    EXPECT_EQ(hud->help_label()->text(), MatchHUD::TOUCH_HELP);
    EXPECT_EQ(hud->help_label()->position(), (Vec2{16.0, 78.0}));
    EXPECT_EQ(hud->launcher()->rect(), (Rect2{16.0, 110.0, 150.0, 64.0}));
    EXPECT_EQ(hud->recenter_button()->rect(), (Rect2{176.0, 110.0, 140.0, 48.0}));
    EXPECT_EQ(hud->zoom_out_button()->position(), (Vec2{324.0, 110.0}));
    EXPECT_EQ(hud->zoom_in_button()->position(), (Vec2{398.0, 110.0}));
    ASSERT_NE(hud->zoom_slider(), nullptr);
    EXPECT_EQ(hud->zoom_slider()->rect(), (Rect2{176.0, 166.0, 220.0, 36.0}));
    EXPECT_NEAR(hud->zoom_slider()->value(), 1.06, 1e-9);
    EXPECT_TRUE(hud->touch_controls()->active());
}

}  // namespace
}  // namespace zorps
