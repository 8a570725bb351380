/*
 * Runs the web service on a loopback port and talks to it over HTTP, first inside the test process
 * and at the end as a separate program. In the fixture, call() turns a method, endpoint, body and
 * token into a request and gives back status and JSON; sign_up() and playing_match() use it to
 * prepare accounts and a joined match. Each test gets a new service, client and counter, so
 * nothing carries over. Where a reply cannot show enough, tests read service.storage() directly,
 * and advance() moves the service's clock without waiting.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

class WebServiceTest : public ::testing::Test {
protected:
    // Stops a test at once if the service did not start; otherwise every later call would fail
    // with a less telling status.
    void SetUp() override {
        ASSERT_TRUE(service.running());
        client.set_read_timeout(10, 0);
    }
    struct Reply {
        // Stays at -1 when no HTTP answer came back at all, for example on a closed connection.
        int status = -1;
        json body;
    };
    // Any method other than GET and PATCH is sent as a POST, and a GET ignores the body. An empty
    // token sends no token header, which is how tests call as someone not signed in.
    Reply call(const std::string& method, const std::string& endpoint, const std::string& body = {},
               const std::string& token = {}) {
        httplib::Headers h;
        if (!token.empty()) h.emplace("X-API-Token", token);
        const std::string path = "/zorps/api/" + endpoint;
        httplib::Result r = method == "GET"     ? client.Get(path, h)
                            : method == "PATCH" ? client.Patch(path, h, body, "application/json")
                                                : client.Post(path, h, body, "application/json");
        if (!r) return {};
        // Parsing without exceptions turns a reply that is not JSON into a discarded value, so a
        // test can still check the status.
        return {r->status, json::parse(r->body, nullptr, false)};
    }
    // Registers an account and returns its token. The fixed password is the text that other tests
    // search for where it must not appear. If the reply has no token, the result is empty and
    // later calls are refused.
    std::string sign_up(const std::string& email) {
        const Reply r = call("POST", "register.php", json{{"email", email}, {"password", "secret99"}}.dump());
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.value("token", "");
    }
    // A match of two players, past the creator's opening checkpoint.
    struct Match {
        // host and guest hold the players' tokens, ready to pass to call(), not their addresses.
        std::string uid, invite, host, guest;
    };
    // Leaves the match joined but with no turn submitted: the host's first submission is the
    // opening one and the second is the first turn. The counter moves on after the guest, so both
    // share a number and a second match in the same test gets new addresses.
    Match playing_match() {
        Match m;
        m.host = sign_up("host" + std::to_string(counter) + "@x.test");
        m.guest = sign_up("guest" + std::to_string(counter++) + "@x.test");
        Reply r = call("POST", "match_create.php", R"({"game_version":"1","config":{"seed":1}})", m.host);
        m.uid = r.body["match"]["uid"];
        m.invite = r.body["match"]["invite_code"];
        r = call("POST", "match_join.php", json{{"invite_code", m.invite}, {"uid", ""}}.dump(), m.guest);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return m;
    }
    // The smallest turn body the service accepts. Extra keys are merged at the top level:
    // winner_team_id is added, while terrain_b64 replaces the value set here.
    static std::string submit(const std::string& uid, json extra = json::object()) {
        json b = {{"uid", uid}, {"action", {{"type", "skip"}}}, {"checkpoint", json::object()}, {"terrain_b64", ""}};
        b.update(extra);
        return b.dump();
    }

    // Must stay above client, whose initialiser asks it for the port; members are built in the
    // order they are declared.
    web::LocalWebService service;
    httplib::Client client{"127.0.0.1", service.port()};
    int counter = 0;
};

TEST_F(WebServiceTest, SignedInEndpointsRefuseMissingAndForgedTokens) {
    const std::string real = sign_up("a@x.test");
    for (const char* token : {"", "0000000000000000000000000000000000000000000000000000000000000000", "' OR 1=1 --"}) {
        for (const auto& [method, endpoint] : std::vector<std::pair<std::string, std::string>>{
                 {"GET", "me.php"}, {"GET", "matches_list.php"}, {"POST", "match_create.php"},
                 {"GET", "match_get.php?uid=x"}, {"POST", "match_join.php"}, {"POST", "turn_submit.php"},
                 {"GET", "match_peek.php?invite_code=ABCDEF"}}) {
            // The bodies and ids are useless on purpose. Getting 401 rather than 400 or 404 shows
            // that the token is checked before the request's contents.
            const Reply r = call(method, endpoint, "{}", token);
            EXPECT_EQ(r.status, 401) << endpoint << " " << token;
            EXPECT_EQ(r.body["status"], 401) << endpoint;
        }
    }
    EXPECT_EQ(call("GET", "me.php", {}, real).status, 200);
    // The bearer form is taken as well.
    httplib::Headers h = {{"Authorization", "Bearer " + real}};
    // Sent without call(), which puts its token in X-API-Token.
    EXPECT_EQ(client.Get("/zorps/api/me.php", h)->status, 200);
}

TEST_F(WebServiceTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
    sign_up("hash@x.test");
    const auto u = service.storage().user_by_email("hash@x.test");
    ASSERT_TRUE(u);
    // rfind with position 0 can match nowhere but at the start, so this is a prefix test.
    EXPECT_EQ(u->password_hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(u->password_hash.find("secret99"), std::string::npos);
}

TEST_F(WebServiceTest, AStrangerCannotReadJoinTwiceOrSubmit) {
    const Match m = playing_match();
    const std::string stranger = sign_up("stranger@x.test");
    // The same 404 as for an unknown uid, so the answer does not tell an outsider that the match
    // exists.
    EXPECT_EQ(call("GET", "match_get.php?uid=" + m.uid, {}, stranger).status, 404);
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), stranger).status, 404);
    // A match in play is no longer open to anyone else, nor to the guest again.
    EXPECT_EQ(call("POST", "match_join.php", json{{"invite_code", m.invite}}.dump(), stranger).status, 404);
    // The guest already belongs to the match, so the answer is a conflict, not a missing match.
    EXPECT_EQ(call("POST", "match_join.php", json{{"invite_code", m.invite}}.dump(), m.guest).status, 409);
    EXPECT_EQ(call("GET", "match_peek.php?invite_code=" + m.invite, {}, stranger).status, 404);
    const Reply list = call("GET", "matches_list.php", {}, stranger);
    EXPECT_EQ(list.body["matches"], json::array());
}

TEST_F(WebServiceTest, OnlyTheUserToMoveMaySubmit) {
    const Match m = playing_match();
    // The guest has joined, but the host has to open the match.
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), m.guest).status, 403);
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), m.host).status, 200);  // opening
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), m.host).status, 200);  // first turn
    // After the opening and the first turn it is the guest's move, so a third submission in a row
    // is refused.
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), m.host).status, 403);
    // 7 is not accepted as a winner. The refused request does not use up the turn, as the guest's
    // next submission goes through.
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid, {{"winner_team_id", 7}}), m.guest).status, 400);
    // Naming a winner_team_id finishes the match, so the host then gets 409, for a match that is
    // over, rather than 403 for being out of turn.
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid, {{"winner_team_id", -1}}), m.guest).status, 200);
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid), m.host).status, 409);
}

TEST_F(WebServiceTest, OversizedBodiesAreRefused) {
    const std::string token = sign_up("big@x.test");
    // The filler alone exceeds the limit, so the few characters of JSON around it do not matter.
    const std::string big(web::WebService::MAX_BODY + 10, 'a');
    EXPECT_EQ(call("POST", "register.php", "{\"email\":\"" + big + "\"}").status, 413);
    EXPECT_EQ(call("POST", "match_create.php", "{\"config\":{\"x\":\"" + big + "\"}}", token).status, 413);
    // The lobby is called without a token, and the size limit holds there too.
    EXPECT_EQ(call("POST", "lobby.php", "{\"name\":\"" + big + "\"}").status, 413);

    const Match m = playing_match();
    // A turn carries terrain and has a limit of its own, so this body is measured against
    // MAX_TURN_BODY.
    const std::string huge(web::WebService::MAX_TURN_BODY + 10, 'A');
    // Refused before it is read: a 413, or the connection closed under the sender.
    const int huge_status = call("POST", "turn_submit.php", submit(m.uid, {{"terrain_b64", huge}}), m.host).status;
    EXPECT_TRUE(huge_status == 413 || huge_status == -1) << huge_status;
    // The checkpoint is still null, so nothing of the refused turn was stored.
    EXPECT_EQ(call("GET", "match_get.php?uid=" + m.uid, {}, m.host).body["match"]["checkpoint"], nullptr);
    // Within the body limit, the terrain is still held to Base64 PNG text.
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid, {{"terrain_b64", std::string(4096, 'A')}}), m.host).status,
              400);
    EXPECT_EQ(call("POST", "turn_submit.php", submit(m.uid, {{"terrain_b64", "<script>"}}), m.host).status, 400);

    // 200 brackets opened and not closed have to end in a plain 400, not in a parser failure that
    // takes the service down.
    std::string deep(200, '[');
    EXPECT_EQ(call("POST", "match_create.php", "{\"config\":" + deep + "}", token).status, 400);
    const std::string long_name(41, 'n');
    EXPECT_EQ(call("POST", "register.php", json{{"email", "n@x.test"}, {"password", "secret99"},
                                                {"display_name", long_name}}.dump()).status,
              400);
}

TEST_F(WebServiceTest, SqlMetacharactersInEveryFieldAreOnlyData) {
    // Quotes, a bracket, a semicolon and a comment mark would end an SQL string early if the text
    // were pasted into a statement. Bound as data, it has to be stored and returned unchanged.
    const std::string evil = "x'); DROP TABLE users; --\"";
    const std::string evil_mail = "o'hara\";DROP--@x.test";
    const Reply reg = call("POST", "register.php",
                           json{{"email", evil_mail}, {"password", evil}, {"display_name", evil}}.dump());
    ASSERT_EQ(reg.status, 200) << reg.body.dump();
    EXPECT_EQ(reg.body["user"]["display_name"], evil);
    const std::string token = reg.body["token"];
    // Matches no account, so it is an ordinary failed login.
    EXPECT_EQ(call("POST", "login.php", json{{"email", "' OR '1'='1"}, {"password", "' OR '1'='1"}}.dump()).status,
              401);
    // The same odd address and password still log in, so neither was altered when stored.
    EXPECT_EQ(call("POST", "login.php", json{{"email", evil_mail}, {"password", evil}}.dump()).status, 200);
    EXPECT_EQ(call("GET", "match_get.php?uid=%27%20OR%201%3D1%20--", {}, token).status, 404);
    EXPECT_EQ(call("GET", "match_peek.php?invite_code=%27%20OR%201", {}, token).status, 404);
    EXPECT_EQ(call("POST", "match_join.php", json{{"invite_code", "' OR 1"}, {"uid", evil}}.dump(), token).status, 404);
    EXPECT_EQ(call("POST", "match_create.php", json{{"game_version", "1'--"}, {"config", {{"k", evil}}}}.dump(), token)
                  .status,
              200);
    const Reply room = call("POST", "lobby.php", json{{"name", evil}, {"host", evil}, {"scheme", evil}}.dump());
    EXPECT_EQ(room.status, 201);
    EXPECT_EQ(room.body["room"]["name"], evil);
    // The condition in the id must not match the room just created, so no room is found.
    EXPECT_EQ(call("PATCH", "lobby.php", json{{"id", "' OR 1=1 --"}, {"players", 2}}.dump()).status, 404);
    EXPECT_EQ(call("POST", "client_log.php",
                   json{{"session", evil}, {"version", evil}, {"os", evil}, {"mode", 1},
                        {"entries", {{{"t", 1}, {"level", "I"}, {"tag", evil}, {"msg", evil}}}}}
                       .dump())
                  .status,
              200);
    // An unknown code is reported as expired, in the same words as a code that has run out.
    EXPECT_EQ(call("GET", "google_session_poll.php?code=%27%20OR%201=1").body["status"], "expired");
    // Everything is still there.
    EXPECT_EQ(call("GET", "me.php", {}, token).status, 200);
    // Exactly the one entry from the client_log call above, so the text neither added nor removed
    // rows.
    EXPECT_EQ(service.storage().log_entry_count(), 1);
}

TEST_F(WebServiceTest, WrongTypesAreRefusedWithAClearError) {
    // Sent with every case, so a missing sign-in cannot hide the 400 that is being tested.
    const std::string token = sign_up("types@x.test");
    struct Case {
        const char* endpoint;
        json body;
    };
    // The JSON library reads a list of pairs that start with a string as an object, so these
    // braces become request bodies. Most cases have a wrong type; port 70000 is a number but above
    // the highest port, 65535. The turn with uid x names no match and still gets 400, so types are
    // checked before the match is looked up.
    const Case cases[] = {
        {"register.php", {{"email", 5}, {"password", "secret99"}}},
        {"register.php", {{"email", "t@x.test"}, {"password", {1, 2}}}},
        {"login.php", {{"email", true}, {"password", "x"}}},
        {"match_create.php", {{"game_version", "1"}, {"config", "not an object"}}},
        {"match_create.php", {{"game_version", 1}, {"config", json::object()}}},
        {"match_join.php", {{"invite_code", 12}}},
        {"turn_submit.php", {{"uid", 1}}},
        {"turn_submit.php", {{"uid", "x"}, {"action", "fire"}, {"checkpoint", json::object()}}},
        {"lobby.php", {{"port", "7777"}}},
        {"lobby.php", {{"port", 70000}}},
        {"lobby.php", {{"relay", "yes"}}},
        {"client_log.php", {{"session", "s"}, {"version", "v"}, {"os", "o"}, {"mode", 0}, {"entries", "all"}}},
    };
    for (const auto& c : cases) {
        const Reply r = call("POST", c.endpoint, c.body.dump(), token);
        EXPECT_EQ(r.status, 400) << c.endpoint << " " << c.body.dump();
        EXPECT_EQ(r.body["ok"], false);
        EXPECT_TRUE(r.body["error"].is_string());
    }
    // Covers an empty body, broken JSON, and valid JSON that is not an object.
    for (const char* body : {"", "[]", "\"text\"", "{bad json", "null"})
        EXPECT_EQ(call("POST", "login.php", body).status, 400) << body;
    EXPECT_EQ(call("PATCH", "lobby.php", R"({"id": 5, "players": 1})").status, 400);
}

TEST_F(WebServiceTest, RoomsListUpdateOnlyByTheirHostAndExpire) {
    // No token is involved: a room belongs to the address that published it, which is why the
    // update below succeeds from the same client.
    Reply r = call("POST", "lobby.php", R"({"name":"Ann's culture","host":"lan","port":7777,"players":1})");
    ASSERT_EQ(r.status, 201);
    const std::string id = r.body["room"]["id"];
    r = call("PATCH", "lobby.php", json{{"id", id}, {"players", 2}}.dump());
    EXPECT_EQ(r.status, 200);
    r = call("GET", "lobby.php");
    ASSERT_EQ(r.body["rooms"].size(), 1u);
    EXPECT_EQ(r.body["rooms"][0]["players"], 2);
    EXPECT_EQ(r.body["rooms"][0]["id"], id);

    // A room another address published cannot be updated from here.
    const std::string foreign = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(service.storage().add_room(web::RoomRow{foreign, R"({"id":"x","players":1})", "127.0.0.2",
                                                        service.now()},
                                           100, 100));
    EXPECT_EQ(call("PATCH", "lobby.php", json{{"id", foreign}, {"players", 5}}.dump()).status, 403);

    // One second past the lifetime removes both rooms, the foreign one included, since it was
    // stamped with the service's current time.
    service.advance(web::WebService::ROOM_TTL_SEC + 1);
    EXPECT_EQ(call("GET", "lobby.php").body["rooms"], json::array());
    // The expired room must not count towards the limit: the full number can be published again,
    // and the next one gets 429.
    for (int i = 0; i < web::WebService::MAX_ROOMS_PER_ADDRESS; ++i) EXPECT_EQ(call("POST", "lobby.php", "{}").status, 201);
    EXPECT_EQ(call("POST", "lobby.php", "{}").status, 429);
}

TEST_F(WebServiceTest, SignInCodesAreLongRandomAndExpire) {
    const Reply a = call("POST", "google_session_start.php", "{}");
    const Reply b = call("POST", "google_session_start.php", "{}");
    const std::string code = a.body["code"];
    EXPECT_EQ(code.size(), 32u);
    EXPECT_NE(code, b.body["code"]);
    EXPECT_EQ(call("GET", "google_session_poll.php?code=" + code).body["status"], "pending");
    // Exactly the lifetime is enough; the code is already expired at that moment.
    service.advance(web::WebService::SIGNIN_TTL_SEC);
    EXPECT_EQ(call("GET", "google_session_poll.php?code=" + code).body["status"], "expired");
    // The sign-in page escapes what it shows and forbids scripts.
    auto page = client.Get("/zorps/api/browser_signin.php?code=%3Cscript%3E");
    ASSERT_TRUE(page);
    // The code in the link is unknown, so the page answers 410 and would be the place where the
    // code could be echoed.
    EXPECT_EQ(page->status, 410);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // With a default source of none, the browser loads and runs nothing the policy does not list.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

TEST_F(WebServiceTest, LogUploadIsStoredAndBounded) {
    json entries = json::array();
    for (int i = 0; i < 3; ++i) entries.push_back({{"t", i}, {"level", "I"}, {"tag", "boot"}, {"msg", "line"}});
    // An entry that is not an object is skipped without failing the batch: four are sent and three
    // are stored.
    entries.push_back("not an entry");
    const json batch = {{"session", "1-2"}, {"version", "0.4.14"}, {"os", "Linux"}, {"mode", 0}, {"entries", entries}};
    const Reply r = call("POST", "client_log.php", batch.dump());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["stored"], 3);
    json too_many = batch;
    too_many["entries"] = json::array();
    // 121 entries are over the limit, and the batch is refused as a whole rather than cut short.
    for (int i = 0; i < 121; ++i) too_many["entries"].push_back(entries[0]);
    EXPECT_EQ(call("POST", "client_log.php", too_many.dump()).status, 400);
}

// The program itself: --help, a free port on loopback, a clean stop on SIGTERM.
TEST(WebServiceProgram, HelpServeAndStopOnSigterm) {
    const std::string exe = std::string(ZORPS_BUILD_DIR) + "/bin/zorps-webservice";
    FILE* help = popen((exe + " --help").c_str(), "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, help)) text += buf;
    // The output is read to its end first, so the program is not cut off while writing; 0 means it
    // exited normally.
    EXPECT_EQ(pclose(help), 0);
    for (const char* word : {"--port", "--db", "--public-url", "/zorps/api/"}) EXPECT_NE(text.find(word), std::string::npos);

    testing::TempDir dir("zorps_webservice");
    const std::string db = (dir.path() / "ws.db").string();
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The program
    // reports its choice in its first line of output.
    test::ChildProcess service(exe, {"--port", "0", "--db", db});
    ASSERT_TRUE(service.started());
    const std::string first = service.next_line().value_or("");
    const std::string marker = "listening on http://127.0.0.1:";
    ASSERT_NE(first.find(marker), std::string::npos) << first;
    // The number starts right after the marker, and stoi stops at the first character that is not
    // a digit.
    const int port = std::stoi(first.substr(first.find(marker) + marker.size()));
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/zorps/api/register.php", R"({"email":"p@x.test","password":"secret99"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.find("secret99"), std::string::npos);
    // The process has five seconds to end by itself and has to return 0.
    EXPECT_EQ(service.stop(SIGTERM, 5s), 0) << "the service did not stop cleanly on SIGTERM";
    std::string rest;
    // Joins the program's output to check that it reported the stop and did not log the password
    // sent above.
    for (const std::string& line : service.lines()) rest += line + "\n";
    EXPECT_NE(rest.find("stopped"), std::string::npos);
    EXPECT_EQ(rest.find("secret99"), std::string::npos);
}

}  // namespace
}  // namespace zorps
