/*
 * Runs the account screen against a web service on loopback, clicking and typing into its controls
 * as a player would. The fixture replaces the URL opener's launch hook with one that records
 * addresses, and tests that need the screen call add_api before open_screen. Game time advances by
 * stepping the tree while answers arrive in real time, so most waits are for a condition and not
 * for a set number of frames. A non-empty pending_code marks a browser sign-in that is still being
 * polled.
 */
#include "ui/menus/account_screen.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/line_edit.hpp"
#include "services/zorps_api.hpp"
#include "tests/support/api_wait.hpp"
#include "tests/support/screen_fixture.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

// Compared with the whole status text, so a change of wording in the screen must be made here too.
constexpr const char* SIGNED_OUT = "Not signed in. Use email or Google (opens browser; game polls for completion).";

class AccountScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        test::ScreenFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a service that did not
        // start is reported here and not as a string of timeouts.
        ASSERT_TRUE(service.running());
        AccountScreen::register_screen();
        // No real browser starts. Returning true reports a successful launch to the caller.
        tree.extension<UrlOpener>().launch = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        // The screen registry is reached through static calls and not through the fixture's tree,
        // so the entry is taken out after each test.
        Screens::unregister_screen(AccountScreen::SCENE_PATH);
        test::ScreenFixture::TearDown();
    }
    // The saved text is written before ZorpsAPI is built, so a stored sign-in is in place when the
    // API looks for it. With the default empty argument no file is written.
    void add_api(const std::string& saved = {}) {
        const auto path = dir.path() / "zorps_auth.cfg";
        if (!saved.empty()) write_file_atomic(path, saved);
        ZorpsAPI::Options o;
        o.auth_file = path;
        o.api_base = service.base();
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(o));
    }
    AccountScreen* open_screen() {
        screen = open<AccountScreen>(AccountScreen::SCENE_PATH);
        return screen;
    }
    // Steps the game (60 frames a second of game time) until the condition holds, giving the
    // service real time to answer; at most 20 s of real time.
    bool step_until(const std::function<bool()>& done, int max_frames = 2000) {
        return testing::step_until(tree, done, max_frames);
    }
    void settle() {
        step_until([this] { return api->in_flight_count() == 0; });
    }
    void type(LineEdit* field, const std::string& text) {
        click(field);
        // One key event per char, with the character cast straight to a code point. That holds for
        // ASCII only, since a single UTF-8 byte of a longer character is not its code point.
        for (char ch : text) tree.dispatch_input(InputEvent::key(0, true, false, static_cast<char32_t>(ch)));
        tree.step(1);
    }
    std::string status() const { return screen->status_text(); }

    web::LocalWebService service;
    ZorpsAPI* api = nullptr;
    AccountScreen* screen = nullptr;
    std::vector<std::string> opened;
};

TEST_F(AccountScreenTest, SignUpLogOutAndLogInAgainWithTheControls) {
    add_api();
    open_screen();
    settle();
    EXPECT_EQ(status(), SIGNED_OUT);

    // The outer spaces are there to be trimmed from the name and e-mail, as the status below
    // shows, while the password must keep its own.
    type(screen->name_field(), "  Ann  ");
    type(screen->email_field(), "  ann@example.test ");
    type(screen->password_field(), " pass word ");
    EXPECT_EQ(screen->password_field()->text(), " pass word ");
    click(screen->signup_button());
    EXPECT_EQ(status(), "Creating account…");
    ASSERT_TRUE(step_until([this] { return api->is_logged_in(); }));
    // The API's sign-in and the screen's status text are separate states, so each gets its own
    // wait before the text is compared.
    step_until([this] { return status() != "Creating account…"; });
    EXPECT_EQ(status(), "Signed in as Ann <ann@example.test>\nRole: user");
    render_png("account_signed_in.png");

    click(screen->logout_button());
    EXPECT_EQ(status(), SIGNED_OUT);
    EXPECT_FALSE(api->is_logged_in());

    // The password is sent exactly as typed: without its spaces it is wrong.
    screen->password_field()->set_text("pass word");
    click(screen->login_button());
    EXPECT_EQ(status(), "Logging in…");
    // Waiting for the progress text to go away ends on success and on failure alike; the next
    // check tells which it was.
    ASSERT_TRUE(step_until([this] { return status() != "Logging in…"; }));
    EXPECT_EQ(status(), "Wrong email or password");
    EXPECT_FALSE(api->is_logged_in());

    screen->password_field()->set_text(" pass word ");
    click(screen->login_button());
    ASSERT_TRUE(step_until([this] { return status() != "Logging in…"; }));
    EXPECT_EQ(status(), "Signed in as Ann <ann@example.test>\nRole: user");
}

