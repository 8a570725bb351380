/*
 * Checks the campaign, deathmatch and training select screens: which rows they list, which row is
 * selected, and what starting a row writes into the Game node before the match opens. The fixture
 * builds on the menu's one and registers the real select screens. Mission files have to be written
 * before `open`, since the rows are checked as soon as the screen has had its first step.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/item_list.hpp"
#include "modes/deathmatch_mode.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "menu_fixture.hpp"
#include "ui/menus/campaign_select.hpp"
#include "ui/menus/deathmatch_select.hpp"
#include "ui/menus/training_select.hpp"

namespace zorps {
namespace {

class ModeSelect : public test::MenuFixture {
protected:
    // `start` comes first: it sets the resource root that holds the missions folder, and it
    // registers stubs for the select screens, so the real ones are registered after it.
    void SetUp() override {
        start();
        std::filesystem::create_directories(missions());
        CampaignSelect::register_screen();
        DeathmatchSelect::register_screen();
        TrainingSelect::register_screen();
    }
    // Lies below `res` in the temporary folder, the resource root that `start` sets when it runs
    // without assets.
    std::filesystem::path missions() const { return dir.path() / "res" / "resources" / "missions"; }
    void write_mission(const std::string& file, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and is complete before a screen reads it.
        std::ofstream(missions() / file) << text;
    }
    template <typename Screen>
    Screen* open() {
        // The cast is unchecked: the factory registered under `SCENE_PATH` must create exactly
        // this `Screen`.
        auto* s = static_cast<Screen*>(tree.set_current_scene(Screens::create(Screen::SCENE_PATH)));
        tree.step(1);
        return s;
    }
    std::vector<std::string> rows(const ModeSelectScreen& s) const {
        std::vector<std::string> out;
        for (int i = 0; i < s.list()->item_count(); ++i) out.push_back(s.list()->item_text(i));
        return out;
    }
    void press_start(ModeSelectScreen& s) {
        s.start_button()->press();
        tree.step(1);
    }
};

// An empty list has selection -1, and starting must leave the player on the same screen.
TEST_F(ModeSelect, CampaignWithoutMissionsSelectsNothingAndStartDoesNothing) {
    auto* s = open<CampaignSelect>();
    EXPECT_EQ(s->list()->item_count(), 0);
    EXPECT_EQ(s->list()->selected(), -1);
    press_start(*s);
    EXPECT_EQ(scene_name(), "CampaignSelect");
}

TEST_F(ModeSelect, CampaignListsMissionsByIdAndStartsTheSelectedOne) {
    write_mission("b.json", R"({"id": "mission_02", "title": "Second", "briefing": "Two."})");
    write_mission("a.json", R"({"id": "mission_01", "title": "First"})");
    write_mission("broken.json", "{ not json");
    auto* s = open<CampaignSelect>();
    // The file that does not parse gets no row and does not stop the others. A mission without a
    // briefing keeps the dash with nothing after it.
    EXPECT_EQ(rows(*s), (std::vector<std::string>{"First \u2014 ", "Second \u2014 Two."}));
    EXPECT_EQ(s->list()->selected(), 0);
    s->list()->select(1);
    press_start(*s);
    EXPECT_EQ(game->mode, Game::Mode::CAMPAIGN);
    EXPECT_EQ(game->campaign_mission_id, "mission_02");
    EXPECT_EQ(scene_name(), Game::SCENE_MATCH);
}

TEST_F(ModeSelect, LadderLocksEveryRankPastTheHighestAndRefusesThem) {
    auto* s = open<DeathmatchSelect>();
    ASSERT_EQ(s->list()->item_count(), DeathmatchMode::MAX_RANK);
    EXPECT_EQ(s->list()->item_text(0), "Rank 1 \u2014 1 AI teams, difficulty 1");
    EXPECT_EQ(s->list()->item_text(1), "Rank 2 \u2014 1 AI teams, difficulty 1 (locked)");
    EXPECT_EQ(s->list()->item_text(9), "Rank 10 \u2014 4 AI teams, difficulty 5 (locked)");
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(s->list()->is_item_disabled(i)) << i;
    // Row 4 is rank 5, still locked, so the selection stays on row 0 and the start below gives
    // rank 1: the rank is the row plus one.
    s->list()->select(4);
    EXPECT_EQ(s->list()->selected(), 0) << "a locked rank cannot be chosen";
    press_start(*s);
    EXPECT_EQ(game->mode, Game::Mode::DEATHMATCH);
    EXPECT_EQ(game->deathmatch_rank, 1);
}

TEST_F(ModeSelect, LadderShowsARankWonInTheLastMatchUnlockedOnReturn) {
    open<DeathmatchSelect>();
    ASSERT_TRUE(DeathmatchMode::complete_rank(1));
    // A new screen is opened because the win came after the first one had built its rows.
    auto* again = open<DeathmatchSelect>();
    EXPECT_EQ(again->list()->item_text(1), "Rank 2 \u2014 1 AI teams, difficulty 1");
    EXPECT_FALSE(again->list()->is_item_disabled(1));
    again->list()->select(1);
    press_start(*again);
    EXPECT_EQ(game->deathmatch_rank, 2);
}

TEST_F(ModeSelect, TrainingListsTheSevenLessonsInOrderAndStartsOne) {
    auto* s = open<TrainingSelect>();
    ASSERT_EQ(s->list()->item_count(), 7);
    EXPECT_EQ(s->list()->item_text(0).rfind("Aim Basics \u2014 ", 0), 0u);
    EXPECT_EQ(s->list()->item_text(6).rfind("Girder \u2014 ", 0), 0u);
    s->list()->select(4);
    press_start(*s);
    EXPECT_EQ(game->mode, Game::Mode::TRAINING);
    // A training lesson is passed on in the field that the campaign uses for its mission, so
    // `mode` is what tells the two apart.
    EXPECT_EQ(game->campaign_mission_id, "shotgun_two_shot");
    EXPECT_EQ(scene_name(), Game::SCENE_MATCH);
}

TEST_F(ModeSelect, FocusSitsOnTheFirstRowAndBackReturnsToTheMenu) {
    auto* s = open<TrainingSelect>();
    // One more step after opening, so that the focus is in place before it is checked.
    tree.step(1);
    EXPECT_TRUE(s->list()->item_button(0)->has_focus());
    EXPECT_GE(s->start_button()->combined_minimum_size().y, ModeSelectScreen::BUTTON_HEIGHT);
    s->back_button()->press();
    tree.step(1);
    // `start` registers the real main menu, not a stub, so the scene carries its own node name
    // instead of a path.
    EXPECT_EQ(scene_name(), "MainMenu");
}

}  // namespace
}  // namespace zorps
