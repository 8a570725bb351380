/*
 * Drives the map editor through its buttons, text fields and raw pointer input, then checks the
 * terrain's pixels, the status text and the files on disk. The fixture registers the screen, opens
 * it by its scene path and points at a maps folder inside the test's own directory. File names are
 * checked first on their own and then through saving, which shows that a refused name writes
 * nothing.
 */
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/screen_fixture.hpp"
#include "ui/editors/map_editor.hpp"

namespace zorps {
namespace {

class MapEditorTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        MapEditor::register_screen();
    }
    // Undoes SetUp() in reverse order: the screen is unregistered while the base fixture is still
    // up.
    void TearDown() override {
        Screens::unregister_screen(MapEditor::SCENE_PATH);
        ScreenFixture::TearDown();
    }
    MapEditor* open_editor() { return open<MapEditor>(MapEditor::SCENE_PATH); }
    // Sends a press, evenly spaced motions and a release. The last motion already lands on `to`:
    // from x 400 to 800 in 10 steps, the motions come at 440, 480 and so on up to 800.
    void drag(Vec2 from, Vec2 to, int steps) {
        tree.dispatch_input(InputEvent::mouse_button(1, true, from));
        for (int i = 1; i <= steps; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<double>(i) / steps);
            tree.dispatch_input(InputEvent::mouse_motion(p, (to - from) / steps, 1));
        }
        tree.dispatch_input(InputEvent::mouse_button(1, false, to));
    }
    std::filesystem::path maps() const { return dir.path() / "maps"; }
};

TEST(MapEditorNames, OnlyPlainNamesBecomeFiles) {
    struct Case {
        std::string typed;
        std::optional<std::string> file;
    };
    // An empty optional stands for a name that must be turned down.
    const std::optional<std::string> refused;
    // Blank input falls back to a default name, outer spaces are trimmed and ".png" is added only
    // when it is absent. A single dot inside a name passes; two dots in a row, a leading dot,
    // slashes, backslashes, control characters and a name of 80 letters do not. The string with a
    // zero byte is built with its length, since it would otherwise end at that byte.
    for (const Case& c : {Case{"", "custom_map.png"}, Case{"   ", "custom_map.png"}, Case{"hills", "hills.png"},
                          Case{"hills.png", "hills.png"}, Case{" hills ", "hills.png"}, Case{"my map 2", "my map 2.png"},
                          Case{"a.b", "a.b.png"}, Case{"../hills", refused}, Case{"..", refused},
                          Case{"a..b", refused}, Case{"maps/hills", refused}, Case{"/etc/passwd", refused},
                          Case{"c:\\x", refused}, Case{"a\\b", refused}, Case{".hidden", refused},
                          Case{".png", refused}, Case{std::string("a\0b", 3), refused}, Case{"tab\there", refused},
                          Case{"bell\x07", refused}, Case{"del\x7f", refused}, Case{std::string(80, 'x'), refused}}) {
        EXPECT_EQ(MapEditor::map_file_name(c.typed), c.file) << c.typed;
    }
}

TEST_F(MapEditorTest, SavingNamesTheFileAsTypedAndNeverLeavesTheMapsFolder) {
    MapEditor* e = open_editor();
    e->save_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Saved custom_map.png");
    EXPECT_TRUE(file_exists(maps() / "custom_map.png"));
    // Both spellings lead to the same file, so the second save replaces the first and the folder
    // ends up with two files, not three.
    for (const char* typed : {"hills", "hills.png"}) {
        e->file_field()->set_text(typed);
        e->save_button()->press();
        EXPECT_EQ(e->status_label()->text(), "Saved hills.png");
    }
    EXPECT_EQ(list_files(maps()), (std::vector<std::string>{"custom_map.png", "hills.png"}));

    e->file_field()->set_text("../escaped");
    e->save_button()->press();
    // A search that may only match at position 0 is a prefix test, which leaves the wording of the
    // reason open.
    EXPECT_EQ(e->status_label()->text().rfind("Save failed: ", 0), 0u);
    // One level up from the maps folder is where this name would have landed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escaped.png"));
    EXPECT_EQ(list_files(maps()).size(), 2u);
}