TEST_F(AccountScreenTest, BrowserSignInOpensThePageAndPollsToDone) {
    add_api();
    // Puts the account straight into the service's storage, so the form posted below has a
    // matching e-mail and password.
    ASSERT_TRUE(service.storage().add_user(web::UserRow{0, "bo@example.test", "Bo", "user",
                                                        *web::hash_password("secret99")}));
    open_screen();
    settle();
    click(screen->browser_button());
    // The code comes from the service, so it appears only some frames after the click. The page
    // address contains it, which is why the opener is checked after this wait.
    ASSERT_TRUE(step_until([this] { return !screen->pending_code().empty(); }));
    const std::string code = screen->pending_code();
    EXPECT_EQ(status(), "Complete Google sign-in in the browser (code " + code + ")…");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], service.base() + "/browser_signin.php?code=" + code);
    render_png("account_browser_pending.png");

    // Polls while pending change nothing.
    step_until([] { return false; }, 300);
    EXPECT_FALSE(api->is_logged_in());
    EXPECT_EQ(screen->pending_code(), code);

    httplib::Client browser("127.0.0.1", service.port());
    // Plays the browser's part with a separate client. The call blocks without stepping the tree,
    // so the game can learn of the sign-in only from a later poll.
    auto res = browser.Post("/zorps/api/browser_signin.php",
                            httplib::Params{{"code", code}, {"email", "bo@example.test"}, {"password", "secret99"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    ASSERT_TRUE(step_until([this] { return api->is_logged_in(); }, 400));
    EXPECT_EQ(status(), "Signed in as Bo <bo@example.test>\nRole: user");
    EXPECT_TRUE(screen->pending_code().empty());
}

TEST_F(AccountScreenTest, ExpiredBrowserSignInStopsPolling) {
    add_api();
    open_screen();
    settle();
    click(screen->browser_button());
    ASSERT_TRUE(step_until([this] { return !screen->pending_code().empty(); }));
    // Moves the service's clock and not the game's, to one second past the code's lifetime, so a
    // later poll is told that it has expired.
    service.advance(web::WebService::SIGNIN_TTL_SEC + 1);
    ASSERT_TRUE(step_until([this] { return screen->pending_code().empty(); }, 400));
    EXPECT_EQ(status(), "Google session expired — try again.");
}

TEST_F(AccountScreenTest, BrowserSignInNobodyCompletesStopsPollingAfterItsBound) {
    add_api();
    open_screen();
    settle();
    click(screen->browser_button());
    ASSERT_TRUE(step_until([this] { return !screen->pending_code().empty(); }));
    // Half-second frames: every poll tick still comes, and each poll is answered "pending".
    for (int i = 0; i < 2 * static_cast<int>(AccountScreen::POLL_LIMIT_SEC) + 8 && !screen->pending_code().empty(); ++i) {
        tree.step(1, 0.5);
        // Lets each poll be answered before the next half second passes, so the time-out is
        // reached by game time and not by a slow reply.
        settle();
    }
    EXPECT_TRUE(screen->pending_code().empty());
    EXPECT_EQ(status(), "Google sign-in timed out — try again.");
}

TEST_F(AccountScreenTest, LeavingTheScreenIgnoresALaterBrowserSignIn) {
    add_api();
    ASSERT_TRUE(service.storage().add_user(web::UserRow{0, "cy@example.test", "Cy", "user",
                                                        *web::hash_password("secret99")}));
    open_screen();
    settle();
    click(screen->browser_button());
    ASSERT_TRUE(step_until([this] { return !screen->pending_code().empty(); }));
    const std::string code = screen->pending_code();
    click(screen->back_button());
    // Gives the scene change time to happen. The old screen may be gone afterwards, so the checks
    // below use the API and the scene name and leave the screen pointer alone.
    tree.step(2);
    EXPECT_EQ(scene_name(), Game::SCENE_MAIN_MENU);
    httplib::Client browser("127.0.0.1", service.port());
    ASSERT_TRUE(browser.Post("/zorps/api/browser_signin.php",
                             httplib::Params{{"code", code}, {"email", "cy@example.test"}, {"password", "secret99"}}));
    // The same 400 frames are enough for a completed sign-in to be noticed while the screen is
    // open, so staying signed out here means that polling has stopped.
    step_until([] { return false; }, 400);
    EXPECT_FALSE(api->is_logged_in());
    EXPECT_EQ(api->in_flight_count(), 0u);
}

TEST_F(AccountScreenTest, StoredSignInShowsAtOnceAndATokenTheServiceRefusesSignsOut) {
    add_api("[auth]\ntoken = \"0000000000000000000000000000000000000000000000000000000000000000\"\n"
            "user = { id = 9, display_name = \"Dee\", email = \"dee@example.test\" }\n");
    open_screen();
    // Read without settling first: the status comes from the saved file, and waiting would let the
    // service's refusal replace it. The saved user has no role, and "user" is shown for it.
    EXPECT_EQ(status(), "Signed in as Dee <dee@example.test>\nRole: user");
    ASSERT_TRUE(step_until([this] { return status() == SIGNED_OUT; }));
    EXPECT_FALSE(api->is_logged_in());
}

TEST_F(AccountScreenTest, OpenerRefusesAddressesThatAreNotHttpsOrThisMachine) {
    // Https may go to any host in these cases, plain http only to this machine. Characters with a
    // meaning to a shell are refused even after https, and so is a leading dash, which a launch
    // command could read as an option.
    EXPECT_TRUE(UrlOpener::url_may_open("https://accounts.example/x?y=1"));
    EXPECT_TRUE(UrlOpener::url_may_open("http://127.0.0.1:8787/zorps/api/browser_signin.php?code=a"));
    EXPECT_FALSE(UrlOpener::url_may_open("http://accounts.example/x"));
    EXPECT_FALSE(UrlOpener::url_may_open("file:///etc/passwd"));
    EXPECT_FALSE(UrlOpener::url_may_open("https://x.example/$(reboot) ; rm -rf ~"));
    EXPECT_FALSE(UrlOpener::url_may_open("-https://x.example"));
    // open applies the same rule before it calls the launch hook, so nothing is recorded.
    EXPECT_FALSE(tree.extension<UrlOpener>().open("javascript:alert(1)"));
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace zorps
