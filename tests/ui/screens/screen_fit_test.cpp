// Every screen outside a match, drawn headless at the window sizes players use: each control
// lies inside the window, no two overlap, and the buttons a screen is left or started by are
// shown whole, without scrolling.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/scroll_container.hpp"
#include "services/net.hpp"
#include "sim/maps/map_themes.hpp"
#include "services/zorps_api.hpp"
#include "tests/support/frame_capture.hpp"
#include "tests/support/screen_fixture.hpp"
#include "ui/editors/map_editor.hpp"
#include "ui/menu_backdrop.hpp"
#include "ui/editors/scheme_editor.hpp"
#include "ui/editors/team_editor.hpp"
#include "ui/menus/account_screen.hpp"
#include "ui/menus/async_select.hpp"
#include "ui/menus/boot_screen.hpp"
#include "ui/menus/campaign_select.hpp"
#include "ui/menus/deathmatch_select.hpp"
#include "ui/menus/lobby_screen.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/menus/options_screen.hpp"
#include "ui/menus/training_select.hpp"

namespace zorps {
namespace {

using Page = MainMenu::Page;

// One screen as the player reaches it: how it is made, and the buttons that must be shown whole.
struct ScreenCase {
    std::string name;
    // A factory and not a finished screen, because the case list is built before any screen is
    // shown and each one is made just as its turn comes.
    std::function<std::unique_ptr<Node>()> make;
    std::vector<std::string> whole;  // button texts, each shown whole when present
    // Runs once the screen has spent two frames in the tree. Left empty for screens that need no
    // further setting up, and the test checks for that before calling it.
    std::function<void(Node&)> prepare = {};
};

std::unique_ptr<Node> menu() { return std::make_unique<MainMenu>(); }

// One measured control. The pointer doesn't own it, so a list of these is good only while the
// screen stays in the tree.
struct Fitting {
    const Control* control;
    Rect2 shown;  // the part left by every clipping ancestor
    Rect2 whole;
};

// Cuts `shown` down by each clipping ancestor in turn and returns true once half a pixel or less
// is left in either direction. A 200x40 button whose top is 10 px above the lower edge of a
// clipping panel comes out as 200x10 and counts as shown; one fully below that edge is reported as
// clipped. After a true result `shown` is not meant to be used.
bool clipped_by_ancestors(const Control& c, Rect2& shown) {
    for (const Control* a = c.parent_control(); a != nullptr; a = a->parent_control()) {
        if (!a->clip_contents()) continue;
        shown = shown.intersection(a->canvas_rect());
        if (shown.size.x <= 0.5 || shown.size.y <= 0.5) return true;
    }
    return false;
}

// Picks the controls a player reads or operates. Containers and panels are left out because they
// cover their own children and would flood the overlap check, and a label without text shows
// nothing that could collide.
bool counts(const Control& c) {
    if (dynamic_cast<const Button*>(&c) || dynamic_cast<const LineEdit*>(&c) || dynamic_cast<const HSlider*>(&c))
        return true;
    const auto* l = dynamic_cast<const Label*>(&c);
    return l != nullptr && !l->text().empty();
}

// Walks the tree in pre-order and lists the controls that can be seen at least in part.
void collect(Node& n, std::vector<Fitting>& out) {
    auto* c = dynamic_cast<Control*>(&n);
    // Returning here drops the whole branch, so the children of a hidden page or of one waiting to
    // be freed aren't measured against the page that replaced it. Nodes that aren't controls fall
    // through and are still searched.
    if (c != nullptr && (!c->is_visible_in_tree() || c->is_queued_for_deletion())) return;
    if (c != nullptr && counts(*c)) {
        Rect2 shown = c->canvas_rect();
        if (!clipped_by_ancestors(*c, shown)) out.push_back({c, shown, c->canvas_rect()});
    }
    for (const auto& child : n.children()) collect(*child, out);
}

// Gives failure messages a name, up to 40 bytes of text, and the position and size. Sliders and
// line edits get empty quotes, as only button and label texts are read.
std::string describe(const Control& c) {
    std::string text;
    if (const auto* b = dynamic_cast<const Button*>(&c)) text = b->text();
    if (const auto* l = dynamic_cast<const Label*>(&c)) text = l->text();
    std::ostringstream s;
    s << c.name() << " \"" << text.substr(0, 40) << "\" " << c.canvas_rect().position.x << ","
      << c.canvas_rect().position.y << " " << c.canvas_rect().size.x << "x" << c.canvas_rect().size.y;
    return s.str();
}

// Depth-first search that yields the first backdrop found, or null when the branch holds none.
const MenuBackdrop* find_backdrop(const Node& n) {
    if (const auto* b = dynamic_cast<const MenuBackdrop*>(&n)) return b;
    for (const auto& child : n.children())
        if (const MenuBackdrop* b = find_backdrop(*child)) return b;
    return nullptr;
}

// A control nested in another shares its area by design, such as a label inside a button, so such
// a pair is no overlap.
bool related(const Control* a, const Control* b) { return a->is_ancestor_of(b) || b->is_ancestor_of(a); }

// Inside a list or a panel that scrolls, where a control out of view is reached by scrolling.
bool scrolls_into_view(const Control& c) {
    // A scroll container whose content fits has a zero max_scroll and doesn't count: a button cut
    // off inside it can't be brought into view.
    for (const Control* a = c.parent_control(); a != nullptr; a = a->parent_control())
        if (const auto* s = dynamic_cast<const ScrollContainer*>(a); s && s->max_scroll() != Vec2{}) return true;
    return false;
}

// Comparing sizes is enough, since clipping can only shrink the rectangle. The half pixel allows
// for fractional layout positions.
bool shown_whole(const Fitting& f) {
    return std::abs(f.shown.size.x - f.whole.size.x) <= 0.5 && std::abs(f.shown.size.y - f.whole.size.y) <= 0.5;
}

class ScreenFit : public test::ScreenFixture, public ::testing::WithParamInterface<Vec2> {
protected:
    void SetUp() override {
        test::ScreenFixture::SetUp();
        // The generated pictures (backdrop, logo) and the mission files, as the game reads them.
        set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin", std::filesystem::path(ZORPS_SOURCE_DIR)});
        net = tree.root().add_child(std::make_unique<Net>());
        ZorpsAPI::Options o;
        // The sign-in file lives in the test's own directory, so an account saved on the machine
        // running the test doesn't change what the screens show.
        o.auth_file = dir.path() / "zorps_auth.cfg";
        o.api_base = "http://127.0.0.1:9";  // nothing answers: every screen shows its signed-out state
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(o));
        game->map_theme_ids = MapThemes::theme_ids();
        for (const char* path : {Game::SCENE_LOBBY, "scenes/menus/campaign_select", "scenes/menus/training_select",
                                 "scenes/menus/deathmatch_select", "scenes/menus/account", "scenes/menus/async_select",
                                 "scenes/menus/options", "scenes/editors/team_editor", "scenes/editors/scheme_editor",
                                 "scenes/editors/map_editor"}) {
            const std::string name(path);
            Screens::register_screen(path, [name] { return std::make_unique<test::StandInScreen>(name); });
            // Remembered so that TearDown takes out exactly the paths added here.
            stand_ins.push_back(path);
        }
    }
    void TearDown() override {
        for (const std::string& p : stand_ins) Screens::unregister_screen(p);
        test::ScreenFixture::TearDown();
    }

