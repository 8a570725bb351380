/*
 * Tests the main menu from its pure layout figures up to complete trips through its pages. The
 * layout tests call static functions and need no scene tree; the others call `start`, open the
 * menu and then press buttons or tap keys. Each action is checked in the menu's own captions and
 * focus, in the shared Game and Settings nodes, and in the name of the scene that follows. Scene
 * changes are given tree steps to take effect, and pixel or rectangle checks come after a layout
 * pass.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/page/page_scripts.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/v_box_container.hpp"
#include "menu_fixture.hpp"
#include "tests/support/frame_capture.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/menus/battle_setup.hpp"

namespace zorps {
namespace {

using Page = MainMenu::Page;

class MainMenuTest : public test::MenuFixture {};

// Checks the layout figures for four windows that differ in width, height and shape. The figures
// do not all hang on one measure: 800x600 and 720x1280 are both narrow, yet their buttons are 48
// and 52 high and only the tall one drops the parade.
TEST(MainMenuLayout, WindowSizesGiveTheirFigures) {
    struct Case {
        Vec2 window;
        bool narrow;
        double margin_side, margin_top, margin_bottom, button;
        bool tagline, hint, parade;
        double logo;
    };
    // The 1000x500 row is the low window: it is not narrow and keeps the wide margins, but it
    // loses the tagline and gets the smallest logo, 240.
    const std::vector<Case> cases{
        {{1280, 720}, false, 32, 28, 22, 56, true, true, true, 420},
        {{800, 600}, true, 18, 16, 12, 48, true, true, true, 280},
        {{720, 1280}, true, 18, 16, 12, 52, true, true, false, 280},
        {{1000, 500}, false, 32, 28, 22, 48, false, true, true, 240},
    };
    for (const Case& c : cases) {
        const MainMenu::Layout l = MainMenu::layout_for(c.window);
        const std::string at = std::to_string(c.window.x) + "x" + std::to_string(c.window.y);
        EXPECT_EQ(l.narrow, c.narrow) << at;
        EXPECT_EQ(l.margin_side, c.margin_side) << at;
        EXPECT_EQ(l.margin_top, c.margin_top) << at;
        EXPECT_EQ(l.margin_bottom, c.margin_bottom) << at;
        EXPECT_EQ(l.button_height, c.button) << at;
        EXPECT_EQ(l.tagline_shown, c.tagline) << at;
        EXPECT_EQ(l.hint_shown, c.hint) << at;
        EXPECT_EQ(l.parade_shown, c.parade) << at;
        EXPECT_EQ(MainMenu::logo_width_for(c.window), c.logo) << at;
    }
}

// Four figures are centred in the pane. At width 500 they stand 96 apart starting at 106, and 106
// + 1.5 * 96 = 250 is the middle. At width 300 they close up to about 65.9 starting at 51.1, which
// again gives about 150.
TEST(MainMenuLayout, ParadeSpacingFollowsThePaneWidth) {
    EXPECT_NEAR(MainMenu::parade_point(0, 4, {500, 400}, 0.0).x, 106.0, 1e-9);
    // Each figure is also shifted by 8 * sin(index) when the last argument is 0. Taking that away
    // leaves the plain position, 106 + 96 = 202; figure 0 needs no correction because sin(0) is 0.
    EXPECT_NEAR(MainMenu::parade_point(1, 4, {500, 400}, 0.0).x - 8.0 * std::sin(1.0), 202.0, 1e-9);
    EXPECT_NEAR(MainMenu::parade_point(0, 4, {300, 400}, 0.0).x, 51.1, 0.05);
    // Both shifts are removed, sin(2) from the third figure and sin(1) from the second, so that
    // the difference is the bare spacing.
    const double spacing = MainMenu::parade_point(2, 4, {300, 400}, 0.0).x - 8.0 * std::sin(2.0) -
                           MainMenu::parade_point(1, 4, {300, 400}, 0.0).x + 8.0 * std::sin(1.0);
    EXPECT_NEAR(spacing, 65.9, 0.05);
}

TEST_F(MainMenuTest, EveryPageListsItsButtonsAndHint) {
    start();
    MainMenu* menu = open_menu();
    struct Case {
        Page page;
        std::string heading;
        std::vector<std::string> buttons;
        std::string hint;
    };
    // The temporary folder starts without a settings file, so the "last" mark on Hard comes from
    // the default difficulty. BATTLE is not in the table; its captions depend on the game state
    // and have tests of their own below.
    const std::vector<Case> cases{
        {Page::HOME, "MAIN MENU", {"Quick Game", "Play", "Online", "More"},
         "Quick Game \u2014 pick a difficulty, then fight"},
        {Page::PLAY, "PLAY", {"Custom Battle", "Campaign", "Training", "Deathmatch", "Back"},
         "Custom Battle for team count, sides, and arena"},
        {Page::ONLINE, "ONLINE", {"Multiplayer", "Async Play", "Account", "Back"}, "Async needs a free Zorps account"},
        {Page::MORE, "MORE", {"Edit Teams", "Options", "Scheme Editor", "Map Editor", "Quit", "Back"},
         "Tinker here \u2014 most people never need this page"},
        {Page::QUICK_DIFF, "QUICK GAME \u00b7 DIFFICULTY",
         {"Easy", "Normal", "Hard  \u00b7  last", "Expert", "Nightmare", "Back"},
         "Nightmare aims true and plays for kills \u2014 no mercy"},
    };
    for (const Case& c : cases) {
        menu->build_page(c.page, false);
        EXPECT_EQ(menu->page(), c.page);
        ASSERT_NE(menu->heading(), nullptr);
        EXPECT_EQ(menu->heading()->text(), c.heading);
        EXPECT_EQ(menu->button_texts(), c.buttons) << c.heading;
        EXPECT_EQ(menu->hint_line()->text(), c.hint);
    }
}

// QUICK_DIFF, ONLINE, MORE and PLAY go back to HOME, while BATTLE goes back to PLAY, the page
// above it. HOME itself stays where it is.
TEST_F(MainMenuTest, BackActionsStepUpThePages) {
    start();
    MainMenu* menu = open_menu();
    tap(key::ESCAPE);
    EXPECT_EQ(menu->page(), Page::HOME) << "nothing above HOME";
    for (const Page p : {Page::QUICK_DIFF, Page::ONLINE, Page::MORE, Page::PLAY}) {
        menu->build_page(p, false);
        tap(key::ESCAPE);
        EXPECT_EQ(menu->page(), Page::HOME);
    }
    menu->build_page(Page::BATTLE, false);
    tap(key::END);
    EXPECT_EQ(menu->page(), Page::PLAY) << "skip_go goes back too";
}

// Plays the whole way from the opened menu to a match with keys alone, so it depends on each page
// putting the focus on the right button.
TEST_F(MainMenuTest, KeyboardAloneReachesTheQuickGame) {
    start();
    MainMenu* menu = open_menu();
    tree.step(1);
    tap(key::RETURN);  // "Quick Game" has the focus
    tree.step(1);
    EXPECT_EQ(menu->page(), Page::QUICK_DIFF);
    // The full caption is "Hard  ·  last", so this lookup relies on `find_button` accepting the
    // start of a caption.
    ASSERT_NE(menu->find_button("Hard"), nullptr);
    EXPECT_TRUE(menu->find_button("Hard")->has_focus()) << "the last difficulty has the focus";
    // The order is Easy, Normal, Hard, Expert, Nightmare: two steps down from Hard reach the fifth
    // button, which is difficulty 5 below.
    tap(key::DOWN);
    tap(key::DOWN);
    tap(key::RETURN);  // Nightmare
    tree.step(2);
    EXPECT_EQ(scene_name(), Game::SCENE_MATCH);
    EXPECT_EQ(game->mode, Game::Mode::LOCAL_MATCH);
    EXPECT_EQ(game->local_ai_difficulty, 5);
    EXPECT_EQ(settings->default_ai_difficulty, 5);
    EXPECT_EQ(game->active_team_ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(game->spawn_mode, "sides");
    // The quick game may choose among several arenas, so the check accepts each of the three
    // filters instead of one fixed value.
    EXPECT_TRUE(game->arena_filter == "caves" || game->arena_filter == "wild" || game->arena_filter == "any");
}

TEST_F(MainMenuTest, BattleSlotsCycleThroughTeamsNoOtherSlotHolds) {
    start();
    // Five teams with three slots leave two free ones, which gives the cycle below something to
    // move through.
    teams->ensure_min_teams(5);
    MainMenu* menu = open_menu();
    menu->build_page(Page::BATTLE, false);
    ASSERT_NE(menu->find_button("Teams: 2"), nullptr);
    menu->find_button("Teams:")->press();
    EXPECT_EQ(menu->battle_team_count(), 3);
    game->active_team_ids = {0, 1, 2};
    // The slots were written straight into the game, so the page is built again to bring its
    // captions in line.
    menu->build_page(Page::BATTLE, false);
    EXPECT_EQ(menu->find_button("You:")->text(), "You: " + teams->teams[0].name);
    EXPECT_EQ(menu->find_button("AI2:")->text(), "AI2: " + teams->teams[1].name);
    // With slots {0, 1, 2}, the first press passes over 1 and 2, which other slots hold, and lands
    // on 3. The next gives 4, and the one after wraps round to 0, free again since the first
    // press.
    for (const int expected : {3, 4, 0}) {
        menu->find_button("You:")->press();
        EXPECT_EQ(game->active_team_ids[0], expected);
        EXPECT_EQ(menu->find_button("You:")->text(), "You: " + teams->teams[static_cast<std::size_t>(expected)].name);
    }
}

TEST_F(MainMenuTest, FullRosterSlotsStayAndTheTeamCountWraps) {
    start();
    // This gives at least four teams and the loop below cuts any surplus, so there are exactly as
    // many teams as slots and no free one to move to.
    teams->ensure_min_teams(4);
    while (teams->teams.size() > 4) teams->teams.pop_back();
    game->local_match_team_count = 4;
    MainMenu* menu = open_menu();
    menu->build_page(Page::BATTLE, false);
    const std::vector<int> before = game->active_team_ids;
    menu->find_button("AI3:")->press();
    EXPECT_EQ(game->active_team_ids, before) << "every other team is held";
    // The count wraps from 4 to 2. The AI3 slot disappears with it, and the focus has to stay on
    // the count button under its new caption so that a keyboard player can press again.
    menu->find_button("Teams: 4")->press();
    EXPECT_NE(menu->find_button("Teams: 2"), nullptr);
    EXPECT_EQ(menu->find_button("AI3:"), nullptr);
    EXPECT_TRUE(menu->find_button("Teams: 2")->has_focus());
}

TEST_F(MainMenuTest, MapCycleAndStartBattlePlaysTheShownTheme) {
    start();
    game->current_map_theme = "classic";
    MainMenu* menu = open_menu();
    menu->build_page(Page::BATTLE, false);
    EXPECT_EQ(menu->find_button("Map:")->text(), "Map: Classic Islands");
    // Three presses visit the other two themes and come back to the start, which shows that the
    // cycle has three entries.
    for (const char* label : {"Map: Chocolate Cake", "Map: Lollipop Bay", "Map: Classic Islands"}) {
        menu->find_button("Map:")->press();
        EXPECT_EQ(menu->find_button("Map:")->text(), label);
    }
    // Moves on to Chocolate Cake, so that the "cake" checked at the end differs from the theme the
    // test began with.
    menu->find_button("Map:")->press();
    menu->find_button("Start Battle")->press();
    tree.step(2);
    EXPECT_EQ(scene_name(), Game::SCENE_MATCH);
    EXPECT_EQ(game->current_map_theme, "cake");
}

TEST_F(MainMenuTest, SpinCycledArenaAndSpawnAreSavedButTheQuickGameIsNot) {
    start();
    // Both values are fixed first because each press moves on from the current one: "any" goes to
    // Twin and "sides" to Scatter.
    game->arena_filter = "any";
    game->spawn_mode = "sides";
    MainMenu* menu = open_menu();
    menu->build_page(Page::BATTLE, false);
    menu->find_button("Arena:")->press();
    menu->find_button("Spawn:")->press();
    EXPECT_EQ(menu->find_button("Arena:")->text(), "Arena: Twin");
    EXPECT_EQ(menu->find_button("Spawn:")->text(), "Spawn: Scatter");
    EXPECT_EQ(settings->default_arena_filter, "twin");
    menu->build_page(Page::QUICK_DIFF, false);
    menu->find_button("Easy")->press();
    // The quick game sets its own spawn mode for the match, while the "scatter" saved by the press
    // above has to remain in the settings.
    EXPECT_EQ(game->spawn_mode, "sides");
    EXPECT_EQ(settings->default_spawn_mode, "scatter") << "the quick game does not save its spawn";
}

TEST_F(MainMenuTest, RosterStripAndParadeShowTheFirstFourTeams) {
    start();
    // Six teams are more than the strip and the parade have room for, so the counts of four prove
    // the limit.
    teams->ensure_min_teams(6);
    MainMenu* menu = open_menu();
    EXPECT_EQ(menu->parade_figures().size(), 4u);
    EXPECT_EQ(menu->parade_labels().size(), 4u);
    EXPECT_EQ(menu->parade_labels()[0]->text(), teams->teams[0].name);
    menu->build_page(Page::MORE, false);
    auto* strip = menu->column()->get_node<Control>("RosterStrip/Chips");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->children().size(), 4u);
    auto* chip = strip->get_node<Button>("Chip2");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->has_focus() || strip->get_node<Button>("Chip0")->has_focus());
    // The chip number is the zero-based team index: Chip2 opens the editor on team 2, the third
    // one.
    chip->press();
    tree.step(2);
    EXPECT_EQ(game->mode, Game::Mode::EDITOR);
    EXPECT_EQ(game->editor_team_index, 2);
    EXPECT_EQ(scene_name(), "scenes/editors/team_editor");
}

TEST_F(MainMenuTest, PlayPageLeadsToTheModeSelectScreens) {
    start();
    MainMenu* menu = open_menu();
    menu->build_page(Page::PLAY, false);
    menu->find_button("Deathmatch")->press();
    tree.step(2);
    EXPECT_EQ(scene_name(), "scenes/menus/deathmatch_select");
}

TEST_F(MainMenuTest, ABusyMenuIgnoresPageChangesAndDepartures) {
    // Needs the real pictures: the spin is drawn with the logo, and the test needs that spin to be
    // running while it tries to interfere.
    start(true);
    MainMenu* menu = open_menu();
    menu->build_page(Page::PLAY, false);
    menu->go_to_screen("scenes/menus/campaign_select", 1.0);
    ASSERT_TRUE(menu->busy()) << "the spin runs";
    menu->show_page(Page::HOME);
    EXPECT_EQ(menu->page(), Page::PLAY);
    // This asks for another screen while the first departure is still under way; it must neither
    // replace it nor follow it.
    menu->find_button("Training")->press();
    // Gives the spin time to finish and the scene time to change.
    tree.step_seconds(1.2);
    EXPECT_EQ(scene_name(), "scenes/menus/campaign_select") << "only the first departure happened";
}

// The layout follows the window's own size at every change, also one that keeps the shape:
// buttons, margins and logo in window pixels as the window's figures give them.
TEST_F(MainMenuTest, EverySizeChangeLaysTheMenuOutInWindowPixels) {
    start(true, {1000.0, 500.0});
    MainMenu* menu = open_menu();
    struct Step {
        Vec2 window;
        double button, margin_side, logo;
    };
    // The first four sizes form two pairs of equal shape, 1000x500 with 2000x1000 and 800x600 with
    // 1600x1200. The buttons grow from 48 to 56 in both pairs, so a layout that reacted to shape
    // alone would fail. The sizes run on one open menu, so each step also has to undo the one
    // before.
    for (const Step& step : {Step{{1000, 500}, 48, 32, 240}, Step{{2000, 1000}, 56, 32, 420},
                             Step{{800, 600}, 48, 18, 280}, Step{{1600, 1200}, 56, 32, 420},
                             Step{{720, 1280}, 52, 18, 280}}) {
        const std::string at = std::to_string(step.window.x) + "x" + std::to_string(step.window.y);
        Viewport::of(tree).set_size(step.window);
        tree.step(2);
        GuiSystem::of(tree).layout_now();
        // This is the figure the menu reports; the rectangle checks below confirm that the button
        // on screen really has that height, with no scaling in between.
        EXPECT_EQ(menu->button_height(), step.button) << at;
        const Rect2 screen = menu->canvas_rect();
        EXPECT_EQ(screen.size, step.window) << at;
        const Button* first = menu->find_button("Quick Game");
        ASSERT_NE(first, nullptr);
        const Rect2 b = first->canvas_rect();
        EXPECT_NEAR(b.size.y, step.button, 0.5) << at;
        EXPECT_NEAR(b.position.x, step.margin_side, 0.5) << at;
        ASSERT_NE(menu->logo_holder(), nullptr);
        EXPECT_NEAR(menu->logo_holder()->canvas_rect().size.x, step.logo, 0.5) << at;
    }
}

// The keyboard focus that MORE puts on the first roster chip shows: the chip looks different
// with the focus than without it, whatever colour its team has.
TEST_F(MainMenuTest, TheFocusedRosterChipShows) {
    start(true);
    MainMenu* menu = open_menu();
    menu->build_page(Page::MORE, false);
    tree.step(2);
    GuiSystem::of(tree).layout_now();
    const auto* strip = menu->column()->get_node<Control>("RosterStrip");
    ASSERT_NE(strip, nullptr);
    std::vector<Button*> chips;
    for (int i = 0; i < 4; ++i)
        if (auto* chip = strip->get_node<Button>("Chips/Chip" + std::to_string(i))) chips.push_back(chip);
    ASSERT_EQ(chips.size(), 4u);
    // Renders the tree and copies the red, green and blue bytes inside the chip, row by row. The
    // frame has four bytes per pixel and the fourth is skipped, so in a frame 1280 wide pixel (10,
    // 2) starts at (2 * 1280 + 10) * 4 = 10280. The frame has the size of the window, so canvas
    // coordinates serve as pixel positions.
    const auto pixels_in = [&](const Button& chip, const std::string& png) {
        const testing::Frame f = testing::render_frame(tree, {1280.0, 720.0}, png);
        const Rect2 r = chip.canvas_rect();
        std::vector<std::uint8_t> out;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x)
                for (int k = 0; k < 3; ++k) out.push_back(f.px[(static_cast<std::size_t>(y) * f.w + x) * 4 + k]);
        return out;
    };
    for (Button* chip : chips) {
        chip->grab_focus();
        ASSERT_TRUE(chip->has_focus());
        const auto focused = pixels_in(*chip, "main_menu_chip_focused.png");
        // Moves the focus to another button, so the second picture shows the same chip without it.
        menu->find_button("Back")->grab_focus();
        const auto plain = pixels_in(*chip, "main_menu_chip_plain.png");
        // The loop below compares byte by byte, which needs both pictures of the chip to cover the
        // same area.
        ASSERT_EQ(focused.size(), plain.size());
        // Counts the pixels whose three colour differences add up to more than 60, so faint
        // changes do not count.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < plain.size(); i += 3)
            if (std::abs(int(focused[i]) - int(plain[i])) + std::abs(int(focused[i + 1]) - int(plain[i + 1])) +
                    std::abs(int(focused[i + 2]) - int(plain[i + 2])) > 60)
                ++changed;
        // `plain.size() / 3` is the number of pixels, and more than a tenth of them must differ. A
        // chip of 100 by 40 pixels has 12000 bytes, hence 4000 pixels, and needs over 400 changed
        // ones.
        EXPECT_GT(changed, plain.size() / 3 / 10) << chip->text();
    }
    // MORE itself puts the focus on the first chip.
    menu->build_page(Page::MORE, false);
    // The loop left the focus on Back, so finding it on the first chip now shows that building the
    // page moved it there.
    tree.step(2);
    const auto* first = menu->column()->get_node<Button>("RosterStrip/Chips/Chip0");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->has_focus());
}

TEST_F(MainMenuTest, InThePageThereIsNoQuitAndTheMusicIsAskedForAgain) {
    start();
    // The page and the audio node are in place before the menu opens, so its first request for
    // music is already recorded.
    auto* page = tree.extension<PageHost>().set_page(std::make_unique<RecordingPageScripts>(true));
    tree.root().add_child(std::make_unique<AudioBus>());
    MainMenu* menu = open_menu();
    const std::size_t asked = page->matching("ZORPS_htmlMusic.play('menu')").size();
    EXPECT_GT(asked, 0u);
    // Runs just past the retry interval; the number of requests has to grow although nobody
    // touched the menu.
    tree.step_seconds(MainMenu::WEB_AUDIO_RETRY_SEC + 0.05);
    EXPECT_GT(page->matching("ZORPS_htmlMusic.play('menu')").size(), asked);
    menu->build_page(Page::MORE, false);
    // The same list as MORE has elsewhere, less Quit.
    EXPECT_EQ(menu->button_texts(), (std::vector<std::string>{"Edit Teams", "Options", "Scheme Editor", "Map Editor", "Back"}));
}

}  // namespace
}  // namespace zorps