TEST_F(MapEditorTest, AFailedWriteIsReportedAndTheEditsStay) {
    MapEditor* e = open_editor();
    // A folder that is not empty takes the target's name, so no file can be put in its place and
    // the write fails.
    std::filesystem::create_directories(maps() / "taken.png" / "in_the_way");
    // The editor opens in carve mode, so one press switches it to adding.
    e->mode_toggle()->press();
    e->paint_at({640, 100});
    e->file_field()->set_text("taken");
    EXPECT_FALSE(e->save());
    EXPECT_EQ(e->status_label()->text().rfind("Save failed: ", 0), 0u);
    EXPECT_TRUE(e->terrain()->is_solid({640, 100}));
}

TEST_F(MapEditorTest, DragsBuildAndCarveTrenchesOfTheBrush) {
    MapEditor* e = open_editor();
    ASSERT_EQ(e->terrain()->width(), 1280);
    ASSERT_EQ(e->terrain()->height(), 720);
    EXPECT_DOUBLE_EQ(e->brush_radius(), 28.0);
    EXPECT_EQ(e->brush_field()->text(), "28");

    e->mode_toggle()->press();
    EXPECT_EQ(e->mode_toggle()->text(), "Mode: Add terrain");
    // The motions are 40 px apart and the brush radius is 28, so points halfway between two
    // motions are 20 px from either and still get covered.
    drag({400, 120}, {800, 120}, 10);
    for (double x = 400; x <= 800; x += 10) EXPECT_TRUE(e->terrain()->is_solid({x, 120})) << x;

    e->mode_toggle()->press();
    EXPECT_EQ(e->mode_toggle()->text(), "Mode: Carve terrain");
    e->brush_field()->set_text("12");
    EXPECT_DOUBLE_EQ(e->brush_radius(), 12.0);
    // Text that is not a whole number leaves the last good radius in force.
    e->brush_field()->set_text("1x");
    EXPECT_DOUBLE_EQ(e->brush_radius(), 12.0);
    // The brush is narrower now, so the drag uses 40 steps: motions 10 px apart keep a radius of
    // 12 from leaving solid gaps.
    drag({400, 120}, {800, 120}, 40);
    for (double x = 400; x <= 800; x += 10) EXPECT_FALSE(e->terrain()->is_solid({x, 120})) << x;
    // The band above and below the narrower brush was built and stays.
    EXPECT_TRUE(e->terrain()->is_solid({600, 120 - 20}));
    // Both points are 20 px off the line: inside the 28 px that were built, outside the 12 px that
    // were carved.
    EXPECT_TRUE(e->terrain()->is_solid({600, 120 + 20}));

    // Once the button is up, moving paints nothing.
    tree.dispatch_input(InputEvent::mouse_motion({600, 100}, {0, 0}, 0));
    EXPECT_TRUE(e->terrain()->is_solid({600, 100}));
}

// In a window of another size the whole map is in view, and a click paints where the pointer
// is on the map; the panel keeps its size in pixels.
TEST_F(MapEditorTest, TheMapFitsAnyWindowAndClicksLandWhereTheyPoint) {
    double back_height = 0.0;
    for (const Vec2 window : {Vec2{800, 600}, Vec2{720, 1280}, Vec2{1920, 1080}}) {
        Viewport::of(tree).set_size(window);
        MapEditor* e = open_editor();
        tree.step(1);
        const Viewport& vp = Viewport::of(tree);
        const Vec2 top_left = vp.world_to_screen({0, 0});
        const Vec2 bottom_right = vp.world_to_screen({MapEditor::MAP_W, MapEditor::MAP_H});
        EXPECT_GE(top_left.x, -0.5);
        EXPECT_GE(top_left.y, -0.5);
        EXPECT_LE(bottom_right.x, window.x + 0.5);
        EXPECT_LE(bottom_right.y, window.y + 0.5);
        // Fitted: the map meets two opposite edges of the window.
        const bool across = std::abs(bottom_right.x - top_left.x - window.x) < 1.0;
        // A 1280 x 720 map fits an 800 x 600 window at a scale of 0.625, so it is 800 wide but
        // only 450 high and meets just the sides. At 1920 x 1080 it meets all four edges.
        const bool down = std::abs(bottom_right.y - top_left.y - window.y) < 1.0;
        EXPECT_TRUE(across || down) << window.x << "x" << window.y;
        const double h = e->back_button()->canvas_rect().size.y;
        // Zero means not measured yet: the first window sets the height that the other two must
        // match.
        if (back_height == 0.0) back_height = h;
        EXPECT_NEAR(h, back_height, 0.5) << "the panel is not scaled with the window";

        e->mode_toggle()->press();
        // The click is aimed with the viewport's own mapping, so it reaches this map point only if
        // the editor maps the pointer back in the same way.
        const Vec2 at = vp.world_to_screen({640, 60});
        tree.dispatch_input(InputEvent::mouse_button(1, true, at));
        tree.dispatch_input(InputEvent::mouse_button(1, false, at));
        EXPECT_TRUE(e->terrain()->is_solid({640, 60})) << window.x << "x" << window.y;
    }
}