    std::vector<ScreenCase> cases() {
        // Makes a prepare step that opens one page of the main menu. It casts without checking, so
        // it may be paired only with cases made by menu(). The team count is set before the page
        // is built, since the page is to be laid out for that number: the battle page is measured
        // with four teams, the others with two.
        const auto menu_page = [](Page page, int teams = 2) {
            return [page, teams](Node& n) {
                auto& m = static_cast<MainMenu&>(n);
                m.set_battle_team_count(teams);
                m.build_page(page, false);
            };
        };
        return {
            {"boot", [] { return std::make_unique<Boot>(); }, {}},
            {"menu_home", menu, {"More"}, menu_page(Page::HOME)},
            {"menu_quick", menu, {"Back"}, menu_page(Page::QUICK_DIFF)},
            {"menu_play", menu, {"Back"}, menu_page(Page::PLAY)},
            {"menu_battle", menu, {"Map:", "Start Battle", "Back"},
             menu_page(Page::BATTLE, 4)},
            {"menu_online", menu, {"Back"}, menu_page(Page::ONLINE)},
            {"menu_more", menu, {"Back"}, menu_page(Page::MORE)},
            {"campaign_select", [] { return std::make_unique<CampaignSelect>(); }, {"Start", "Back"}},
            {"training_select", [] { return std::make_unique<TrainingSelect>(); }, {"Start", "Back"}},
            {"deathmatch_select", [] { return std::make_unique<DeathmatchSelect>(); }, {"Start", "Back"}},
            {"options", [] { return std::make_unique<OptionsScreen>(); }, {"Save", "Back"}},
            {"team_editor", [] { return std::make_unique<TeamEditor>(); }, {"Back"}},
            {"scheme_editor", [] { return std::make_unique<SchemeEditor>(); }, {"Back"}},
            {"map_editor", [] { return std::make_unique<MapEditor>(); }, {"Generate", "Save", "Back"}},
            {"lobby", [] { return std::make_unique<LobbyScreen>(); }, {"Back"}},
            {"account", [] { return std::make_unique<AccountScreen>(); }, {"Back"}},
            {"async_select", [] { return std::make_unique<AsyncSelect>(); }, {"Back"}},
        };
    }

