/*
 * Checks how asynchronous matches are created, looked up, joined and listed, reading the status
 * line, the match rows and the terms dialog. Tests that need an account call sign_up before
 * open_screen, which waits for the first requests to finish before the rows are read. One API node
 * serves all users of a test, so signing up a second player replaces the first. Where a progress
 * status must be read before the answer, the click is made without a frame.
 */
#include "ui/menus/async_select.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/zorps_api.hpp"
#include "tests/support/api_wait.hpp"
#include "tests/support/screen_fixture.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

// The asynchronous match screen driven by its controls against the real web service on loopback.
class AsyncSelectTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        test::ScreenFixture::SetUp();
        ASSERT_TRUE(service.running());
        AsyncSelect::register_screen();
        ZorpsAPI::Options o;
        // The file lies in the test's own directory and is not written here, so the API starts
        // signed out.
        o.auth_file = dir.path() / "zorps_auth.cfg";
        o.api_base = service.base();
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(o));
    }
    void TearDown() override {
        Screens::unregister_screen(AsyncSelect::SCENE_PATH);
        test::ScreenFixture::TearDown();
    }
    bool step_until(const std::function<bool()>& done, int max_frames = 2000) {
        return testing::step_until(tree, done, max_frames);
    }
    // ASSERT_TRUE needs a function that returns void, so open_screen, which returns a pointer,
    // leaves the waiting to this helper. A timeout is recorded as a failure but returns from the
    // helper only.
    void settle() { ASSERT_TRUE(step_until([this] { return api->in_flight_count() == 0; })); }
    void sign_up(const std::string& who) {
        // Drops the previous user first, so that being logged in at the end can only come from the
        // new account.
        api->clear_auth();
        const ApiCall call = api->register_account(who + "@example.test", "pass word 1", who);
        ASSERT_TRUE(step_until([&] { return call.done(); }));
        ASSERT_TRUE(api->is_logged_in()) << call.result().error_or("?");
    }
    AsyncSelect* open_screen() {
        screen = open<AsyncSelect>(AsyncSelect::SCENE_PATH);
        settle();
        tree.step(1);
        return screen;
    }
    // Children that are not buttons are skipped, and so are buttons queued for deletion. Those
    // remain children until they are really deleted and would otherwise be counted along with the
    // rows that replace them.
    std::vector<Button*> rows() const {
        std::vector<Button*> out;
        for (const auto& n : screen->match_list()->children())
            if (auto* b = dynamic_cast<Button*>(n.get()); b != nullptr && !b->is_queued_for_deletion()) out.push_back(b);
        return out;
    }
    std::string status() const { return screen->status_text(); }
    // Reads the file from disk, to tell a real save from a change in memory alone. If the file
    // cannot be opened the result is empty.
    std::string settings_file() const {
        std::ifstream in(dir.path() / "settings.cfg");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    web::LocalWebService service;
    ZorpsAPI* api = nullptr;
    AsyncSelect* screen = nullptr;
};

TEST_F(AsyncSelectTest, SignedOutShowsTheWayToTheAccountAndNoList) {
    open_screen();
    EXPECT_EQ(status(), "Sign in on Account first.");
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(api->in_flight_count(), 0u);
    EXPECT_TRUE(screen->sudden_death_toggle()->is_pressed());
    // rfind with position 0 tries a match at the very start only, so a result of 0 means "begins
    // with". The same form is used throughout these tests.
    EXPECT_EQ(screen->terms_text().rfind("Offering: ", 0), 0u);
}

