/*
 * Pins down what the API client sends and how it reads replies, using a small HTTP server whose
 * answers each test scripts. The server records requests on its own threads under a mutex, while
 * the test thread steps the scene tree until the client's call is done. The fixture holds the
 * tree, the auth file's directory, a log capture and the user records from auth_changed. With a
 * saved token the client sends a request by itself on start, so the answer for it has to be set
 * before make_api.
 */
#include "services/zorps_api.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/io/config_file.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "service_temp_dir.hpp"
#include "tests/support/api_wait.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// A loopback server whose answer the test sets; it keeps the last request it saw.
class ScriptedServer {
public:
    // A copy of what the handler got. target keeps the raw query string, which path lacks, so the
    // escaping tests look at target.
    struct Seen {
        std::string method, path, target, body;
        httplib::Headers headers;
        bool has(const std::string& h) const { return headers.count(h) > 0; }
        std::string header(const std::string& h) const {
            auto it = headers.find(h);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    ScriptedServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            int status;
            std::string body;
            int hold;
            {
                // The answer is copied out under the lock and the lock is released before the
                // sleep, so a held reply does not block answer(), last() or count() on the test
                // thread.
                std::lock_guard lock(mutex);
                seen.push_back(Seen{req.method, req.path, req.target, req.body, req.headers});
                status = reply_status;
                body = reply_body;
                hold = hold_ms;
            }
            if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            res.status = status;
            res.set_content(body, "application/json");
        };
        server.Get(".*", handler);
        server.Post(".*", handler);
        // One request per connection, so stopping never waits out an idle keep-alive.
        server.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port the system picked is known by the
        // time base() is called.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~ScriptedServer() {
        server.stop();
        thread.join();
    }
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex);
        reply_status = status;
        reply_body = std::move(body);
    }
    Seen last() {
        std::lock_guard lock(mutex);
        return seen.empty() ? Seen{} : seen.back();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/zorps/api"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<Seen> seen;
    int reply_status = 200;
    std::string reply_body = "{\"ok\":true}";
    // Delay in milliseconds before each reply. Tests assign it directly, before make_api, so no
    // handler is reading it yet.
    int hold_ms = 0;
};

class ZorpsApiTest : public ::testing::Test {
protected:
    // The sink captures this, so TearDown has to put the previous one back before the fixture goes
    // away.
    void SetUp() override {
        previous_sink = set_log_sink([this](LogLevel, std::string_view tag, std::string_view text) {
            log_text += std::string(tag) + " " + std::string(text) + "\n";
        });
    }
    void TearDown() override { set_log_sink(previous_sink); }

    // Writes saved_auth first so that the node finds it on start; with none given, a file the test
    // wrote itself stays as it is. The signal is connected after add_child, so changes holds
    // nothing raised while the node was entering the tree.
    ZorpsAPI* make_api(const std::string& base, const std::string& saved_auth = {}) {
        if (!saved_auth.empty()) testing::write_text(auth_path(), saved_auth);
        ZorpsAPI::Options options;
        options.auth_file = auth_path();
        options.api_base = base;
        api = tree.root().add_child(std::make_unique<ZorpsAPI>(options));
        api->auth_changed.connect([this](const UserRecord& u) { changes.push_back(u); });
        return api;
    }
    std::filesystem::path auth_path() const { return dir.path() / "zorps_auth.cfg"; }