    Net* net = nullptr;
    ZorpsAPI* api = nullptr;
    std::vector<std::string> stand_ins;
};

TEST_P(ScreenFit, EveryControlIsInsideTheWindowAndNoneOverlap) {
    const Vec2 window = GetParam();
    const std::string size_name = std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y));
    Viewport::of(tree).set_size(window);
    // One tree serves all screens of a window size, so each screen replaces the one before it.
    for (const ScreenCase& sc : cases()) {
        SCOPED_TRACE(sc.name + " at " + size_name);
        // What a match on the sweet theme leaves behind.
        constexpr Color LILAC{0.78, 0.62, 0.9, 1.0};
        Viewport::of(tree).set_clear_color(LILAC);
        Node* screen = tree.set_current_scene(sc.make());
        tree.step(2);
        if (sc.prepare) sc.prepare(*screen);
        // A page swapped out by the prepare step stays in the tree until its frame ends. These
        // frames let it go and the new page settle, and the layout call after them makes the
        // rectangles read below final.
        tree.step(2);
        GuiSystem::of(tree).layout_now();
        const testing::Frame frame = testing::render_frame(tree, window, "screen_" + sc.name + "_" + size_name + ".png");
        const Rect2 win{{}, window};

        // The menus' backdrop, not the match's colour, behind every screen.
        EXPECT_EQ(Viewport::of(tree).clear_color(), MenuBackdrop::CLEAR_COLOR);
        const MenuBackdrop* backdrop = find_backdrop(*screen);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_TRUE(backdrop->is_visible_in_tree());
        EXPECT_NE(backdrop->texture(), nullptr);
        // The map editor is held to having a visible backdrop with a picture, but not to one that
        // fills the window exactly.
        if (!dynamic_cast<MapEditor*>(screen)) {
            EXPECT_EQ(backdrop->canvas_rect(), win);
        }
        // Samples two pixels in from the top left and the bottom right edges. At 1280x720 the
        // second is (1277, 717), whose four bytes start at (717 * 1280 + 1277) * 4.
        for (const Vec2 corner : {Vec2{2, 2}, Vec2{window.x - 3, window.y - 3}}) {
            const std::size_t i = (static_cast<std::size_t>(corner.y) * frame.w + static_cast<std::size_t>(corner.x)) * 4;
            // LILAC in bytes is 199, 158, 230 (0.78 * 255 = 198.9 and so on). The differences of
            // the three channels are added up, and a sum of 60 or less counts as that colour
            // showing through.
            const int lilac = std::abs(frame.px[i] - 199) + std::abs(frame.px[i + 1] - 158) + std::abs(frame.px[i + 2] - 230);
            EXPECT_GT(lilac, 60) << "the match's colour shows at " << corner.x << "," << corner.y;
        }

        std::vector<Fitting> shown;
        collect(*screen, shown);
        // Without this an empty screen would pass all the loops below unmeasured. As an ASSERT it
        // also ends the run for this window size.
        ASSERT_FALSE(shown.empty());
        for (const Fitting& f : shown) {
            EXPECT_GE(f.shown.position.x, -0.5) << describe(*f.control);
            EXPECT_GE(f.shown.position.y, -0.5) << describe(*f.control);
            EXPECT_LE(f.shown.end().x, win.end().x + 0.5) << describe(*f.control);
            EXPECT_LE(f.shown.end().y, win.end().y + 0.5) << describe(*f.control);
        }
        // Starting at i + 1 takes each pair once. The clipped rectangles are compared, so rows
        // scrolled out of a list don't collide with what is drawn beneath it, and neighbours that
        // share an edge or a single pixel pass.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (related(shown[i].control, shown[j].control)) continue;
                const Rect2 both = shown[i].shown.intersection(shown[j].shown);
                EXPECT_FALSE(both.size.x > 1.0 && both.size.y > 1.0)
                    << describe(*shown[i].control) << " overlaps " << describe(*shown[j].control);
            }
        // Buttons are shown whole unless scrolling brings them into view; the named ones are
        // shown whole without scrolling.
        for (const Fitting& f : shown) {
            const auto* b = dynamic_cast<const Button*>(f.control);
            if (b == nullptr || scrolls_into_view(*b)) continue;
            EXPECT_TRUE(shown_whole(f)) << "cut: " << describe(*b);
        }
        for (const std::string& want : sc.whole) {
            // The wanted text is a prefix: "Map:" also fits a caption that goes on after the
            // colon. One matching button shown whole is enough, and none at all is a failure.
            const bool found = std::any_of(shown.begin(), shown.end(), [&](const Fitting& f) {
                const auto* b = dynamic_cast<const Button*>(f.control);
                return b != nullptr && b->text().rfind(want, 0) == 0 && shown_whole(f);
            });
            EXPECT_TRUE(found) << "no " << want << " shown whole";
        }
    }
}

// GoogleTest would number the sizes by default. The generator names them like 1280x720, using only
// letters and digits because test names allow no other signs than the underscore.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenFit,
                         ::testing::Values(Vec2{1280, 720}, Vec2{800, 600}, Vec2{1920, 1080}, Vec2{720, 1280}),
                         [](const ::testing::TestParamInfo<Vec2>& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace zorps