TEST_F(MapEditorTest, GenerateDiscardsTheEdits) {
    MapEditor* e = open_editor();
    e->mode_toggle()->press();
    e->paint_at({640, 20});
    // Checked before generating, so the last check cannot pass merely because nothing was painted.
    ASSERT_TRUE(e->terrain()->is_solid({640, 20}));
    e->generate_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Generated new hills.");
    EXPECT_FALSE(e->terrain()->is_solid({640, 20}));
}

// The saved picture is a terrain a match can take: it decodes at the editor's size and loads
// with every painted pixel as it was.
TEST_F(MapEditorTest, APaintedMapLoadsBackAsTerrain) {
    MapEditor* e = open_editor();
    e->mode_toggle()->press();
    e->paint_at({200, 40});
    // One spot is added and another carved, so the saved file holds both kinds of edit.
    e->mode_toggle()->press();
    e->paint_at({1000, 600});
    e->file_field()->set_text("arena");
    ASSERT_TRUE(e->save());

    const auto bytes = read_file_bytes(maps() / "arena.png");
    ASSERT_TRUE(bytes);
    auto img = PixelTerrain::decode_terrain_png(*bytes, {MapEditor::MAP_W, MapEditor::MAP_H});
    ASSERT_TRUE(img);
    PixelTerrain fresh("Fresh");
    // With generation off, solid pixels in this terrain have to come from the picture.
    fresh.auto_generate = false;
    ASSERT_TRUE(fresh.load_from_image(*img));
    // Every seventh pixel each way keeps the loop short and still compares 183 x 103 points spread
    // over the whole map.
    for (int y = 0; y < MapEditor::MAP_H; y += 7)
        for (int x = 0; x < MapEditor::MAP_W; x += 7)
            ASSERT_EQ(fresh.solid_px(x, y), e->terrain()->solid_px(x, y)) << x << "," << y;
    EXPECT_TRUE(fresh.is_solid({200, 40}));
    EXPECT_FALSE(fresh.is_solid({1000, 600}));

    // New hills wipe the edits first, so the painted spots can only return from the file.
    e->generate_button()->press();
    e->load_button()->press();
    EXPECT_EQ(e->status_label()->text(), "Loaded arena.png");
    EXPECT_TRUE(e->terrain()->is_solid({200, 40}));
    EXPECT_FALSE(e->terrain()->is_solid({1000, 600}));

    // The file exists but does not decode. Loading must report failure and leave the terrain from
    // arena.png in place.
    ASSERT_TRUE(write_file_atomic(maps() / "junk.png", std::string("not a picture")));
    e->file_field()->set_text("junk");
    EXPECT_FALSE(e->load());
    EXPECT_TRUE(e->terrain()->is_solid({200, 40}));
}

TEST_F(MapEditorTest, BackLeavesForTheMenuAndTheFrameDraws) {
    MapEditor* e = open_editor();
    tree.step(2);
    render_png("map_editor.png");
    e->back_button()->press();
    // The change of scene is checked after one more step.
    tree.step(1);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
}

}  // namespace
}  // namespace zorps