    ApiResult finish(const ApiCall& call) { return testing::wait_for_call(tree, call); }
    // Waits for requests the client starts by itself, where the test has no ApiCall to wait on.
    // Both conditions are needed, as nothing in flight could also mean nothing sent yet. After
    // five seconds it gives up without failing and leaves that to the checks that follow.
    void settle(ScriptedServer& srv, std::size_t requests) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while ((srv.count() < requests || api->in_flight_count() > 0) && std::chrono::steady_clock::now() < end) {
            tree.step(1);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Signs in from a ready-made reply, so no login answer has to be scripted. A failed ASSERT
    // here leaves only this helper, and the test goes on.
    void sign_in(const std::string& token, json user = {{"id", 7}, {"display_name", "Ann"}}) {
        ASSERT_TRUE(api->accept_session(json{{"token", token}, {"user", user}}));
    }

    testing::ServiceTempDir dir;
    SceneTree tree;
    ZorpsAPI* api = nullptr;
    std::vector<UserRecord> changes;
    std::string log_text;
    LogSink previous_sink;
};

TEST_F(ZorpsApiTest, JoinsBaseAndEndpointWithExactlyOneSlash) {
    ScriptedServer srv;
    make_api(srv.base() + "/");
    EXPECT_EQ(api->endpoint_url("/me.php"), srv.base() + "/me.php");
    EXPECT_EQ(api->endpoint_url("me.php"), srv.base() + "/me.php");
    finish(api->list_matches());
    EXPECT_EQ(srv.last().path, "/zorps/api/matches_list.php");
}

// The token goes out in two headers; signed out, neither header is sent at all.
TEST_F(ZorpsApiTest, HeadersSignedOutAndSignedIn) {
    ScriptedServer srv;
    make_api(srv.base());
    finish(api->list_matches());
    auto seen = srv.last();
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Accept"), "application/json");
    EXPECT_FALSE(seen.has("Authorization"));
    EXPECT_FALSE(seen.has("X-API-Token"));

    sign_in("tok123");
    finish(api->list_matches());
    seen = srv.last();
    EXPECT_EQ(seen.header("Authorization"), "Bearer tok123");
    EXPECT_EQ(seen.header("X-API-Token"), "tok123");
}

TEST_F(ZorpsApiTest, GetCarriesNoBodyAndSessionStartIsAnEmptyPost) {
    ScriptedServer srv;
    make_api(srv.base());
    finish(api->peek_match("ABC"));
    EXPECT_EQ(srv.last().method, "GET");
    EXPECT_TRUE(srv.last().body.empty());
    EXPECT_EQ(srv.last().header("Content-Length"), "");

    finish(api->start_google_session());
    const auto seen = srv.last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/zorps/api/google_session_start.php");
    EXPECT_TRUE(seen.body.empty());
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Accept"), "application/json");
}

TEST_F(ZorpsApiTest, RepliesBecomeResults) {
    ScriptedServer srv;
    make_api(srv.base());
    struct Case {
        int status;
        std::string body;
        json expected;
        bool ok;
    };
    // The body, not the HTTP status, decides ok(): a 404 with ok true counts as ok, and a 200
    // without an ok key does not. A body that is not a JSON object is replaced by "Bad response"
    // with the HTTP status; the others are passed on unchanged.
    const Case cases[] = {
        {200, "[]", {{"ok", false}, {"error", "Bad response"}, {"status", 200}}, false},
        {500, R"({"ok": false, "error": "x"})", {{"ok", false}, {"error", "x"}}, false},
        {200, R"({"matches": []})", {{"matches", json::array()}}, false},
        {200, R"({"ok": true, "matches": [1]})", {{"ok", true}, {"matches", {1}}}, true},
        {404, R"({"ok": true})", {{"ok", true}}, true},
        {200, "not json", {{"ok", false}, {"error", "Bad response"}, {"status", 200}}, false},
    };
    for (const auto& c : cases) {
        srv.answer(c.status, c.body);
        std::vector<std::string> failures;
        auto conn = api->request_failed.connect(
            [&](const std::string& ep, const std::string& why) { failures.push_back(ep + "|" + why); });
        const ApiResult r = finish(api->list_matches());
        // The lambda refers to failures, which ends with this pass of the loop, so it is
        // disconnected first.
        conn.disconnect();
        EXPECT_EQ(r.data, c.expected) << c.body;
        EXPECT_EQ(r.ok(), c.ok) << c.body;
        // A failure, or an error status, is reported once.
        EXPECT_EQ(failures.size(), (c.ok && c.status < 400) ? 0u : 1u) << c.body;
    }
}

TEST_F(ZorpsApiTest, NoReplyWithinTwelveSecondsIsANetworkError) {
    ScriptedServer srv;
    // Half a second longer than the client's limit, so the timeout comes first. The lower bound of
    // 11 s leaves room for timing and still tells a timeout from an instant failure.
    srv.hold_ms = 12500;
    make_api(srv.base());
    const auto start = std::chrono::steady_clock::now();
    const ApiResult r = finish(api->list_matches());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.data, (json{{"ok", false}, {"error", "Network error"}}));
    EXPECT_GE(waited, 11s);
    srv.server.stop();
}

TEST_F(ZorpsApiTest, MeAnsweringStatus401SignsOut) {
    ScriptedServer srv;
    // The HTTP status is 200, so it is the status key inside the body that signs the client out.
    srv.answer(200, R"({"ok": false, "status": 401})");
    make_api(srv.base(), "[auth]\ntoken = \"saved\"\nuser = { id = 3, display_name = \"Bo\" }\n");
    EXPECT_TRUE(api->is_logged_in());
    settle(srv, 1);
    EXPECT_FALSE(api->is_logged_in());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].empty());
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(auth_path()));
    // The fallbacks, "x" here and null below, differ from the expected values, so a missing key
    // would fail: signing out keeps both keys in the file.
    EXPECT_EQ(cfg.get_value("auth", "token", "x"), "");
    EXPECT_EQ(cfg.find_value("auth", "user").value_or(nullptr), nlohmann::ordered_json::object());
}

