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
#include "engine/ui/label.hpp"
#include "hud_fixture.hpp"
#include "tests/support/frame_capture.hpp"
#include "ui/hud/result_card.hpp"
#include "ui/hud/wind_gauge.hpp"

namespace zorps {
namespace {

using test::HudFixture;

using testing::Frame;

class HudFrame : public HudFixture {
protected:
    Frame render(Vec2 size, const std::string& png_name) { return testing::render_frame(tree, size, png_name); }
    void feed() {
        hud->update_match("Scarlet Swarm \u00b7 Zip", 5, -0.5, "Grenade  \u00d73", "Scarlet 300 \u00b7 Cobalt 240",
                          false, {0.95, 0.25, 0.25});
        hud->set_map_theme_label("Classic  \u00b7  Twin Shores  \u00b7  Clear");
        hud->set_weapon_tip("Timed lob", "Grenade");
        hud->flash_banner("YOUR TURN! \u00b7 Zip", 3.0);
        hud->set_charge(0.6);
        tree.step(2);
        gui().layout_now();
    }
    void expect_shown(const Frame& f, const Control& c, const char* what, bool text = true) {
        const Rect2 r = c.canvas_rect();
        EXPECT_TRUE(c.is_visible_in_tree()) << what;
        EXPECT_GE(r.position.x, 0.0) << what;
        EXPECT_GE(r.position.y, 0.0) << what;
        EXPECT_LE(r.end().x, f.w) << what;
        EXPECT_LE(r.end().y, f.h) << what;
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
    ASSERT_EQ(f.w, 1280);
    expect_hud(f);
}

TEST_F(HudFrame, NarrowWindowKeepsTheHudInsideAndTheCardOnTheVisibleArea) {
    make_hud(false, {720.0, 1280.0});
    feed();
    hud->show_results("VICTORY", "Scarlet Swarm wins the match", true, {"Sharpshooter: Zip"});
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

TEST_F(HudFrame, TouchHudShowsItsControls) {
    make_hud(true, {1280.0, 720.0});
    feed();
    const Frame f = render({1280.0, 720.0}, "hud_frame_touch_1280x720.png");
    expect_hud(f);
}

}  // namespace
}  // namespace zorps
