/*
 * Checks the match HUD's banner, charge and top bar through its getters alone. The fixture gives
 * each test a fresh scene tree with one HUD under its root. Tests call the HUD's setters and read
 * the result straight back; the fade test also steps the tree's clock in between.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps {
namespace {

class MatchHUDTest : public ::testing::Test {
protected:
    // The tree takes ownership through the unique_ptr, so hud is a borrowed pointer that lives as
    // long as tree.
    void SetUp() override { hud = tree.root().add_child(std::make_unique<MatchHUD>()); }
    SceneTree tree;
    MatchHUD* hud = nullptr;
};

TEST_F(MatchHUDTest, IsTheScreenLayerHUDAtForty) {
    EXPECT_EQ(hud->name(), "HUD");
    EXPECT_EQ(hud->layer(), 40);
}

TEST_F(MatchHUDTest, TheLatestBannerWinsAtOnce) {
    hud->flash_banner("LOADING MAP\u2026", 2.0);
    hud->flash_banner("FIGHT!", 1.1, Color{0.2, 0.9, 0.4});
    EXPECT_EQ(hud->banner_text(), "FIGHT!");
    EXPECT_EQ(hud->banner_color(), (Color{0.2, 0.9, 0.4}));
    EXPECT_DOUBLE_EQ(hud->banner_alpha(), 1.0);
}

TEST_F(MatchHUDTest, TurnAndFiringBannersAreDrawnLarger) {
    struct Case {
        const char* text;
        int size;
    };
    // Matching is case-sensitive: "your turn" stays at 34 while "YOUR TURN!" gets 48.
    for (const Case& c : {Case{"YOUR TURN! \u00b7 BLAZE", 48}, Case{"CPU TURN \u00b7 FROST", 48},
                          Case{"THINKING", 48}, Case{"FIRING", 48}, Case{"RETREAT!", 34},
                          Case{"FIGHT!  \u00b7  Classic", 34}, Case{"your turn", 34}}) {
        hud->flash_banner(c.text);
        EXPECT_EQ(hud->banner_font_size(), c.size) << c.text;
    }
}

TEST_F(MatchHUDTest, ABannerStandsItsSecondsThenFadesOverFourTenths) {
    hud->flash_banner("SUDDEN DEATH!", 1.0);
    // 0.95 s is still within the full second; 1.20 s is halfway through the 0.4 s fade; 1.50 s is
    // past its end at 1.40 s.
    tree.step_seconds(0.95);
    EXPECT_DOUBLE_EQ(hud->banner_alpha(), 1.0);
    tree.step_seconds(0.25);
    EXPECT_GT(hud->banner_alpha(), 0.0);
    EXPECT_LT(hud->banner_alpha(), 1.0);
    tree.step_seconds(0.3);
    EXPECT_DOUBLE_EQ(hud->banner_alpha(), 0.0);
    // A new banner stands again in full.
    hud->flash_banner("FIGHT!", 1.0);
    EXPECT_DOUBLE_EQ(hud->banner_alpha(), 1.0);
}

TEST_F(MatchHUDTest, ChargeIsClampedAndTopBarKeepsTheRetreatMark) {
    hud->set_charge(1.7);
    EXPECT_DOUBLE_EQ(hud->charge(), 1.0);
    EXPECT_TRUE(hud->charge_visible());
    hud->set_charge(-0.2, false);
    EXPECT_DOUBLE_EQ(hud->charge(), 0.0);
    EXPECT_FALSE(hud->charge_visible());

    hud->update_match("Blaze", 7, -0.4, "Bazooka", "", true, Color{1.0, 0.3, 0.3});
    EXPECT_EQ(hud->active_name(), "RETREAT \u00b7 Blaze");
    EXPECT_EQ(hud->seconds_left(), 7);
    EXPECT_DOUBLE_EQ(hud->wind_force(), -0.4);
    EXPECT_EQ(hud->weapon_text(), "Bazooka");
    // Leaving out the retreat flag drops the prefix again, so the mark does not stick from the
    // call before.
    hud->update_match("Blaze", 6, -0.4, "Bazooka", "");
    EXPECT_EQ(hud->active_name(), "Blaze");
}

TEST_F(MatchHUDTest, WeaponTipJoinsNameAndNotes) {
    hud->set_weapon_tip("  Flies straight.  ", "Bazooka");
    EXPECT_EQ(hud->weapon_tip(), "Bazooka \u2014 Flies straight.");
    // Notes that are blank after trimming give an empty tip, even though a weapon name is passed.
    hud->set_weapon_tip("   ", "Bazooka");
    EXPECT_EQ(hud->weapon_tip(), "");
}

}  // namespace
}  // namespace zorps
