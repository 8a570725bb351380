/*
 * Lays out and renders the match HUD at several window sizes and checks that its readouts stay in
 * view, fit their slots and keep clear of one another. One fixture looks for lit pixels in a
 * rendered frame, a parameterised one compares control rectangles pair by pair, and a last test
 * works on a bare top bar without a scene tree. The HUD tests share one order: make the HUD, feed
 * it, step the tree, lay out, and only then read rectangles or render. Rectangles read earlier
 * would belong to the previous texts.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/text_layout.hpp"
#include "hud_fixture.hpp"
#include "tests/support/frame_capture.hpp"
#include "modes/match_note.hpp"
#include "weapons/weapon_panel.hpp"
#include "ui/hud/result_card.hpp"
#include "ui/hud/top_bar.hpp"
#include "ui/hud/touch_controls.hpp"
#include "ui/hud/touch_stick.hpp"
#include "ui/hud/wind_gauge.hpp"

namespace zorps {
namespace {

using test::HudFixture;

using testing::Frame;

class HudFrame : public HudFixture {
protected:
    // The size should match the one given to make_hud(), because expect_shown() holds window
    // rectangles against the width and height of this frame.
    Frame render(Vec2 size, const std::string& png_name) { return testing::render_frame(tree, size, png_name); }
    // Gives the readouts, the banner and the power box something to show, so expect_hud() has text
    // to find. It needs a HUD from make_hud().
    void feed() {
        hud->update_match("Scarlet Swarm \u00b7 Zip", 5, -0.5, "Grenade  \u00d73", "Scarlet 300 \u00b7 Cobalt 240",
                          false, {0.95, 0.25, 0.25});
        hud->set_map_theme_label("Classic  \u00b7  Twin Shores  \u00b7  Clear");
        hud->set_weapon_tip("Timed lob", "Grenade");
        hud->flash_banner("YOUR TURN! \u00b7 Zip", 3.0);
        hud->set_charge(0.6);
        tree.step(2);
        // Runs after the steps so that the rectangles fit the texts just set.
        gui().layout_now();
    }
    // Checks that a control is visible and lies within the frame, with no tolerance at the edges.
    // With `text` set it also wants more than 5 bright pixels inside the rectangle, which catches
    // a label that is placed well but draws nothing.
    void expect_shown(const Frame& f, const Control& c, const char* what, bool text = true) {
        const Rect2 r = c.canvas_rect();
        EXPECT_TRUE(c.is_visible_in_tree()) << what;
        EXPECT_GE(r.position.x, 0.0) << what;
        EXPECT_GE(r.position.y, 0.0) << what;
        EXPECT_LE(r.end().x, f.w) << what;
        EXPECT_LE(r.end().y, f.h) << what;
        // Without a text renderer there are no glyphs to count, so only the placement is checked.
        if (text && TextRenderer::shared().available()) {
            EXPECT_GT(f.bright_in(r), 5) << what;
        }
    }
    // `card`: the result card is up, and what belongs to the turn is not.
    void expect_hud(const Frame& f, bool card = false) {
        expect_shown(f, *hud->clock_label(), "clock");
        expect_shown(f, *hud->active_label(), "active");
        expect_shown(f, *hud->weapon_label(), "weapon");
        expect_shown(f, *hud->map_label(), "map");
        expect_shown(f, *hud->health_label(), "health");
        expect_shown(f, *hud->tip_label(), "tip");
        if (card) EXPECT_FALSE(hud->banner_label()->visible()) << "a banner would ghost through the card";
        else expect_shown(f, *hud->banner_label(), "banner");
        expect_shown(f, *hud->help_label(), "help");
        expect_shown(f, *hud->wind_gauge(), "wind");
        expect_shown(f, *hud->launcher(), "launcher");
        expect_shown(f, *hud->recenter_button(), "recenter");
        if (card) EXPECT_FALSE(hud->power_box()->visible());
        else expect_shown(f, *hud->power_box(), "power", false);
    }
};

TEST_F(HudFrame, DesktopHudShowsEveryReadoutInsideTheWindow) {
    make_hud(false, {1280.0, 720.0});
    feed();
    const Frame f = render({1280.0, 720.0}, "hud_frame_1280x720.png");
    // Stops here on a wrong frame size, because the edge checks that follow would then mean
    // nothing.
    ASSERT_EQ(f.w, 1280);
    expect_hud(f);
}

TEST_F(HudFrame, NarrowWindowKeepsTheHudInsideAndTheCardOnTheVisibleArea) {
    make_hud(false, {720.0, 1280.0});
    feed();
    hud->show_results("VICTORY", "Scarlet Swarm wins the match", true, {"Sharpshooter: Zip"});
    // Half a second is well short of the 3 seconds feed() gives the banner, so the hidden banner
    // that expect_hud() wants is the card's doing and not a timeout.
    tree.step_seconds(0.5);
    gui().layout_now();
    const Frame f = render({720.0, 1280.0}, "hud_frame_720x1280.png");
    ASSERT_EQ(f.h, 1280);
    expect_hud(f, true);
    const ResultCard* card = hud->result_card();
    expect_shown(f, *card, "card");
    expect_shown(f, *card->continue_button(), "continue");
    // The card follows the visible area: 688 units across at most 560, centred on the window.
    EXPECT_NEAR(card->canvas_rect().center().x, 360.0, 1.0);
}

// Touch devices go through the same readout checks as the desktop; the stick and the touch buttons
// are compared with the other controls in HudEverySize.
TEST_F(HudFrame, TouchHudShowsItsControls) {
    make_hud(true, {1280.0, 720.0});
    feed();
    const Frame f = render({1280.0, 720.0}, "hud_frame_touch_1280x720.png");
    expect_hud(f);
}

// --- every window size ----------------------------------------------------------------------------

// The busiest top bar a match can show: four teams, a long map label, long names.
constexpr const char* FOUR_TEAMS = "Scarlet Sw 397(4)   Cobalt Col 400(4)   Venom Legi 388(4)   Solar Spor 400(4)";
constexpr const char* LONG_MAP = "Lollipop Bay  \u00b7  Staggered Peninsula  \u00b7  Snow";

struct Sized {
    Vec2 window;
    bool touch;
};

// Runs one layout check for each pairing of window size and input kind. controls() collects what
// is on screen, and expect_laid_out() compares those rectangles with the window and with one
// another.
class HudEverySize : public HudFixture, public ::testing::WithParamInterface<Sized> {
protected:
    struct Placed {
        std::string what;
        Rect2 r;
    };
    static void add(std::vector<Placed>& out, const Control* c, const std::string& what) {
        // Missing and hidden controls are left out, so a hidden one cannot be reported as
        // overlapping something.
        if (c != nullptr && c->is_visible_in_tree()) out.push_back({what, c->canvas_rect()});
    }
    // The HUD's controls as a player sees them; the panel and the card cover the rest by design
    // and are checked on their own.
    std::vector<Placed> controls() const {
        std::vector<Placed> out;
        add(out, hud->top_bar(), "top bar");
        add(out, hud->wind_gauge(), "wind");
        add(out, hud->tip_label(), "tip");
        add(out, hud->help_label(), "help");
        add(out, hud->launcher(), "WEAPONS");
        add(out, hud->recenter_button(), "RECENTER");
        add(out, hud->zoom_out_button(), "zoom out");
        add(out, hud->zoom_in_button(), "zoom in");
        add(out, hud->zoom_slider(), "zoom slider");
        add(out, hud->power_box(), "POWER");
        add(out, hud->banner_label(), "banner");
        add(out, hud->targeting_box(), "targeting");
        // The note's parent is added because the whole box can collide, not just its label. The
        // cast is unchecked, so that parent must be a Control.
        if (note != nullptr) add(out, static_cast<const Control*>(note->parent()), "lesson tip");
        if (const TouchControls* t = hud->touch_controls(); t != nullptr && t->active()) {
            add(out, t->stick(), "stick");
            add(out, t->move_button(), "MOVE");
            add(out, t->aim_button(), "AIM");
            add(out, t->jump_button(), "JUMP");
            add(out, t->flip_button(), "FLIP");
            add(out, t->fire_button(), "FIRE");
            add(out, t->skip_button(), "SKIP");
            add(out, t->hint(), "touch hint");
        }
        return out;
    }
    // Half a pixel of slack absorbs rounding: in a window 1280 wide, a right edge at 1280.5 passes
    // and one at 1280.6 fails.
    static bool inside(const Rect2& r, Vec2 window) {
        return r.position.x >= -0.5 && r.position.y >= -0.5 && r.end().x <= window.x + 0.5 && r.end().y <= window.y + 0.5;
    }
    // Two rectangles overlap when they share more than half a pixel on both axes. If one ends at x
    // = 100, a neighbour starting at 99.5 is still clear of it, while one starting at 99.4 counts,
    // provided they also meet vertically.
    static bool overlap(const Rect2& a, const Rect2& b) {
        return a.position.x < b.end().x - 0.5 && b.position.x < a.end().x - 0.5 && a.position.y < b.end().y - 0.5 &&
               b.position.y < a.end().y - 0.5;
    }
    void expect_laid_out(Vec2 window) {
        const std::vector<Placed> all = controls();
        // Guards the loops below, which would pass without checking a thing if the list came back
        // empty.
        EXPECT_GE(all.size(), 9u);
        for (const Placed& p : all)
            EXPECT_TRUE(inside(p.r, window)) << p.what << " at " << p.r.position.x << "," << p.r.position.y << " size "
                                             << p.r.size.x << "x" << p.r.size.y;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(overlap(all[i].r, all[j].r)) << all[i].what << " overlaps " << all[j].what;
        // Every readout of the bar inside the bar, each wide enough for what it shows, none on
        // another.
        const TopBar* bar = hud->top_bar();
        const Rect2 strip = bar->canvas_rect();
        const Label* readouts[] = {bar->clock(), bar->active(), bar->weapon(), bar->map(), bar->health()};
        for (std::size_t i = 0; i < std::size(readouts); ++i) {
            const Label* l = readouts[i];
            const Rect2 r = l->canvas_rect();
            EXPECT_TRUE(strip.encloses(r)) << l->name();
            double widest = 0.0;
            // A readout may be broken into lines, so its width is that of the longest line and its
            // height is the line height times the number of lines.
            for (const std::string& line : TextLayout::split_lines(l->text()))
                widest = std::max(widest, TextLayout::measure(line, l->font_size()).x);
            // Text is measured in the label's own units and so is held against size(); the canvas
            // rectangle is in window pixels, which can be scaled differently.
            EXPECT_LE(widest, l->size().x + 0.5) << l->name() << " shows more than its slot: " << l->text();
            EXPECT_LE(TextLayout::line_height(l->font_size()) * static_cast<double>(TextLayout::split_lines(l->text()).size()),
                      l->size().y + 0.5)
                << l->name();
            for (std::size_t j = i + 1; j < std::size(readouts); ++j)
                EXPECT_FALSE(overlap(r, readouts[j]->canvas_rect())) << l->name() << " on " << readouts[j]->name();
        }
    }
    // Null until a test adds a note, and controls() then leaves the entry out.
    Label* note = nullptr;
    // Mode and size are part of the name, so the parameter sets do not overwrite one another's
    // pictures: the panel on an 800 by 600 touch window gives hud_panel_touch_800x600.png.
    std::string png(const char* what) const {
        const Sized& p = GetParam();
        return std::string("hud_") + what + (p.touch ? "_touch_" : "_") + std::to_string(static_cast<int>(p.window.x)) +
               "x" + std::to_string(static_cast<int>(p.window.y)) + ".png";
    }
};

// Takes one HUD through four states in turn: full readouts, strike targeting, open weapon panel
// and result card. Each state is stepped and laid out again before it is checked, and each is
// closed or switched off before the next unless the next covers it.
TEST_P(HudEverySize, FourTeamsAndALongMapLabelStayInTheBarAndNoControlSitsOnAnother) {
    const Sized p = GetParam();
    make_hud(p.touch, p.window);
    // A lesson's tip, as a training match shows it.
    note = MatchNote{"TrainingTip", "Aim Basics\nAim up and down with W and S (or the arrow keys). Hold Space to charge, "
                     "release to shoot.", {620.0, 72.0}, 20, Color{0.7, 1.0, 0.7}}
               .add_to(tree.root());
    hud->update_match("Cobalt Colony \u00b7 Frostbite", 43, 0.7, "Holy Hand Culture  \u00d72", FOUR_TEAMS, false,
                      {0.3, 0.5, 1.0});
    hud->set_map_theme_label(LONG_MAP);
    hud->set_weapon_tip("Bounces, then a blessed blast", "Holy Hand Culture");
    hud->flash_banner("YOUR TURN! \u00b7 FROSTBITE", 3.0);
    hud->set_charge(0.6);
    tree.step(2);
    gui().layout_now();
    const Frame f = testing::render_frame(tree, p.window, png("four_teams"));
    expect_laid_out(p.window);
    // Every team in view, whole.
    std::string health = hud->health_label()->text();
    // The bar may spread the teams over several lines. Turning the breaks into spaces lets one
    // search find each team, and a name or number that was cut will not match.
    std::replace(health.begin(), health.end(), '\n', ' ');
    for (const char* team : {"Scarlet Sw 397(4)", "Cobalt Col 400(4)", "Venom Legi 388(4)", "Solar Spor 400(4)"})
        EXPECT_NE(health.find(team), std::string::npos) << team << " missing from " << hud->health_label()->text();
    if (TextRenderer::shared().available()) {
        EXPECT_GT(f.bright_in(hud->health_label()->canvas_rect()), 20);
    }

    // A mark: the targeting box takes the middle under the bar, and still nothing overlaps.
    hud->set_strike_targeting(true, "Air Strike");
    tree.step(1);
    gui().layout_now();
    testing::render_frame(tree, p.window, png("targeting"));
    expect_laid_out(p.window);
    // Switched off here so that the targeting box is gone from the panel and card states.
    hud->set_strike_targeting(false);

    // The panel and the card cover the map by design, inside the window.
    hud->toggle_weapon_panel();
    tree.step(1);
    gui().layout_now();
    testing::render_frame(tree, p.window, png("panel"));
    EXPECT_TRUE(inside(hud->_weapons->canvas_rect(), p.window));
    // The same call opens and closes the panel, so a second one is needed before the card comes
    // up.
    hud->toggle_weapon_panel();
    hud->show_results("VICTORY", "Cobalt Colony wins the match", true, {"Sharpshooter: Frostbite"});
    tree.step_seconds(0.5);
    gui().layout_now();
    testing::render_frame(tree, p.window, png("results"));
    EXPECT_TRUE(inside(hud->result_card()->canvas_rect(), p.window));
    // The banner was asked for with 3 seconds to run, so it has to give way to the card.
    EXPECT_FALSE(hud->banner_label()->visible());
}

// Four window sizes, each with and without touch, make eight runs.
INSTANTIATE_TEST_SUITE_P(Windows, HudEverySize,
                         ::testing::Values(Sized{{1280.0, 720.0}, false}, Sized{{800.0, 600.0}, false},
                                           Sized{{1920.0, 1080.0}, false}, Sized{{720.0, 1280.0}, false},
                                           Sized{{1280.0, 720.0}, true}, Sized{{800.0, 600.0}, true},
                                           Sized{{1920.0, 1080.0}, true}, Sized{{720.0, 1280.0}, true}),
                         [](const ::testing::TestParamInfo<Sized>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. The casts to int keep the decimal point out, giving
                             // names such as Touch800x600.
                             return std::string(info.param.touch ? "Touch" : "Desktop") +
                                    std::to_string(static_cast<int>(info.param.window.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.window.y));
                         });

// A strip narrower than any window gives: the readouts shrink and are cut, yet stay inside.
TEST(TopBarFit, ANarrowStripCutsTextsButKeepsThemInsideAndKeepsEveryTeam) {
    struct Case {
        double width;
        const char* map;
        const char* health;
    };
    const Case cases[] = {
        {1260.0, "Classic  \u00b7  Twin Shores  \u00b7  Clear", "Scarlet Sw 397(4)   Cobalt Col 400(4)"},
        {1260.0, LONG_MAP, FOUR_TEAMS},
        {900.0, LONG_MAP, FOUR_TEAMS},
        {600.0, LONG_MAP, FOUR_TEAMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // A bare bar is enough: its texts and positions are read straight after the setters, with
        // no step or layout call.
        TopBar bar;
        bar.set_clock("45");
        bar.set_active("Cobalt Colony \u00b7 Frostbite");
        bar.set_weapon("Weapon: Holy Hand Culture  \u00d72");
        bar.set_map(c.map);
        bar.set_health(c.health);
        // The width comes after the texts, so the bar has to refit texts it already holds.
        bar.set_width(c.width);
        double right = 0.0;
        // Listed from left to right, which the check on `right` depends on: each readout must
        // start at or beyond the end of the one before.
        for (const Label* l : {bar.clock(), bar.active(), bar.weapon(), bar.map(), bar.health()}) {
            EXPECT_GE(l->position().x, right) << l->name() << " starts on the readout before it";
            right = l->position().x + l->size().x;
            double widest = 0.0;
            for (const std::string& line : TextLayout::split_lines(l->text()))
                widest = std::max(widest, TextLayout::measure(line, l->font_size()).x);
            EXPECT_LE(widest, l->size().x + 0.5) << l->name();
            EXPECT_LE(l->position().y + l->size().y, TopBar::HEIGHT);
        }
        // `right` now holds the end of the last readout, which must leave the padding at the
        // strip's right edge free.
        EXPECT_LE(right, c.width - TopBar::PAD_X + 0.5);
        // Each team keeps its place, with its numbers, however short its name is cut.
        for (const char* count : {"(4)"}) {
            const std::string shown = bar.health()->text();
            std::size_t n = 0;
            // Each team's entry carries one "(4)", so counting that mark counts the teams, even
            // when names are shortened. The search resumes one character after each hit.
            for (std::size_t at = shown.find(count); at != std::string::npos; at = shown.find(count, at + 1)) ++n;
            // Only the four-team text contains "Venom", so it tells whether 4 or 2 marks are due.
            EXPECT_EQ(n, std::string(c.health).find("Venom") != std::string::npos ? 4u : 2u) << shown;
        }
    }
    // Room enough: nothing changes.
    TopBar roomy;
    // No width is set here, so the bar keeps the one it was built with, and both texts must come
    // back unchanged.
    roomy.set_map("Classic  \u00b7  Twin Shores  \u00b7  Clear");
    roomy.set_health("Scarlet Sw 397(4)   Cobalt Col 400(4)");
    EXPECT_EQ(roomy.map()->text(), "Classic  \u00b7  Twin Shores  \u00b7  Clear");
    EXPECT_EQ(roomy.health()->text(), "Scarlet Sw 397(4)   Cobalt Col 400(4)");
}

}  // namespace
}  // namespace zorps
