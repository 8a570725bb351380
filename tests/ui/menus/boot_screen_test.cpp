#include <gtest/gtest.h>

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
    tree.step_seconds(Boot::DELAY_SECONDS + 0.1);
    EXPECT_TRUE(boot->leaving());
    EXPECT_EQ(menus_opened, 0) << "the spin is still running";
    tree.step_seconds(1.2);
    EXPECT_EQ(menus_opened, 1);
    EXPECT_EQ(scene_name(), "MainMenu");
}

}  // namespace
}  // namespace zorps
