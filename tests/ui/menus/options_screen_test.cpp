/*
 * Drives the options screen through its own widgets and checks the three places a change can end
 * up: the live settings object, the settings file and the labels on screen. A test opens the
 * screen through the fixture, moves sliders or picks list entries, then presses Save or Back.
 * Sliders reach the settings at once, while a pick in the power list waits for Save. Calling
 * restart() drops what was held in memory, so values read after it come from the file or, without
 * one, from the defaults.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/popup_list.hpp"
#include "engine/ui/scroll_container.hpp"
#include "tests/support/screen_fixture.hpp"
#include "ui/menus/options_screen.hpp"

namespace zorps {
namespace {

class OptionsScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        OptionsScreen::register_screen();
    }
    void TearDown() override {
        Screens::unregister_screen(OptionsScreen::SCENE_PATH);
        ScreenFixture::TearDown();
    }
    OptionsScreen* open_options() { return open<OptionsScreen>(OptionsScreen::SCENE_PATH); }
    // As a pick in the drop-down's list.
    static void choose(OptionButton* list, const std::string& text) {
        // The first entry with a matching text wins, and its index goes out on the popup's signal,
        // so the screen's own handlers run as they would for a click. A text that isn't listed
        // fails the test instead of leaving the old choice in place unnoticed.
        for (int i = 0; i < list->item_count(); ++i)
            if (list->item_text(i) == text) {
                list->popup()->item_chosen.emit(i);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    static std::string shown(const OptionButton* list) { return list->item_text(list->selected()); }
};

TEST_F(OptionsScreenTest, SavedValuesComeBackAfterARestart) {
    OptionsScreen* s = open_options();
    s->master_slider()->set_value(0.5);
    s->music_slider()->set_value(0.25);
    s->sfx_slider()->set_value(0.75);
    s->fullscreen_switch()->press();
    choose(s->scheme_list(), "Pro");
    choose(s->power_list(), "Brutal");
    s->save_button()->press();
    EXPECT_EQ(s->status_label()->text(), "Settings saved.");

    restart();
    // The screen opened before the restart is gone, so the pointer has to be fetched again.
    s = open_options();
    EXPECT_DOUBLE_EQ(s->master_slider()->value(), 0.5);
    EXPECT_DOUBLE_EQ(s->music_slider()->value(), 0.25);
    EXPECT_DOUBLE_EQ(s->sfx_slider()->value(), 0.75);
    EXPECT_TRUE(s->fullscreen_switch()->is_pressed());
    EXPECT_EQ(shown(s->scheme_list()), "Pro");
    EXPECT_EQ(shown(s->power_list()), "Brutal");
    EXPECT_EQ(settings->default_scheme_id, "pro");
    // Saving turns the preset's name into two numbers: "Brutal" is stored as damage 1.3 and blast
    // 1.45.
    EXPECT_DOUBLE_EQ(settings->default_damage_scale, 1.3);
    EXPECT_DOUBLE_EQ(settings->default_blast_scale, 1.45);
}

TEST_F(OptionsScreenTest, ASliderAppliesAtOnceAndBackWritesNothing) {
    OptionsScreen* s = open_options();
    s->music_slider()->set_value(0.3);
    EXPECT_DOUBLE_EQ(settings->music_volume, 0.3);
    s->back_button()->press();
    tree.step(1);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
    // Neither the slider nor Back has created the file, so the restart below finds nothing to load
    // and the volume returns to its default of 0.8.
    EXPECT_FALSE(std::filesystem::exists(settings->file_path()));
    restart();
    EXPECT_DOUBLE_EQ(settings->music_volume, 0.8);
}

TEST_F(OptionsScreenTest, PowerListShowsTheNearestPreset) {
    struct Case {
        double damage, blast;
        const char* preset;
    };
    // Values past either end settle on the end preset: 2.0 and 2.0 lie beyond Brutal's 1.3 and
    // 1.45 and still show Brutal.
    for (const Case c : {Case{1.2, 1.35, "Heavy"}, Case{1.0, 1.15, "Standard"}, Case{0.5, 0.5, "Soft"},
                         Case{2.0, 2.0, "Brutal"}, Case{0.925, 1.075, "Soft"}}) {
        settings->default_damage_scale = c.damage;
        settings->default_blast_scale = c.blast;
        OptionsScreen* s = open_options();
        EXPECT_EQ(shown(s->power_list()), c.preset) << c.damage << " " << c.blast;
    }
}

TEST_F(OptionsScreenTest, AnUnlistedSchemeShowsBeginnerAndASliderMakesItTheDefault) {
    settings->default_scheme_id = "training";
    OptionsScreen* s = open_options();
    EXPECT_EQ(shown(s->scheme_list()), "Beginner");
    EXPECT_EQ(settings->default_scheme_id, "training");
    // Moving any one slider also stores the scheme the list shows, which is how "training" gives
    // way to "beginner" here although the list wasn't touched.
    s->sfx_slider()->set_value(0.4);
    EXPECT_EQ(settings->default_scheme_id, "beginner");
}

TEST_F(OptionsScreenTest, PickingAPowerChangesTheHintButNotTheSettings) {
    OptionsScreen* s = open_options();
    const std::string before = s->hint_label()->text();
    EXPECT_NE(before.find("Default offer: Intermediate"), std::string::npos) << before;
    EXPECT_NE(before.find("\nUsed when hosting unless you change terms on the Async screen."), std::string::npos);
    choose(s->power_list(), "Brutal");
    EXPECT_NE(s->hint_label()->text(), before);
    EXPECT_NE(s->hint_label()->text().find("1.30"), std::string::npos);
    EXPECT_DOUBLE_EQ(settings->default_damage_scale, 1.0);
    s->save_button()->press();
    EXPECT_DOUBLE_EQ(settings->default_damage_scale, 1.3);
}

// A write that does not reach the disk must not be reported as saved.
TEST_F(OptionsScreenTest, AFailedWriteSaysSo) {
    OptionsScreen* s = open_options();
    // A directory with something in it now sits where the file belongs, so the path can be neither
    // opened for writing nor replaced by a rename.
    std::filesystem::create_directories(settings->file_path() / "in_the_way");
    s->save_button()->press();
    EXPECT_EQ(s->status_label()->text(), "Couldn't save settings.");
}

TEST_F(OptionsScreenTest, ScrollAreaFitsTheWindow) {
    // The wanted sizes are the window less 80 px each way, held between limits: 600x500 gives
    // 520x420, 1280 wide is capped at 560, and 300x300 is raised to 360x280.
    for (const auto& [window, want] : {std::pair{Vec2{1280, 720}, Vec2{560, 640}}, std::pair{Vec2{300, 300}, Vec2{360, 280}},
                                       std::pair{Vec2{600, 500}, Vec2{520, 420}}}) {
        Viewport::of(tree).set_size(window);
        OptionsScreen* s = open_options();
        tree.step(1);
        EXPECT_EQ(s->scroll_area()->custom_minimum_size(), want);
    }
}

TEST_F(OptionsScreenTest, EscapeLeavesForTheMenuAndTheFrameDraws) {
    open_options();
    tree.step(2);
    render_png("options_screen.png");
    tap(key::ESCAPE);
    tree.step(1);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
}

}  // namespace
}  // namespace zorps
