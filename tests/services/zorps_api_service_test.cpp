/*
 * Plays account, browser sign-in and two-player match sequences through the API client against a
 * web service started for the test. A Player pairs one scene tree with one client node, and
 * finish() waits on a call with that tree, turning an asynchronous request into a plain result.
 * Players reach each other only through the service, so what one stores is checked by what the
 * other reads back. Steps within a test build on each other: accounts, codes and turns made early
 * are used later, so their order matters.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/scene/scene_tree.hpp"
#include "service_temp_dir.hpp"
#include "tests/support/api_wait.hpp"
#include "services/zorps_api.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// One player's game: a tree holding its own ZorpsAPI, signed in or not.
struct Player {
    // The tree owns the node and api is only a borrowed pointer. Two Players given the same auth
    // path share one saved sign-in, which is how a restart of the game is played.
    Player(const std::string& base, const std::filesystem::path& auth) {
        ZorpsAPI::Options o;
        o.auth_file = auth;
        o.api_base = base;
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(o));
    }
    ApiResult finish(const ApiCall& call) { return testing::wait_for_call(tree, call); }
    SceneTree tree;
    ZorpsAPI* api = nullptr;
};

// The browser's part of a browser sign-in: the sign-in page's form, sent as a browser sends it.
int confirm_in_browser(const std::string& auth_url, const std::string& email, const std::string& password) {
    // Both markers must be present in auth_url. The part before the API path is the host for
    // httplib::Client, the rest is the page to fetch.
    const auto path_at = auth_url.find("/zorps/api/");
    const auto q = auth_url.find("?code=");
    httplib::Client browser(auth_url.substr(0, path_at));
    const auto page = browser.Get(auth_url.substr(path_at));
    // A failed page load ends the sign-in here with its status, or -1 when there was no reply at
    // all, and the form is not posted.
    if (!page || page->status != 200) return page ? page->status : -1;
    // The 6 is the length of "?code=", which leaves the bare code.
    const httplib::Params form = {{"code", auth_url.substr(q + 6)}, {"email", email}, {"password", password}};
    const auto done = browser.Post("/zorps/api/browser_signin.php", form);
    return done ? done->status : -1;
}

// Each test constructs its own service and temporary directory. Players are locals of the test
// body, so they are destroyed before the service they call.
class ZorpsApiServiceTest : public ::testing::Test {
protected:
    testing::ServiceTempDir dir;
    web::LocalWebService service;
};

TEST_F(ZorpsApiServiceTest, SignUpLogOutLogInAndMe) {
    ASSERT_TRUE(service.running());
    Player p(service.base(), dir.path() / "a.cfg");
    ApiResult r = p.finish(p.api->register_account("ann@example.test", "pass word", "Ann"));
    ASSERT_TRUE(r.ok()) << r.data.dump();
    EXPECT_TRUE(p.api->is_logged_in());
    EXPECT_EQ(p.api->user.display_name(), "Ann");
    EXPECT_GT(p.api->user.id(), 0);

    r = p.finish(p.api->refresh_me());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r["user"]["email"], "ann@example.test");

    p.api->clear_auth();
    EXPECT_FALSE(p.api->is_logged_in());
    r = p.finish(p.api->refresh_me());
    EXPECT_EQ(r["status"], 401);

    r = p.finish(p.api->login("ann@example.test", "wrong"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error_or(""), "Wrong email or password");
    EXPECT_FALSE(p.api->is_logged_in());

    r = p.finish(p.api->login("ann@example.test", "pass word"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(p.api->is_logged_in());

    // A second start of the game finds the sign-in saved and confirmed.
    Player again(service.base(), dir.path() / "a.cfg");
    EXPECT_TRUE(again.api->is_logged_in());
    const auto end = std::chrono::steady_clock::now() + 10s;
    // The saved token signs the client in at once, before the service has confirmed it. A refusal
    // would sign it out again, so the sign-in is looked at once more after this wait of at most
    // ten seconds.
    while (again.api->in_flight_count() > 0 && std::chrono::steady_clock::now() < end) {
        again.tree.step(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(again.api->is_logged_in());
    EXPECT_EQ(again.api->user.email(), "ann@example.test");

    // The email alone decides: another password and name do not make it a new account.
    r = p.finish(p.api->register_account("ann@example.test", "another1", "Ann 2"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error_or(""), "An account with this email already exists");
}

TEST_F(ZorpsApiServiceTest, BrowserSignInToDoneAndToExpired) {
    Player maker(service.base(), dir.path() / "m.cfg");
    ASSERT_TRUE(maker.finish(maker.api->register_account("bo@example.test", "secret99", "Bo")).ok());

    Player p(service.base(), dir.path() / "b.cfg");
    ApiResult start = p.finish(p.api->start_google_session());
    ASSERT_TRUE(start.ok()) << start.data.dump();
    const std::string code = start["code"];
    const std::string url = start["auth_url"];
    EXPECT_EQ(url.rfind(service.base() + "/browser_signin.php?code=", 0), 0u) << url;
    EXPECT_EQ(p.finish(p.api->poll_google_session(code))["status"], "pending");

    // A wrong password answers 401 but does not use up the code, so the right one still works on
    // the next try.
    EXPECT_EQ(confirm_in_browser(url, "bo@example.test", "wrong-one"), 401);
    EXPECT_EQ(p.finish(p.api->poll_google_session(code))["status"], "pending");
    EXPECT_EQ(confirm_in_browser(url, "bo@example.test", "secret99"), 200);
    ApiResult done = p.finish(p.api->poll_google_session(code));
    EXPECT_EQ(done["status"], "done");
    EXPECT_TRUE(done.ok());
    ASSERT_TRUE(p.api->accept_session(done.data));
    EXPECT_EQ(p.api->user.display_name(), "Bo");
    EXPECT_TRUE(p.finish(p.api->refresh_me()).ok());
    // The code is taken once.
    EXPECT_EQ(p.finish(p.api->poll_google_session(code))["status"], "expired");

    start = p.finish(p.api->start_google_session());
    // Moves the service's clock one second past the code's lifetime instead of waiting; the poll
    // then says expired and the sign-in page answers 410.
    service.advance(web::WebService::SIGNIN_TTL_SEC + 1);
    EXPECT_EQ(p.finish(p.api->poll_google_session(start["code"]))["status"], "expired");
    EXPECT_EQ(confirm_in_browser(start["auth_url"], "bo@example.test", "secret99"), 410);
    EXPECT_EQ(p.finish(p.api->poll_google_session("not a code"))["status"], "expired");
}

TEST_F(ZorpsApiServiceTest, AsyncMatchTurnsPassBetweenTheTwoPlayers) {
    Player host(service.base(), dir.path() / "h.cfg");
    Player guest(service.base(), dir.path() / "g.cfg");
    ASSERT_TRUE(host.finish(host.api->register_account("h@example.test", "secret99", "Host")).ok());
    ASSERT_TRUE(guest.finish(guest.api->register_account("g@example.test", "secret99", "Guest")).ok());

    ApiResult r = host.finish(host.api->create_match({{"seed", 42}}));
    ASSERT_TRUE(r.ok()) << r.data.dump();
    const std::string uid = r["match"]["uid"];
    const std::string invite = r["match"]["invite_code"];
    EXPECT_EQ(r["match"]["status"], "open");
    EXPECT_EQ(r["match"]["host_user_id"], host.api->user.id());

    // The invite code lets a non-member peek, while the uid opens the match only to members.
    r = guest.finish(guest.api->peek_match(invite));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r["match"]["config"]["seed"], 42);
    r = guest.finish(guest.api->get_match(uid));
    EXPECT_FALSE(r.ok());  // not a member yet

    r = guest.finish(guest.api->join_match(invite));
    ASSERT_TRUE(r.ok()) << r.data.dump();
    EXPECT_NE(r["match"]["status"], "open");
    EXPECT_NE(r["match"]["status"], "finished");
    ASSERT_EQ(r["match"]["teams"].size(), 2u);
    EXPECT_FALSE(guest.finish(guest.api->join_match(invite)).ok());

    r = host.finish(host.api->get_match(uid));
    EXPECT_EQ(r["your_turn"], true);
    EXPECT_EQ(guest.finish(guest.api->get_match(uid))["your_turn"], false);
    EXPECT_FALSE(guest.finish(guest.api->submit_turn(uid, {{"type", "skip"}}, {{"turn_count", 0}}, "")).ok());

    // The opening checkpoint leaves the turn with the creator.
    r = host.finish(host.api->submit_turn(uid, {{"type", ""}}, {{"turn_count", 0}}, ""));
    ASSERT_TRUE(r.ok()) << r.data.dump();
    EXPECT_EQ(host.finish(host.api->get_match(uid))["your_turn"], true);
    EXPECT_TRUE(r["match"]["base_checkpoint"].is_null());

    // The opening state with turn_count 0 becomes the base checkpoint, the state sent here with 1
    // becomes the current one, and the action waits as the replay for the guest. The turn moves to
    // team 1, so the host's next submission is refused.
    r = host.finish(host.api->submit_turn(uid, {{"type", "fire"}}, {{"turn_count", 1}}, ""));
    ASSERT_TRUE(r.ok());
    r = guest.finish(guest.api->get_match(uid));
    EXPECT_EQ(r["your_turn"], true);
    EXPECT_EQ(r["match"]["pending_replay"]["actor_user_id"], host.api->user.id());
    EXPECT_EQ(r["match"]["pending_replay"]["action"]["type"], "fire");
    EXPECT_EQ(r["match"]["base_checkpoint"]["state"]["turn_count"], 0);
    EXPECT_EQ(r["match"]["checkpoint"]["state"]["turn_count"], 1);
    EXPECT_EQ(r["match"]["active_team_id"], 1);
    EXPECT_FALSE(host.finish(host.api->submit_turn(uid, {{"type", "fire"}}, json::object(), "")).ok());

    // Passing a winning team finishes the match, and a further turn from the host is refused.
    r = guest.finish(guest.api->submit_turn(uid, {{"type", "fire"}}, {{"turn_count", 2}}, "", 1));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r["match"]["status"], "finished");
    EXPECT_EQ(r["match"]["winner_team_id"], 1);
    EXPECT_FALSE(host.finish(host.api->submit_turn(uid, {{"type", "fire"}}, json::object(), "")).ok());

    r = host.finish(host.api->list_matches());
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r["matches"].size(), 1u);
    EXPECT_EQ(r["matches"][0]["uid"], uid);
}

}  // namespace
}  // namespace zorps