// The first reply is valid JSON without a status key, so the HTTP 401 alone does not cost the
// token. The later one is not JSON, so the client builds its own result with status 401 in it, and
// that signs out.
TEST_F(ZorpsApiTest, Http401WithoutStatusKeyLeavesTheSignIn) {
    ScriptedServer srv;
    srv.answer(401, R"({"ok": false, "error": "nope"})");
    make_api(srv.base(), "[auth]\ntoken = \"saved\"\nuser = { id = 3, display_name = \"Bo\" }\n");
    settle(srv, 1);
    EXPECT_TRUE(api->is_logged_in());
    EXPECT_EQ(api->token, "saved");
    EXPECT_TRUE(changes.empty());
    srv.answer(401, "no json here");
    const ApiResult r = finish(api->refresh_me());
    EXPECT_EQ(r.data, (json{{"ok", false}, {"error", "Bad response"}, {"status", 401}}));
    // A body that is not JSON under 401 counts as the service refusing the token.
    EXPECT_FALSE(api->is_logged_in());
}

TEST_F(ZorpsApiTest, MeWithUserReplacesTheStoredUser) {
    ScriptedServer srv;
    srv.answer(200, R"({"ok": true, "user": {"id": 3, "display_name": "Bo2", "email": "b@x"}})");
    make_api(srv.base(), "[auth]\ntoken = \"saved\"\nuser = { id = 3, display_name = \"Bo\" }\n");
    // The start-up check brings a fresh user: memory and file both take it, the token stays, and
    // one change is signalled.
    settle(srv, 1);
    EXPECT_EQ(api->user.display_name(), "Bo2");
    ASSERT_EQ(changes.size(), 1u);
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(auth_path()));
    EXPECT_EQ(cfg.get_value("auth", "token", ""), "saved");
    EXPECT_EQ(cfg.find_value("auth", "user").value_or(nullptr)["display_name"], "Bo2");
}