TEST_F(AsyncSelectTest, CreateSavesTheOfferedTermsFirstAndAnUnknownSchemeOffersBeginner) {
    // An id the screen does not know falls back to the first choice, Beginner, and creating a
    // match then writes "beginner" back over it.
    settings->default_scheme_id = "my_custom_scheme";
    settings->default_damage_scale = 1.29;  // nearest "Brutal"
    settings->default_blast_scale = 1.44;
    sign_up("ann");
    open_screen();
    EXPECT_EQ(status(), "0 match(es)");
    EXPECT_EQ(screen->scheme_choice()->selected(), 0);
    EXPECT_EQ(screen->scheme_choice()->item_text(0), "Beginner");
    EXPECT_EQ(screen->power_choice()->item_text(screen->power_choice()->selected()), "Brutal");
    EXPECT_EQ(screen->current_terms().scheme_id, "beginner");

    // No frame runs after this click, so the answer cannot have been handled yet when the settings
    // are checked. The offered terms are therefore kept even if the service goes on to refuse the
    // match.
    click_without_frame(screen->create_button());
    EXPECT_EQ(status(), "Creating…");
    // Saved before the service has answered.
    EXPECT_EQ(settings->default_scheme_id, "beginner");
    EXPECT_NE(settings_file().find("beginner"), std::string::npos);
    // The exact comparison holds because the saved value is the one belonging to the "Brutal"
    // choice, 1.3, and not the 1.29 the screen was opened with.
    EXPECT_EQ(settings->default_damage_scale, 1.3);
    ASSERT_TRUE(step_until([this] { return status().rfind("Created. Invite: ", 0) == 0; }));
    EXPECT_NE(status().find(" — opponent must agree to terms to join."), std::string::npos);
    // The new row appears without a press on Refresh. This reload must not put its match count in
    // the status, as opening the screen does with "0 match(es)", or the invite code would be lost
    // from view.
    ASSERT_TRUE(step_until([this] { return rows().size() == 1; }));
    EXPECT_EQ(status().rfind("Created. Invite: ", 0), 0u) << "the invite code stays in view";
    EXPECT_NE(rows()[0]->text().find(" · open · turn 0 · Beginner"), std::string::npos) << rows()[0]->text();
    EXPECT_NE(rows()[0]->text().find(" · invite "), std::string::npos);
}

TEST_F(AsyncSelectTest, TheConfigHoldsEveryKeyAndNoTeams) {
    sign_up("cy");
    open_screen();
    // Both calls pass the seed 7 and must agree in full, so whatever the config draws at random
    // has to come from a generator started with that seed.
    const nlohmann::json a = screen->make_config(7);
    for (const char* key : {"seed", "scheme_id", "map_theme", "layout_id", "weather", "damage_scale", "blast_scale",
                            "sudden_death", "zorp_health", "terms"})
        EXPECT_TRUE(a.contains(key)) << key;
    for (const char* key : {"teams", "peer_teams", "relay"}) EXPECT_FALSE(a.contains(key)) << key;
    EXPECT_EQ(a, screen->make_config(7)) << "the draws follow the generator's seed";
    EXPECT_TRUE(a["terms"].is_object());
}

TEST_F(AsyncSelectTest, TheInviteIsLookedUpTrimmedInUpperCaseAndJoinedOnlyAfterAgreeing) {
    sign_up("ann");
    // Made through the API and not the screen, so the invite's terms are known exactly: the pro
    // scheme with its own damage and blast scales.
    const ApiCall made = api->create_match(nlohmann::json{{"scheme_id", "pro"}, {"damage_scale", 1.15}, {"blast_scale", 1.3}});
    ASSERT_TRUE(step_until([&] { return made.done(); }));
    const std::string code = made.result()["match"]["invite_code"].get<std::string>();
    std::string typed = "  ";
    // tolower is undefined for negative values, hence the cast to unsigned char. A code of AB12
    // would be typed as "ab12" with two spaces on either side, and the screen has to turn it back
    // into AB12.
    for (char c : code) typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    typed += "  ";

    // The second player takes over the API node, so the match is joined by someone other than its
    // creator.
    sign_up("bob");
    open_screen();
    click(screen->join_button());
    // An empty field is answered on the spot, with no lookup.
    EXPECT_EQ(status(), "Enter an invite code.");

    screen->invite_field()->set_text(typed);
    click_without_frame(screen->join_button());
    EXPECT_EQ(status(), "Looking up match terms…");
    // The lookup only opens the dialog. The code is held as the pending invite, and no join is
    // sent until Agree is pressed.
    ASSERT_TRUE(step_until([this] { return screen->dialog_open(); }));
    EXPECT_EQ(screen->pending_invite(), code);
    EXPECT_EQ(screen->dialog_body().rfind("Invite " + code + "\nPro", 0), 0u) << screen->dialog_body();
    EXPECT_NE(screen->dialog_body().find("\n\nJoining accepts these rules for the whole match."), std::string::npos);

    click(screen->cancel_button());
    EXPECT_FALSE(screen->dialog_open());
    EXPECT_EQ(screen->pending_invite(), "");
    EXPECT_EQ(api->in_flight_count(), 0u) << "cancelling sends nothing";

    // The field still holds the typed text after Cancel, so the same press looks the invite up
    // afresh.
    click(screen->join_button());
    ASSERT_TRUE(step_until([this] { return screen->dialog_open(); }));
    click_without_frame(screen->agree_button());
    EXPECT_FALSE(screen->dialog_open());
    EXPECT_EQ(status(), "Joining…");
    ASSERT_TRUE(step_until([this] { return status().rfind("Joined. Terms: Pro", 0) == 0; })) << status();
    ASSERT_TRUE(step_until([this] { return rows().size() == 1; }));
    // Checked again after the list has reloaded: the row count must not replace the joined terms.
    EXPECT_EQ(status().rfind("Joined. Terms: Pro", 0), 0u);
    EXPECT_NE(rows()[0]->text().find(" · playing · "), std::string::npos) << rows()[0]->text();

    // The old rows stay and can be pressed until the new list arrives.
    click_without_frame(screen->refresh_button());
    EXPECT_EQ(status(), "Loading…");
    EXPECT_EQ(rows().size(), 1u);
    // Pressing a row sets the mode and match id on the game and leads to the match scene.
    click(rows()[0]);
    EXPECT_EQ(game->mode, Game::Mode::ASYNC);
    EXPECT_FALSE(game->async_match_uid.empty());
    EXPECT_EQ(scene_name(), Game::SCENE_MATCH);
}

