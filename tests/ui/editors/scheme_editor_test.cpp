/*
 * Tests the scheme editor against a JSON file of custom schemes in the test's own folder. Some
 * cases fill in the form, create a scheme and compare the file, the scheme store and the list on
 * screen, because one save changes all three. Others write the file by hand before the screen
 * opens, since opening is what reads it, and check how broken, incomplete or out-of-range content
 * is treated. The five built-in schemes lead the list and custom ones follow.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/json_file.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "tests/support/screen_fixture.hpp"
#include "ui/editors/scheme_editor.hpp"

namespace zorps {
namespace {

class SchemeEditorTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        SchemeEditor::register_screen();
    }
    // The screen is unregistered before the base fixture goes down, the reverse of the order in
    // SetUp().
    void TearDown() override {
        Screens::unregister_screen(SchemeEditor::SCENE_PATH);
        ScreenFixture::TearDown();
    }
    SchemeEditor* open_editor() { return open<SchemeEditor>(SchemeEditor::SCENE_PATH); }
    // Only types into the form; nothing is saved until a test presses the create button or calls
    // create_scheme().
    static void fill(SchemeEditor* e, const std::string& name, const std::string& turn, const std::string& retreat) {
        e->name_field()->set_text(name);
        e->turn_field()->set_text(turn);
        e->retreat_field()->set_text(retreat);
    }
    nlohmann::json on_disk() const {
        auto j = read_json_file(dir.path() / SchemeEditor::FILE_NAME);
        // When nothing can be read this is a JSON null, on which contains() answers false instead
        // of throwing.
        return j ? *j : nlohmann::json();
    }
    static void write_text(const std::filesystem::path& p, const std::string& text) {
        // A failed assertion here leaves only this helper; the test that called it is marked as
        // failed but runs on.
        ASSERT_TRUE(write_file_atomic(p, text));
    }
};

TEST(SchemeEditorIds, NamesBecomeSnakeCaseIds) {
    struct Case {
        const char* name;
        const char* id;
    };
    // A step from small to capital letter and a run of other characters each become one
    // underscore, with none left at the ends: "Zap-2 go!" gives zap_2_go. A run of capitals is not
    // split, so "HTTPServer" stays one word. A name without letters or digits gives an empty id.
    for (const Case c : {Case{"Fast Fight", "fast_fight"}, Case{"FastFight", "fast_fight"},
                         Case{"  fast   fight ", "fast_fight"}, Case{"Pro", "pro"}, Case{"Zap-2 go!", "zap_2_go"},
                         Case{"HTTPServer", "httpserver"}, Case{"../x", "x"}, Case{"!!!", ""}, Case{"", ""}}) {
        EXPECT_EQ(SchemeEditor::make_id(c.name), c.id) << c.name;
    }
}

TEST_F(SchemeEditorTest, ANewSchemeIsACopyOfIntermediateWithItsOwnNameAndTimes) {
    SchemeEditor* e = open_editor();
    ASSERT_EQ(e->listed_ids().size(), 5u);
    // The outer spaces are there to be trimmed: they must reach neither the id nor the display
    // name.
    fill(e, "  Fast Fight ", "20", "3");
    e->create_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Saved custom scheme.");

    const nlohmann::json j = on_disk();
    ASSERT_TRUE(j.is_object());
    ASSERT_TRUE(j.contains("fast_fight"));
    // The expected entry is the whole intermediate scheme with four keys replaced, so a difference
    // in any other key, such as the ammo, fails the comparison too.
    nlohmann::json want;
    to_json(want, schemes->get_scheme("intermediate"));
    want["id"] = "fast_fight";
    want["display_name"] = "Fast Fight";
    want["turn_time"] = 20;
    want["retreat_time"] = 3;
    EXPECT_EQ(j["fast_fight"], want);

    EXPECT_EQ(e->listed_ids().size(), 6u);
    EXPECT_EQ(e->listed_ids().back(), "fast_fight");
    // Creating a scheme does not select it: the new row is last, while the first one stays shown.
    EXPECT_EQ(e->selected(), 0);
    EXPECT_EQ(e->title_label()->text(), "Beginner");

    // The same name gives the same id, so the entry is replaced: the file still has one key and
    // the list still has six rows.
    fill(e, "Fast Fight", "33", "4");
    e->create_button()->press();
    const nlohmann::json again = on_disk();
    EXPECT_EQ(again.size(), 1u);
    EXPECT_EQ(again["fast_fight"]["turn_time"], 33);
    EXPECT_EQ(e->listed_ids().size(), 6u);
}

TEST_F(SchemeEditorTest, CustomSchemesComeBackWhenTheEditorOpensAfterARestart) {
    SchemeEditor* e = open_editor();
    fill(e, "Slow Burn", "90", "10");
    e->create_button()->press();
    restart();
    // The restarted game does not know the scheme yet. The check after open_editor() then shows
    // that opening the screen is what loads the file.
    EXPECT_FALSE(schemes->has_scheme("slow_burn"));
    e = open_editor();
    EXPECT_TRUE(schemes->has_scheme("slow_burn"));
    EXPECT_EQ(schemes->get_scheme("slow_burn").turn_time, 90);
    // Custom schemes come after the built-in ones, so the last row is the new scheme.
    e->scheme_list()->item_button(e->scheme_list()->item_count() - 1)->press();
    EXPECT_EQ(e->title_label()->text(), "Slow Burn");
    // The ammo count is taken from the stored scheme, because it was copied from a built-in one
    // and not typed here.
    EXPECT_EQ(e->summary_label()->text(), "Turn time: 90s\nRetreat: 10s\nAmmo entries: " +
                                              std::to_string(schemes->get_scheme("slow_burn").ammo.size()) +
                                              "\nSudden death: On");
}

TEST_F(SchemeEditorTest, BuiltInEmptyAndBadNamesAreRefused) {
    SchemeEditor* e = open_editor();
    struct Case {
        const char* name;
        const char* turn;
        const char* message;
    };
    // Built-in names are refused whatever their case, as "full Zorpage" shows, and the message
    // repeats the name as typed. The last case has a usable name, so it gets as far as the check
    // of the times.
    for (const Case c : {Case{"", "20", "Give the scheme a name."}, Case{"   ", "20", "Give the scheme a name."},
                         Case{"!!!", "20", "Use letters or digits in the scheme's name."},
                         Case{"Pro", "20", "\"Pro\" is a built-in scheme's name; pick another."},
                         Case{"full Zorpage", "20", "\"full Zorpage\" is a built-in scheme's name; pick another."},
                         Case{"Training", "20", "\"Training\" is a built-in scheme's name; pick another."},
                         Case{"Quick", "soon", "Turn and retreat times are whole seconds."}}) {
        fill(e, c.name, c.turn, "3");
        EXPECT_FALSE(e->create_scheme()) << c.name;
        EXPECT_EQ(e->status_label()->text(), c.message);
    }
    // A refused scheme leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / SchemeEditor::FILE_NAME));
    EXPECT_EQ(schemes->get_scheme("pro").turn_time, 30);
}

TEST_F(SchemeEditorTest, AnUnreadableFileIsKeptAsBadAndNeverOverwritten) {
    const auto path = dir.path() / SchemeEditor::FILE_NAME;
    // Cut off in the middle of an object, so it does not parse.
    const std::string broken = "{\"mine\": {\"turn_time\": 12,";
    write_text(path, broken);
    SchemeEditor* e = open_editor();
    EXPECT_EQ(e->status_label()->text(), "custom_schemes.json could not be read; it was kept as custom_schemes.json.bad.");
    EXPECT_EQ(read_text_file(dir.path() / "custom_schemes.json.bad").value_or(""), broken);
    // Only the built-in schemes are listed, as nothing is taken from the broken file.
    EXPECT_EQ(e->listed_ids().size(), 5u);

    fill(e, "Fast Fight", "20", "3");
    EXPECT_TRUE(e->create_scheme());
    EXPECT_TRUE(on_disk().contains("fast_fight"));
    // The save starts a new file and leaves the copy set aside exactly as it was.
    EXPECT_EQ(read_text_file(dir.path() / "custom_schemes.json.bad").value_or(""), broken);

    // A file spoilt while the screen is open is set aside too, before the save.
    write_text(path, "[1, 2]");
    fill(e, "Other", "25", "3");
    e->create_scheme();
    // This text is valid JSON but not an object, so it is set aside as well, and it takes the
    // place of the earlier copy.
    EXPECT_EQ(read_text_file(dir.path() / "custom_schemes.json.bad").value_or(""), "[1, 2]");
    EXPECT_TRUE(on_disk().contains("other"));
    // The spoilt file no longer held this scheme, so the save must also write custom schemes that
    // were known before it.
    EXPECT_TRUE(on_disk().contains("fast_fight"));
}

TEST_F(SchemeEditorTest, SavingKeepsWhatIsOnDiskAndTheFileCannotReplaceABuiltIn) {
    const auto path = dir.path() / SchemeEditor::FILE_NAME;
    write_text(path, R"({"pro": {"id": "pro", "turn_time": 1}, "keeper": {"id": "keeper", "turn_time": 77}})");
    SchemeEditor* e = open_editor();
    // The file says 1 for this id, but the built-in value of 30 stands.
    EXPECT_EQ(schemes->get_scheme("pro").turn_time, 30);
    EXPECT_EQ(schemes->get_scheme("keeper").turn_time, 77);
    // Another copy of the game adds one meanwhile.
    write_text(path, R"({"pro": {"id": "pro", "turn_time": 1}, "keeper": {"id": "keeper", "turn_time": 77},
                         "late": {"id": "late", "turn_time": 50}})");
    fill(e, "Fast Fight", "20", "3");
    ASSERT_TRUE(e->create_scheme());
    const nlohmann::json j = on_disk();
    // "late" was written after the screen had read the file, so it survives only if the save reads
    // the file again. The "pro" entry stays on disk too, although the game does not use it.
    for (const char* id : {"pro", "keeper", "late", "fast_fight"}) EXPECT_TRUE(j.contains(id)) << id;
    EXPECT_EQ(j["keeper"]["turn_time"], 77);
}

// The record's defaults are not what the screen shows for a key the stored scheme lacks.
TEST_F(SchemeEditorTest, KeysAStoredSchemeLacksShowTheirStandIns) {
    // The first three entries each lack one of the three keys shown, and "has_all" lacks none. Its
    // stored false must be shown as it is.
    write_text(dir.path() / SchemeEditor::FILE_NAME,
               R"({"no_retreat": {"turn_time": 60, "sudden_death": true},
                   "no_sudden": {"turn_time": 60, "retreat_time": 4},
                   "no_turn": {"retreat_time": 4, "sudden_death": true},
                   "has_all": {"turn_time": 60, "retreat_time": 4, "sudden_death": false}})");
    SchemeEditor* e = open_editor();
    struct Case {
        const char* id;
        const char* summary;
    };
    // A missing turn time shows as 45 seconds, a missing retreat time as 8 and a missing sudden
    // death as Off. None of the entries has ammo, so that count is 0.
    for (const Case& c : {Case{"no_retreat", "Turn time: 60s\nRetreat: 8s\nAmmo entries: 0\nSudden death: On"},
                          Case{"no_sudden", "Turn time: 60s\nRetreat: 4s\nAmmo entries: 0\nSudden death: Off"},
                          Case{"no_turn", "Turn time: 45s\nRetreat: 4s\nAmmo entries: 0\nSudden death: On"},
                          Case{"has_all", "Turn time: 60s\nRetreat: 4s\nAmmo entries: 0\nSudden death: Off"}}) {
        // The row is looked up by id, so the cases do not depend on the order of the custom rows.
        const auto& ids = e->listed_ids();
        const auto at = std::find(ids.begin(), ids.end(), c.id);
        // Stops here when the id is missing, since the subtraction below would otherwise give a
        // row past the end.
        ASSERT_NE(at, ids.end()) << c.id;
        e->select_scheme(static_cast<int>(at - ids.begin()));
        EXPECT_EQ(e->summary_label()->text(), c.summary) << c.id;
    }
    // A scheme made again under the same name carries every key of its own.
    fill(e, "No Retreat", "20", "3");
    // "No Retreat" becomes the id no_retreat, so this replaces the entry that lacked the key.
    ASSERT_TRUE(e->create_scheme());
    const auto& ids = e->listed_ids();
    e->select_scheme(static_cast<int>(std::find(ids.begin(), ids.end(), "no_retreat") - ids.begin()));
    EXPECT_NE(e->summary_label()->text().find("Retreat: 3s"), std::string::npos);
}

// A hand-edited file cannot start a match that never ends or overflows: values are clamped when
// read, and what the screen writes back is within range.
TEST_F(SchemeEditorTest, OutOfRangeValuesAreClampedOnLoadAndOnSave) {
    // The huge values are the two ends of a 32-bit int, so they still fit when read and it is the
    // clamping that has to bring them into range.
    write_text(dir.path() / SchemeEditor::FILE_NAME,
               R"({"wild": {"turn_time": 0, "retreat_time": -2147483648, "mines_min": 3, "mines_max": 2147483647}})");
    SchemeEditor* e = open_editor();
    const SchemeRecord wild = schemes->get_scheme("wild");
    EXPECT_EQ(wild.turn_time, SchemeRanges::TURN_MIN);
    EXPECT_EQ(wild.retreat_time, SchemeRanges::RETREAT_MIN);
    EXPECT_EQ(wild.mines_max, SchemeRanges::MINES_MAX);
    // A value already in range is kept as it is, even next to one that was clamped.
    EXPECT_EQ(wild.mines_min, 3);
    fill(e, "Calm", "60", "5");
    ASSERT_TRUE(e->create_scheme());
    const nlohmann::json j = on_disk();
    // Saving another scheme rewrites this entry as well, now with the clamped numbers in place of
    // those typed by hand.
    EXPECT_EQ(j["wild"]["turn_time"], SchemeRanges::TURN_MIN);
    EXPECT_EQ(j["wild"]["mines_max"], SchemeRanges::MINES_MAX);
    EXPECT_EQ(j["calm"]["turn_time"], 60);
}

TEST_F(SchemeEditorTest, UseShowsAndSetsTheNextMatchScheme) {
    game->current_scheme_id = "pro";
    SchemeEditor* e = open_editor();
    for (int i = 0; i < static_cast<int>(e->listed_ids().size()); ++i) {
        e->scheme_list()->item_button(i)->press();
        // The toggle follows the selected row: it is on for "pro" alone, the scheme set before the
        // screen opened.
        EXPECT_EQ(e->use_toggle()->is_pressed(), e->listed_ids()[static_cast<std::size_t>(i)] == "pro") << i;
    }
    e->scheme_list()->item_button(0)->press();
    e->use_toggle()->press();
    EXPECT_EQ(game->current_scheme_id, "beginner");
    // A second press does not clear the choice, so the next match still has a scheme.
    e->use_toggle()->press();
    EXPECT_EQ(game->current_scheme_id, "beginner");
    tree.step(2);
    render_png("scheme_editor.png");
    // Escape leaves for the main menu, and the change is checked after one more step.
    tap(key::ESCAPE);
    tree.step(1);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
}

// The list shows the schemes' names; each row still stands for its id.
TEST_F(SchemeEditorTest, TheListShowsNamesNotIds) {
    SchemeEditor* e = open_editor();
    fill(e, "Fast Fight", "20", "3");
    ASSERT_TRUE(e->create_scheme());
    // Names in list order, with the built-in five first. "Full Zorpage" and "Fast Fight" differ
    // from their ids in case and spacing, so showing an id by mistake would fail here.
    const std::vector<std::string> want{"Beginner", "Intermediate", "Pro", "Full Zorpage", "Training", "Fast Fight"};
    ASSERT_EQ(e->scheme_list()->item_count(), static_cast<int>(want.size()));
    for (int i = 0; i < e->scheme_list()->item_count(); ++i)
        EXPECT_EQ(e->scheme_list()->item_text(i), want[static_cast<std::size_t>(i)]);
    // Rows count from 0, so this is the fourth one. Its text is the display name, while the same
    // index in listed_ids() still gives full_zorpage.
    e->scheme_list()->item_button(3)->press();
    EXPECT_EQ(e->listed_ids()[static_cast<std::size_t>(e->selected())], "full_zorpage");
    EXPECT_EQ(e->title_label()->text(), "Full Zorpage");
}

}  // namespace
}  // namespace zorps