TEST_F(ZorpsApiTest, SignInReplyWithoutTokenNeverPairsTheOldTokenWithANewUser) {
    ScriptedServer srv;
    make_api(srv.base());
    sign_in("old", {{"id", 1}, {"display_name", "Old"}});
    // Drops what the sign-in recorded, so the final check sees only changes made by the login.
    changes.clear();
    srv.answer(200, R"({"ok": true, "user": {"id": 2, "display_name": "New"}})");
    const ApiResult r = finish(api->login("n@x", "pw"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error_or("").empty());
    EXPECT_EQ(api->token, "old");
    EXPECT_EQ(api->user.display_name(), "Old");
    EXPECT_TRUE(changes.empty());
}

TEST_F(ZorpsApiTest, TokenWithControlCharactersIsRefusedAndSignsOut) {
    ScriptedServer srv;
    make_api(srv.base());
    sign_in("good");
    // In the raw string \r\n is a JSON escape, so the parsed token holds a real line break, which
    // would start a header of its own if sent. Unlike a missing token, a refused one also discards
    // the earlier good sign-in.
    srv.answer(200, R"({"ok": true, "token": "bad\r\nX-Evil: 1", "user": {"id": 2}})");
    const ApiResult r = finish(api->login("n@x", "pw"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(api->token.empty());
    EXPECT_FALSE(api->is_logged_in());
    finish(api->list_matches());
    EXPECT_FALSE(srv.last().has("X-Evil"));
    EXPECT_FALSE(srv.last().has("X-API-Token"));
}

TEST_F(ZorpsApiTest, SavedTokenWithControlCharactersLoadsSignedOut) {
    ScriptedServer srv;
    make_api(srv.base(), "[auth]\ntoken = \"a\\u0007b\"\nuser = { id = 3 }\n");
    EXPECT_TRUE(api->token.empty());
    EXPECT_FALSE(api->is_logged_in());
    tree.step(2);
    EXPECT_EQ(srv.count(), 0u);
}

TEST_F(ZorpsApiTest, JoinSendsAnEmptyUidAndCodesArePercentEncoded) {
    ScriptedServer srv;
    make_api(srv.base());
    finish(api->join_match("AB CD"));
    EXPECT_EQ(json::parse(srv.last().body), (json{{"invite_code", "AB CD"}, {"uid", ""}}));
    finish(api->poll_google_session("a b&c=d"));
    // A space becomes %20, & becomes %26 and = becomes %3D, so a code cannot split into further
    // query parameters, while ~ . - _ stay as they are. In the JSON body above, the code goes
    // unescaped.
    EXPECT_EQ(srv.last().target, "/zorps/api/google_session_poll.php?code=a%20b%26c%3Dd");
    finish(api->peek_match("X Y"));
    EXPECT_EQ(srv.last().target, "/zorps/api/match_peek.php?invite_code=X%20Y");
    finish(api->get_match("u~1.-_"));
    EXPECT_EQ(srv.last().target, "/zorps/api/match_get.php?uid=u~1.-_");
}

TEST_F(ZorpsApiTest, SubmitAndCreateBodies) {
    ScriptedServer srv;
    make_api(srv.base());
    finish(api->submit_turn("u1", {{"type", "skip"}}, {{"turn_count", 2}}, "AAAA"));
    json body = json::parse(srv.last().body);
    EXPECT_FALSE(body.contains("winner_team_id"));
    EXPECT_EQ(body["uid"], "u1");
    EXPECT_EQ(body["terrain_b64"], "AAAA");
    // The winner key is in the body only when a winner is passed; otherwise it is left out, not
    // sent as null.
    finish(api->submit_turn("u1", json::object(), json::object(), "", 1));
    EXPECT_EQ(json::parse(srv.last().body)["winner_team_id"], 1);

    finish(api->create_match({{"seed", 5}}));
    body = json::parse(srv.last().body);
    EXPECT_EQ(body["game_version"], Game::VERSION);
    EXPECT_EQ(body["config"]["seed"], 5);
    // Without a damage scale the defaults fill in what is missing.
    EXPECT_EQ(body["config"]["scheme_id"], "intermediate");
    EXPECT_EQ(body["config"]["zorp_health"], 100);
    // A config that brings its own damage_scale is taken as complete, so the default scheme is not
    // added.
    finish(api->create_match({{"damage_scale", 2.0}}));
    EXPECT_FALSE(json::parse(srv.last().body)["config"].contains("scheme_id"));
}

TEST_F(ZorpsApiTest, LeavingTheTreeCompletesEveryWaitingCallWithNetworkError) {
    ScriptedServer srv;
    srv.hold_ms = 3000;
    make_api(srv.base());
    const ApiCall a = api->list_matches();
    const ApiCall b = api->get_match("x");
    tree.step(2);
    EXPECT_EQ(api->in_flight_count(), 2u);
    // remove_child hands over ownership, and owned keeps the node alive so its count can still be
    // read. The calls must be done as soon as it returns, without another step, or code waiting on
    // them would hang once the node has left.
    auto owned = tree.root().remove_child(api);
    EXPECT_EQ(static_cast<ZorpsAPI*>(owned.get())->in_flight_count(), 0u);
    ASSERT_TRUE(a.done());
    ASSERT_TRUE(b.done());
    EXPECT_EQ(a.result().data, (json{{"ok", false}, {"error", "Network error"}}));
    EXPECT_EQ(b.result().data, (json{{"ok", false}, {"error", "Network error"}}));
    srv.server.stop();
}

TEST_F(ZorpsApiTest, AuthFileIsOwnerOnlyAndTheTokenNeverReachesTheLog) {
    ScriptedServer srv;
    srv.answer(500, R"({"ok": false, "error": "down"})");
    make_api(srv.base());
    sign_in("s3cr3t-token-value");
    struct stat st {};
    ASSERT_EQ(::stat(auth_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    finish(api->list_matches());
    api->clear_auth();
    ASSERT_EQ(::stat(auth_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Finding the error text proves that the capture worked, so the check below cannot pass on an
    // empty log. That check looks for the token's beginning only, which also catches a shortened
    // copy.
    EXPECT_NE(log_text.find("down"), std::string::npos);
    EXPECT_EQ(log_text.find("s3cr3t"), std::string::npos);
}

TEST_F(ZorpsApiTest, SavedFileReadableByOthersIsNarrowed) {
    ScriptedServer srv;
    testing::write_text(auth_path(), "[auth]\ntoken = \"\"\nuser = {}\n");
    ::chmod(auth_path().c_str(), 0644);
    // make_api gets no saved_auth, so it leaves the 0644 file in place, and starting the client
    // alone must narrow it to owner read and write.
    make_api(srv.base());
    struct stat st {};
    ASSERT_EQ(::stat(auth_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ZorpsApiTest, TokenGoesOnlyOverHttpsOrToLoopback) {
    // Plain http to a host that is not loopback. The expected result is the cannot-start error,
    // not the "Network error" of a request that got no reply. Names under .invalid never resolve,
    // so no real host is involved.
    make_api("http://zorps.invalid/zorps/api");
    sign_in("tok");
    std::vector<std::string> failures;
    api->request_failed.connect([&](const std::string&, const std::string& why) { failures.push_back(why); });
    const ApiResult r = finish(api->list_matches());
    EXPECT_EQ(r.data, (json{{"ok", false}, {"error", ZorpsAPI::CANNOT_START_ERROR}}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("request failed ", 0), 0u);
}

}  // namespace
}  // namespace zorps
