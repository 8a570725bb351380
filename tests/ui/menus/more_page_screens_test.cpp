#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "menu_fixture.hpp"
#include "services/schemes.hpp"
#include "services/weapons.hpp"
#include "ui/editors/map_editor.hpp"
#include "ui/editors/scheme_editor.hpp"
#include "ui/editors/team_editor.hpp"
#include "ui/menus/options_screen.hpp"

namespace zorps {
namespace {

class MorePageScreens : public test::MenuFixture {
protected:
    void start_with_screens() {
        start();
        auto* weapons = tree.root().add_child(std::make_unique<Weapons>());
        tree.root().add_child(std::make_unique<Schemes>(*weapons));
        OptionsScreen::register_screen();
        TeamEditor::register_screen();
        SchemeEditor::register_screen();
        MapEditor::register_screen();
    }
    // Presses a button of the menu by its caption and lets the screen change happen.
    void press(MainMenu* menu, const char* text) {
        Button* b = menu->find_button(text);
        ASSERT_NE(b, nullptr) << text;
        b->press();
        tree.step(1);
        GuiSystem::of(tree).layout_now();
    }
};

// Each screen of the MORE page opens for real and its Back leads to the menu again.
TEST_F(MorePageScreens, EveryScreenOpensAndLeadsBack) {
    start_with_screens();
    struct Case {
        const char* button;
        const char* screen;
    };
    for (const Case c : {Case{"Options", "OptionsScreen"}, Case{"Edit Teams", "TeamEditor"},
                         Case{"Scheme Editor", "SchemeEditor"}, Case{"Map Editor", "MapEditor"}}) {
        MainMenu* menu = open_menu();
        press(menu, "More");
        press(menu, c.button);
        ASSERT_EQ(scene_name(), c.screen) << c.button;
        auto* back = dynamic_cast<Button*>(tree.current_scene()->find_child("Back"));
        ASSERT_NE(back, nullptr) << c.screen;
        back->press();
        tree.step(1);
        EXPECT_EQ(scene_name(), "MainMenu") << c.screen;
    }
}

}  // namespace
}  // namespace zorps
