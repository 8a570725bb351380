/*
 * Drives the team editor through its own widgets and checks the result in the widget texts and in
 * the team records behind them. A fixture test opens the screen with open_editor(), sets texts or
 * presses buttons, then reads the stored record through team(i). Edits live in the widgets until
 * Save is pressed, so the order of typing, switching teams and saving is what many of these tests
 * are about. The name parser is tested on its own, without a screen.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/popup_list.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "tests/support/screen_fixture.hpp"
#include "ui/editors/team_editor.hpp"

namespace zorps {
namespace {

using Names = std::vector<std::string>;

class TeamEditorTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        // The base fixture comes up before the scene is registered, and TearDown goes in reverse,
        // so the scene path is not left registered for the next test.
        ScreenFixture::SetUp();
        TeamEditor::register_screen();
    }
    void TearDown() override {
        Screens::unregister_screen(TeamEditor::SCENE_PATH);
        ScreenFixture::TearDown();
    }
    TeamEditor* open_editor() { return open<TeamEditor>(TeamEditor::SCENE_PATH); }
    const TeamRecord& team(int i) const { return teams->teams[static_cast<std::size_t>(i)]; }
};

// Text is split at commas, entries lose the spaces and tabs around them, and empty entries drop
// out. If nothing is left, the four default names are used. A repeated name takes the next free
// number: in "Blob, Blob 2, Blob" the last entry becomes "Blob 3", because "Blob 2" is already
// taken.
TEST(TeamEditorNames, TypedNamesAreTrimmedDefaultedAndKeptDistinct) {
    struct Case {
        const char* typed;
        Names names;
    };
    const Names defaults{"Zorp A", "Zorp B", "Zorp C", "Zorp D"};
    for (const Case& c : {Case{"  Blob ,, Wob  ", {"Blob", "Wob"}}, Case{",,,", defaults}, Case{"", defaults},
                          Case{" , \t, ", defaults}, Case{"Blob,Blob", {"Blob", "Blob 2"}},
                          Case{"Blob, Blob 2, Blob", {"Blob", "Blob 2", "Blob 3"}}, Case{"Solo", {"Solo"}}}) {
        EXPECT_EQ(TeamEditor::parse_names(c.typed), c.names) << c.typed;
    }
}

TEST_F(TeamEditorTest, SavedNamesReachTheRosterFileAndSurviveARestart) {
    TeamEditor* e = open_editor();
    ASSERT_GE(teams->teams.size(), 2u);
    // Team 1 is picked because the editor opens on team 0, so a save that ignored the selection
    // would show up here.
    e->team_list()->item_button(1)->press();
    e->name_field()->set_text("  Goo Crew ");
    e->names_field()->set_text(" Blob ,, Wob ");
    e->ai_toggle()->press();
    e->save_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Team saved.");
    EXPECT_EQ(team(1).name, "Goo Crew");
    EXPECT_EQ(team(1).zorp_names, (Names{"Blob", "Wob"}));
    EXPECT_EQ(e->team_list()->item_button(1)->text(), "Goo Crew");

    // Separators alone hold no name, so the defaults replace "Blob" and "Wob" and the team is not
    // left without creatures.
    e->names_field()->set_text(",,");
    e->save_button()->press();
    EXPECT_EQ(team(1).zorp_names, (Names{"Zorp A", "Zorp B", "Zorp C", "Zorp D"}));

    // Copied out before the restart, since team() returns a reference into the current store.
    const bool ai = team(1).is_ai;
    restart();
    EXPECT_EQ(team(1).name, "Goo Crew");
    EXPECT_EQ(team(1).zorp_names, (Names{"Zorp A", "Zorp B", "Zorp C", "Zorp D"}));
    EXPECT_EQ(team(1).is_ai, ai);
}

TEST_F(TeamEditorTest, OpensOnTheTeamTheMenuAskedFor) {
    // A negative index means that no team was asked for, and the editor falls back to team 0.
    game->editor_team_index = -1;
    EXPECT_EQ(open_editor()->selected_team(), 0);
    game->editor_team_index = 2;
    TeamEditor* e = open_editor();
    EXPECT_EQ(e->selected_team(), 2);
    EXPECT_EQ(e->name_field()->text(), team(2).name);
    e->back_button()->press();
    // The scene change is checked only after the tree has been stepped once.
    tree.step(1);
    // Leaving clears the request; a stale 2 would make the next opening start on that team again.
    EXPECT_EQ(game->editor_team_index, -1);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
}

TEST_F(TeamEditorTest, DeleteStopsAtTwoTeams) {
    TeamEditor* e = open_editor();
    ASSERT_EQ(teams->teams.size(), 4u);
    // A copy, because after the deletion index 0 names a different team.
    const std::string first = team(0).name;
    e->delete_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Deleted " + first + ".");
    e->delete_button()->press();
    ASSERT_EQ(teams->teams.size(), 2u);
    e->delete_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Need at least two teams.");
    EXPECT_EQ(teams->teams.size(), 2u);
    EXPECT_EQ(e->team_list()->item_count(), 2);
    // Two teams leave only indices 0 and 1, so a match slot that pointed at team 2 or 3 must not
    // keep its old value.
    for (const int slot : game->active_team_ids) EXPECT_LT(slot, 2);
}

// Looks are stored by name: renaming a creature must carry its look to the new name.
TEST_F(TeamEditorTest, ARenamedCreatureKeepsItsLook) {
    TeamEditor* e = open_editor();
    const Names names = team(0).zorp_names;
    ASSERT_GE(names.size(), 2u);
    // Emitting the popup's signal picks the second creature without opening the list.
    e->zorp_picker()->popup()->item_chosen.emit(1);
    const int before = e->body_list()->selected();
    e->body_next()->press();
    // The three bodies wrap around, and list positions count from 0 while body ids count from 1.
    // From position 2 the next press gives position 0 and body id 1.
    EXPECT_EQ(e->body_list()->selected(), (before + 1) % 3);
    EXPECT_EQ(e->preview()->body_id(), (before + 1) % 3 + 1);
    e->save_button()->press();
    ASSERT_TRUE(team(0).zorp_looks.count(names[1]));
    const int chosen = team(0).zorp_looks.at(names[1]).body_id;
    EXPECT_EQ(chosen, (before + 1) % 3 + 1);

    // Rename the second creature while the first is picked.
    e->zorp_picker()->popup()->item_chosen.emit(0);
    Names renamed = names;
    renamed[1] = "Cinder";
    std::string typed;
    // The comma after the last name leaves an empty entry, which the parser drops.
    for (const auto& n : renamed) typed += n + ",";
    e->names_field()->set_text(typed);
    e->save_button()->press();
    EXPECT_EQ(team(0).zorp_names, renamed);
    ASSERT_TRUE(team(0).zorp_looks.count("Cinder"));
    EXPECT_EQ(team(0).zorp_looks.at("Cinder").body_id, chosen);
    // The old name must lose its entry, or a creature given that name later would pick up this
    // look.
    EXPECT_FALSE(team(0).zorp_looks.count(names[1]));
    e->zorp_picker()->popup()->item_chosen.emit(1);
    // Picking the creature again reads the stored look back; subtracting 1 turns the body id into
    // a list position.
    EXPECT_EQ(e->body_list()->selected(), chosen - 1);
}

TEST_F(TeamEditorTest, TypingSurvivesLookingAtAnotherTeam) {
    TeamEditor* e = open_editor();
    const std::string saved = team(0).name;
    e->name_field()->set_text("Half Typed");
    e->names_field()->set_text("Uno, Dos");
    e->team_list()->item_button(1)->press();
    EXPECT_EQ(e->name_field()->text(), team(1).name);
    // A change to team 1 that is applied at once must not throw away what was typed for team 0.
    e->colour_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Colour updated.");
    e->team_list()->item_button(0)->press();
    EXPECT_EQ(e->name_field()->text(), "Half Typed");
    EXPECT_EQ(e->names_field()->text(), "Uno, Dos");
    // The typed text is back in the fields, yet the record keeps its old name until Save.
    EXPECT_EQ(team(0).name, saved);
    e->save_button()->press();
    EXPECT_EQ(team(0).name, "Half Typed");
    EXPECT_EQ(team(0).zorp_names, (Names{"Uno", "Dos"}));
}

TEST_F(TeamEditorTest, AnUnknownSpecialShowsTheFirstEntryAndSavesIt) {
    // Set before the editor opens, so that it loads an id its list does not hold.
    teams->teams[0].special_weapon = "no_such_weapon";
    TeamEditor* e = open_editor();
    EXPECT_EQ(e->special_list()->selected(), 0);
    e->save_button()->press();
    EXPECT_EQ(team(0).special_weapon, e->special_id(0));
    for (const char* extra : {"air_strike", "spore_cluster", "dynamite", "petrol_bomb"}) {
        int found = 0;
        // Each match adds 1, so a total of 1 proves the weapon is listed and not listed twice.
        for (int i = 0; i < e->special_list()->item_count(); ++i) found += e->special_id(i) == extra;
        EXPECT_EQ(found, 1) << extra;
    }
}

TEST_F(TeamEditorTest, RefusalsAndFailedWritesSaveNothingAndSaySo) {
    TeamEditor* e = open_editor();
    const TeamRecord before = team(0);
    e->name_field()->set_text("   ");
    e->save_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Give your team a name.");
    EXPECT_EQ(team(0), before);

    std::filesystem::remove(teams->file_path());
    // A directory that is not empty now sits at the roster's path, so the file can be neither
    // written nor put in place by a rename.
    std::filesystem::create_directories(teams->file_path() / "in_the_way");
    e->name_field()->set_text("Renamed");
    e->save_button()->press();
    EXPECT_NE(e->status_label()->text(), "Team saved.");
    EXPECT_NE(e->status_label()->text().find("Couldn't"), std::string::npos);
}

TEST_F(TeamEditorTest, AddMakesANewTeamReadyToRename) {
    set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin"});
    TeamEditor* e = open_editor();
    const std::size_t n = teams->teams.size();
    e->add_button()->press();
    ASSERT_EQ(teams->teams.size(), n + 1);
    // The new team goes to the end, so its index equals the old count.
    EXPECT_EQ(e->selected_team(), static_cast<int>(n));
    EXPECT_EQ(e->name_field()->text(), "New Culture");
    EXPECT_TRUE(e->name_field()->has_focus());
    // With the whole name selected and the field focused, the first key typed replaces it.
    EXPECT_EQ(e->name_field()->selected_text(), "New Culture");
    EXPECT_EQ(e->status_label()->text(), "New team created \u2014 rename it and Save.");
    tree.step(2);
    render_png("team_editor.png");
}

}  // namespace
}  // namespace zorps