TEST_F(AsyncSelectTest, ALongMatchRowScrollsSidewaysInsideTheListAndThePanelStaysOnTheScreen) {
    // Fixes the view's size, so that the 1280 used as the right edge below is the real one.
    Viewport::of(tree).set_size({1280.0, 720.0});
    sign_up("eve");
    const ApiCall made = api->create_match(nlohmann::json{{"scheme_id", "full_zorpage"}, {"damage_scale", 1.3}});
    ASSERT_TRUE(step_until([&] { return made.done(); }));
    open_screen();
    ASSERT_EQ(rows().size(), 1u);
    // Rectangles are right only after a layout pass, so one is forced before they are read.
    GuiSystem::of(tree).layout_now();
    const Rect2 row = rows()[0]->canvas_rect();
    // The rows' container sits directly inside the scroll container. If that nesting changes the
    // cast gives null, and the assertion ends the test before the list is used.
    const auto* list = dynamic_cast<ScrollContainer*>(screen->match_list()->parent());
    ASSERT_NE(list, nullptr);
    for (const Control* c : {static_cast<const Control*>(screen->back_button()), static_cast<const Control*>(list),
                             static_cast<const Control*>(screen->create_button())}) {
        const Rect2 r = c->canvas_rect();
        EXPECT_GE(r.position.x, 0.0) << c->name();
        EXPECT_LE(r.position.x + r.size.x, 1280.0) << c->name();
    }
    // The long row must not widen its parents. It overflows inside the list, which leaves a
    // positive sideways scroll range.
    EXPECT_GT(row.size.x, list->canvas_rect().size.x) << "the row is longer than the list is wide";
    EXPECT_GT(list->max_scroll().x, 0.0) << "so the list scrolls sideways to its end";
}

TEST_F(AsyncSelectTest, AFailureShowsTheServicesErrorOrTheFallback) {
    sign_up("dee");
    open_screen();
    // Nobody has created a match with this code, so the text shown is the service's own error.
    screen->invite_field()->set_text("NOSUCH");
    click(screen->join_button());
    ASSERT_TRUE(step_until([this] { return status() != "Looking up match terms…"; }));
    EXPECT_FALSE(screen->dialog_open());
    EXPECT_EQ(status(), "Match not found");

    // Signing out under an open screen gives a different message from opening it signed out, which
    // says "Sign in on Account first."
    api->clear_auth();
    click(screen->refresh_button());
    ASSERT_TRUE(step_until([this] { return status() != "Loading…"; }));
    EXPECT_EQ(status(), "Not signed in");
}

}  // namespace
}  // namespace zorps
