/*
 * Follows the boot screen from its first frame to the main menu, on the desktop and inside a web
 * page. Tests prepare the game with start, attach the menu counter where needed and only then open
 * the screen, so no request is missed. Time and input are fed in through the tree. On the desktop
 * a key press or the delay leads on, while in the page a press is required.
 */
#include <gtest/gtest.h>

#include "engine/page/page_scripts.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/texture_rect.hpp"
#include "menu_fixture.hpp"

namespace zorps {
namespace {

class BootTest : public test::MenuFixture {
protected:
    Boot* open_boot() {
        auto* boot = static_cast<Boot*>(tree.set_current_scene(Screens::create(Boot::SCENE_PATH)));
        tree.step(1);
        return boot;
    }
    int menus_opened = 0;
    void count_menus() {
        // Counts requests and not the scene that results, because a second request for the same
        // menu would leave the scene name unchanged.
        game->scene_change_requested.connect(game->handle(), [this](const std::string& path) {
            if (path == Game::SCENE_MAIN_MENU) ++menus_opened;
        });
    }
};

TEST_F(BootTest, WithoutPicturesTheTitleShowsAndAKeyOpensTheMenuAtOnce) {
    start();
    count_menus();
    Boot* boot = open_boot();
    EXPECT_FALSE(boot->splash()->visible());
    EXPECT_TRUE(boot->title()->visible());
    EXPECT_EQ(boot->logo(), nullptr);
    tree.dispatch_input(InputEvent::key(key::SPACE, true));
    tree.dispatch_input(InputEvent::key(key::SPACE, true, true));
    // The second event is only a key repeat; this click is the second real press. All three arrive
    // before a frame runs, so the screen must note at once that it is leaving.
    tree.dispatch_input(InputEvent::mouse_button(1, true, {10, 10}));
    tree.step(1);
    EXPECT_EQ(menus_opened, 1) << "two presses open the menu once";
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(BootTest, AKeyRepeatAloneDoesNothing) {
    start();
    Boot* boot = open_boot();
    tree.dispatch_input(InputEvent::key(key::SPACE, true, true));
    EXPECT_FALSE(boot->leaving());
}

TEST_F(BootTest, TheDelayLeadsOnAfterTheLogoSpins) {
    start(true);
    count_menus();
    Boot* boot = open_boot();
    ASSERT_NE(boot->logo(), nullptr) << "the build's logo is found";
    EXPECT_FALSE(boot->title()->visible());
    EXPECT_TRUE(boot->splash()->visible());
    // leaving() turns true when the spin starts, but the menu is requested at its end: none at the
    // delay plus 0.1 s, one after a further 1.2 s.
    tree.step_seconds(Boot::DELAY_SECONDS + 0.1);
    EXPECT_TRUE(boot->leaving());
    EXPECT_EQ(menus_opened, 0) << "the spin is still running";
    tree.step_seconds(1.2);
    EXPECT_EQ(menus_opened, 1);
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(BootTest, InThePageItWaitsForAPressThenUnlocksTheAudioAndOpensTheMenuAtOnce) {
    start(true);
    // The page has to be in place before the screen opens, since that decides whether a START
    // button is built. PageHost owns the recorder; page only borrows it.
    auto* page = tree.extension<PageHost>().set_page(std::make_unique<RecordingPageScripts>(true));
    tree.root().add_child(std::make_unique<AudioBus>());
    count_menus();
    Boot* boot = open_boot();
    ASSERT_NE(boot->start_button(), nullptr);
    EXPECT_EQ(boot->start_button()->text(), "START");
    EXPECT_EQ(boot->hint()->text(), "Click START \u2014 enables sound in Chrome");
    GuiSystem::of(tree).layout_now();
    const Rect2 start_rect = boot->start_button()->canvas_rect();
    EXPECT_DOUBLE_EQ(start_rect.size.x, Boot::START_WIDTH);
    EXPECT_DOUBLE_EQ(start_rect.end().y, 720.0 - Boot::START_BOTTOM);
    tree.step_seconds(Boot::DELAY_SECONDS + 1.0);
    EXPECT_FALSE(boot->leaving()) << "the delay never ends the screen in the page";
    EXPECT_TRUE(page->matching("ZORPS_htmlMusic").empty());

    // No frame is stepped between this press and the script checks. Browsers allow sound to start
    // from within a user's action, so the unlock has to run inside the press itself.
    tree.dispatch_input(InputEvent::mouse_button(1, true, start_rect.position + start_rect.size / 2.0));
    EXPECT_TRUE(boot->leaving());
    // Within the press: the page's own unlock and menu music, then the click through the bus.
    const auto at = [&](std::string_view needle) {
        // Gives the index of the first script containing the text, or -1. The assertion below
        // rules out -1 for the unlock, so a greater index for the click proves both that it was
        // played and that it came later.
        for (std::size_t i = 0; i < page->scripts.size(); ++i)
            if (page->scripts[i].find(needle) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    const int unlock = at(Boot::PAGE_UNLOCK_SCRIPT);
    ASSERT_GE(unlock, 0);
    EXPECT_NE(std::string(Boot::PAGE_UNLOCK_SCRIPT).find("ZORPS_unlockAudio()"), std::string::npos);
    EXPECT_NE(std::string(Boot::PAGE_UNLOCK_SCRIPT).find("ZORPS_htmlMusic.play('menu')"), std::string::npos);
    EXPECT_GT(at("play('ui_click',1.0000)"), unlock);
    tree.step(1);
    EXPECT_EQ(menus_opened, 1) << "no spin-out in the page";
}

TEST_F(BootTest, OnTheDesktopThereIsNoStartButton) {
    start();
    Boot* boot = open_boot();
    // Without a page there is no button, and the hint asks for any key instead.
    EXPECT_EQ(boot->start_button(), nullptr);
    EXPECT_EQ(boot->hint()->text(), "Press any key");
}

}  // namespace
}  // namespace zorps
