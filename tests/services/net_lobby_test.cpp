/*
 * Drives Net's lobby requests against a local HTTP server whose answers each test sets beforehand.
 * The handlers run on the server's side while the test thread steps the trees, so they share the
 * fixture's fields under one mutex. A published room is followed through its whole life: the POST,
 * the id that comes back, a listing, a PATCH for each change in players, and silence after the
 * host leaves. Failed requests must end in an empty listing or in no room at all.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "services/net.hpp"
#include "tests/support/lobby_server.hpp"
#include "tests/support/net_player.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
using test::NetPlayer;
using test::pump_trees;
using test::settle_trees;

// The lobby endpoint's three methods, answering what each test puts in `list_*` and `publish_*`,
// and keeping what it was sent.
class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = lobby.server;
        s.Get("/zorps/api/lobby.php", [this](const httplib::Request& req, httplib::Response& res) {
            // A unique_lock, because the wait below has to give the mutex up while it sleeps.
            std::unique_lock lock(mutex);
            ++gets;
            get_content_type = req.get_header_value("Content-Type");
            get_auth = req.get_header_value("Authorization");
            // The predicate covers early wake-ups and a release that was set before the wait
            // began. The 20 seconds only bound the handler; they are longer than the client's own
            // limit, so the client gives up first.
            if (hang) released.wait_for(lock, std::chrono::seconds(20), [this] { return release; });
            res.status = list_status;
            res.set_content(list_body, "application/json");
        });
        s.Post("/zorps/api/lobby.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            posts.push_back(req.body);
            post_content_type = req.get_header_value("Content-Type");
            res.status = publish_status;
            res.set_content(publish_body, "application/json");
        });
        s.Patch("/zorps/api/lobby.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            patches.push_back(req.body);
            res.set_content("{}", "application/json");
        });
    }
    void TearDown() override {
        {
            // Frees a handler still held by hang, which could otherwise sit out its 20 seconds
            // while the server shuts down. The inner block ends the lock before the notify, so the
            // woken handler can take the mutex at once.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }
    // Reads the size under the mutex, as the handlers append to these vectors while a test is
    // polling.
    std::size_t count(const std::vector<std::string>& v) {
        std::lock_guard lock(mutex);
        return v.size();
    }

    test::LobbyServer lobby;
    std::mutex mutex;
    std::condition_variable released;
    bool hang = false, release = false;
    int list_status = 200;
    std::string list_body = R"({"rooms": []})";
    // By default a publish succeeds and returns a numeric id; a test changes these two fields to
    // make it fail.
    int publish_status = 201;
    std::string publish_body = R"({"room": {"id": 42}})";
    int gets = 0;
    std::string get_content_type, get_auth, post_content_type;
    std::vector<std::string> posts, patches;
};

TEST_F(LobbyTest, ListingsFillTheCacheOrEmptyIt) {
    NetPlayer p(lobby.api_base());
    // The first room leaves out max_players and relay, the second has a text id and no name, so
    // the checks below also show the defaults: 6 places and "Open culture".
    list_body = R"({"rooms": [{"id": 7, "name": "Ada's culture", "host": "lan", "port": 7000, "players": 2},
                              {"id": "x", "relay": true}]})";
    p.net->refresh_lobby();
    ASSERT_TRUE(pump_trees({&p.tree}, [&] { return p.listings.size() == 1; }));
    ASSERT_EQ(p.listings[0].size(), 2u);
    EXPECT_EQ(p.listings[0][0].name, "Ada's culture");
    // The id came as the number 7 and is kept as text.
    EXPECT_EQ(p.listings[0][0].id, "7");
    EXPECT_EQ(p.listings[0][0].port, 7000);
    EXPECT_EQ(p.listings[0][0].max_players, 6);
    EXPECT_EQ(p.listings[0][1].name, "Open culture");
    EXPECT_TRUE(p.listings[0][1].relay);
    EXPECT_EQ(p.net->rooms_cache.size(), 2u);
    EXPECT_TRUE(get_content_type.empty());
    EXPECT_TRUE(get_auth.empty());

    // Each failure ends in one empty listing.
    const std::pair<int, std::string> failures[] = {
        {500, R"({"rooms": [{"name": "stale"}]})"}, {200, R"({"ok": true})"}, {200, "not json"}, {200, "[1, 2]"}};
    for (const auto& [status, body] : failures) {
        SCOPED_TRACE(body);
        list_status = status;
        list_body = body;
        const std::size_t before = p.listings.size();
        p.net->refresh_lobby();
        ASSERT_TRUE(pump_trees({&p.tree}, [&] { return p.listings.size() == before + 1; }));
        EXPECT_TRUE(p.listings.back().empty());
        // The first round has two cached rooms to clear, so a failure must empty the cache and not
        // leave the old list standing.
        EXPECT_TRUE(p.net->rooms_cache.empty());
    }
    settle_trees({&p.tree});
    // One good listing and four failures make 5; settling first would expose a failure that
    // reported twice.
    EXPECT_EQ(p.listings.size(), 5u);
}

TEST_F(LobbyTest, AListingWithoutAnAnswerEndsEmptyAfterEightSeconds) {
    NetPlayer p(lobby.api_base());
    hang = true;
    const auto start = std::chrono::steady_clock::now();
    p.net->refresh_lobby();
    // The 15 seconds leave room for the eight-second limit to run out.
    ASSERT_TRUE(pump_trees({&p.tree}, [&] { return p.listings.size() == 1; }, std::chrono::seconds(15)));
    EXPECT_TRUE(p.listings[0].empty());
    // The lower bound shows that the time limit ended the request and not an early error. It is
    // half a second short of eight to allow for timing slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(7500));
}

TEST_F(LobbyTest, APublishedRoomGetsItsCountsAsText) {
    NetPlayer h(lobby.api_base()), guest;
    const int port = test::free_port();
    ASSERT_EQ(h.net->host_match(port), 0);
    h.net->publish_room("Hosty's culture", "lan", port);
    // Two things to wait for: the id from the publish, and the listing that Net fetches after it.
    ASSERT_TRUE(pump_trees({&h.tree}, [&] { return !h.net->room_id.empty() && h.listings.size() == 1; }));
    EXPECT_EQ(h.net->room_id, "42");
    ASSERT_EQ(count(posts), 1u);
    EXPECT_EQ(post_content_type, "application/json");
    // The published record, keys in order.
    EXPECT_EQ(posts[0], R"({"name":"Hosty's culture","host":"lan","port":)" + std::to_string(port) +
                            R"(,"scheme":"intermediate","players":1,"max_players":6,"relay":false})");

    ASSERT_EQ(guest.net->join_match("127.0.0.1", port), 0);
    ASSERT_TRUE(pump_trees({&h.tree, &guest.tree}, [&] { return count(patches) == 1; }));
    // Host and guest make 2. The id goes back as the text "42", although the server gave a number.
    EXPECT_EQ(json::parse(patches[0]), (json{{"id", "42"}, {"players", 2}}));
    guest.net->disconnect_match();
    ASSERT_TRUE(pump_trees({&h.tree, &guest.tree}, [&] { return count(patches) == 2; }));
    EXPECT_EQ(json::parse(patches[1]), (json{{"id", "42"}, {"players", 1}}));
    // Leaving forgets the room: no more counts.
    h.net->disconnect_match();
    EXPECT_TRUE(h.net->room_id.empty());
    // With room_id empty there is no room to report to, so this must not become a third PATCH.
    h.net->update_room_players(3);
    settle_trees({&h.tree});
    EXPECT_EQ(count(patches), 2u);
}

TEST_F(LobbyTest, APublishWithoutARoomLeavesNoRoomAndSendsNoCounts) {
    NetPlayer h(lobby.api_base()), guest;
    publish_status = 200;
    publish_body = R"({"ok": true})";
    const int port = test::free_port();
    ASSERT_EQ(h.net->host_match(port), 0);
    h.net->publish_room("Hosty's culture", "lan", port);
    ASSERT_TRUE(pump_trees({&h.tree}, [&] { return count(posts) == 1; }));
    // A guest joining is what sends a count in the test above; here it must send none, as the
    // answer to the publish held no room.
    ASSERT_EQ(guest.net->join_match("127.0.0.1", port), 0);
    ASSERT_TRUE(pump_trees({&h.tree, &guest.tree}, [&] { return guest.connected == 1; }));
    settle_trees({&h.tree, &guest.tree});
    EXPECT_TRUE(h.net->room_id.empty());
    EXPECT_EQ(count(patches), 0u);
    EXPECT_EQ(gets, 0);  // no listing follows a failed publish
}

TEST(LobbyRooms, RememberKeepsTheIdAsText) {
    NetPlayer p;
    p.net->remember_room(json{{"id", 42}, {"name", "A"}});
    EXPECT_EQ(p.net->room_id, "42");
    EXPECT_EQ(p.net->last_room.name, "A");
    p.net->remember_room(json{{"name", "B"}});  // no id: the old one stays
    EXPECT_EQ(p.net->room_id, "42");
    EXPECT_EQ(p.net->last_room.name, "B");
    // A request that cannot start raises nothing.
    p.net->api_base = "nota url";
    p.net->refresh_lobby();
    settle_trees({&p.tree});
    EXPECT_TRUE(p.listings.empty());
}

}  // namespace
}  // namespace zorps
