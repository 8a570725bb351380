/*
 * Runs the built server program as a child process and checks it from outside: its output lines,
 * its exit codes, the room it posts to a lobby and a match between network clients. Server
 * prepares the folder, arguments and environment and starts the program. Where the start should
 * succeed, a test waits for the listening line before it connects or sends a signal. The clients
 * live in scene trees inside the test and advance only when stepped, so the match test keeps
 * stepping them while it waits for the server.
 */
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "services/net.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/lobby_server.hpp"
#include "tests/support/net_player.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::NetPlayer;

// The program is taken from the build folder, so it must have been built there before these tests
// run.
std::string zorps_exe() { return std::string(ZORPS_BUILD_DIR) + "/bin/zorps"; }

// The dedicated server as a player's machine runs it: the real program, its files in a folder
// of its own, its room sent to a lobby address where nothing answers.
struct Server {
    Server(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
        // The caller's entries come last and win.
        env.insert(env.begin(), {{"ZORPS_USER_DIR", dir.path().string()}, {"ZORPS_API_BASE", "http://127.0.0.1:9/zorps/api"}});
        // The mode switch goes ahead of the caller's words, so a trailing --port in a test cannot
        // swallow it as its value.
        args.insert(args.begin(), "--server");
        process = std::make_unique<ChildProcess>(zorps_exe(), args, env, std::vector<std::string>{"ZORPS_PORT"});
    }
    ::zorps::testing::TempDir dir{"zorps_server"};
    // Declared after dir and therefore destroyed before it, so the process object is gone by the
    // time the folder object is.
    std::unique_ptr<ChildProcess> process;
};

TEST(DedicatedServer, SaysWhereItListensReportsItsLobbyAndStopsOnSigterm) {
    const int port = test::free_port();
    Server server({"--port", std::to_string(port)});
    ASSERT_TRUE(server.process->started());
    const auto listening = server.process->wait_for("DiveZUV lobby listening");
    ASSERT_TRUE(listening);
    // The whole line is compared, so a change in the server's wording has to be made here too.
    EXPECT_EQ(*listening, "DiveZUV lobby listening on WebSocket " + std::to_string(port) +
                              ". Waiting for 2 ready players.");
    // The first periodic line comes five seconds after the start.
    const auto status = server.process->wait_for("DiveZUV lobby status", 12s);
    ASSERT_TRUE(status);
    // No client has joined; the one connected is the server itself.
    EXPECT_EQ(*status, "DiveZUV lobby status: 1 connected, 0 ready; waiting for 2 ready players.");
    EXPECT_EQ(server.process->stop(SIGTERM), 0);
}

TEST(DedicatedServer, TakesZorpsPortOverTheCommandLineAndStopsOnSigint) {
    const int port = test::free_port();
    // Port 1 would show up in the listening line if the command line won. The spaces around the
    // number check that the value is trimmed on its way through the real environment.
    Server server({"--enet", "--port=1"}, {{"ZORPS_PORT", " " + std::to_string(port) + " "}});
    const auto listening = server.process->wait_for("DiveZUV lobby listening");
    ASSERT_TRUE(listening);
    EXPECT_EQ(*listening, "DiveZUV lobby listening on UDP " + std::to_string(port) + ". Waiting for 2 ready players.");
    EXPECT_EQ(server.process->stop(SIGINT), 0);
}

TEST(DedicatedServer, APortInUseEndsTheRunWithExitCodeOne) {
    boost::asio::io_context ioc;
    // Port 0 lets the system pick a free port, and the acceptor holds it until the test ends, so
    // the server cannot bind the same one.
    boost::asio::ip::tcp::acceptor taken(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const int port = taken.local_endpoint().port();
    Server server({"--ws", "--port", std::to_string(port)});
    // The output is read only after the exit, when the failure line must already have been
    // written.
    EXPECT_EQ(server.process->wait_exit(15s), 1);
    bool failed_line = false;
    // Only the start and the end of the line are compared, because the error number between them
    // depends on the platform.
    for (const std::string& line : server.process->lines())
        failed_line |= line.starts_with("DiveZUV server failed to start on WS " + std::to_string(port) + " (error ") &&
                       line.ends_with(").");
    EXPECT_TRUE(failed_line);
    for (const std::string& line : server.process->lines()) EXPECT_EQ(line.find("lobby listening"), std::string::npos);
}

// What the server tells the lobby about its room: over WebSocket the relay leads to it; over
// ENet no address of its own is known to be reachable, so the host is left for the lobby to fill.
struct PublishCase {
    const char* transport;
    // An empty host is an expected value here, not a missing one.
    const char* host;
    bool relay;
};

class DedicatedServerRoom : public ::testing::TestWithParam<PublishCase> {};

TEST_P(DedicatedServerRoom, IsPublishedWithAHostOthersCanReach) {
    const PublishCase& c = GetParam();
    test::LobbyServer lobby;
    // The HTTP handler runs on a thread of the lobby server while the test thread polls the same
    // vector, so both sides take this mutex.
    std::mutex lock;
    std::vector<std::string> published;
    lobby.server.Post("/zorps/api/lobby.php", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> hold(lock);
            published.push_back(req.body);
        }
        res.status = 201;
        res.set_content(R"({"room":{"id":"room-7","name":"Public Petri Dish"}})", "application/json");
    });
    lobby.server.Get("/zorps/api/lobby.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"rooms":[]})", "application/json");
    });
    const int port = test::free_port();
    // This address replaces the dead one from Server, because the caller's entries are added last.
    Server server({c.transport, "--port", std::to_string(port)}, {{"ZORPS_API_BASE", lobby.api_base()}});
    ASSERT_TRUE(server.process->wait_for("DiveZUV lobby listening"));
    // The room may be posted after the listening line appears, so the test polls for up to ten
    // seconds.
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!published.empty()) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no room was published";
        std::this_thread::sleep_for(10ms);
    }
    std::string body;
    {
        // The first post is the one checked. It is copied under the lock because a later post
        // could make the vector move its strings.
        std::lock_guard<std::mutex> hold(lock);
        body = published.front();
    }
    // With exceptions turned off, bad JSON gives a value that is not an object, so the next check
    // fails and prints the body instead of throwing.
    const nlohmann::json room = nlohmann::json::parse(body, nullptr, false);
    ASSERT_TRUE(room.is_object()) << body;
    EXPECT_EQ(room.value("name", ""), "Public Petri Dish");
    // The fallback differs from both expected hosts. With an empty fallback, a missing field would
    // pass as the ENet case.
    EXPECT_EQ(room.value("host", "?"), c.host);
    EXPECT_NE(room.value("host", ""), "0.0.0.0");
    EXPECT_EQ(room.value("port", 0), port);
    EXPECT_EQ(room.value("scheme", ""), "intermediate");
    // The room counts players without the server, unlike the status line, which reports one
    // connected on an empty server.
    EXPECT_EQ(room.value("players", -1), 0);
    // The fallback is the opposite of the expected value, so a missing field fails in both cases.
    EXPECT_EQ(room.value("relay", !c.relay), c.relay);
    EXPECT_EQ(server.process->stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, DedicatedServerRoom,
                         ::testing::Values(PublishCase{"--ws", "relay", true}, PublishCase{"--enet", "", false}),
                         [](const auto& info) { return std::string(info.param.relay ? "WebSocket" : "Enet"); });

// Two clients ready up against the real server: the match starts at the second, they play teams
// 1 and 2 in the order of their ids, and a third who readies later starts nothing.
class DedicatedServerMatch : public ::testing::TestWithParam<bool> {};

TEST_P(DedicatedServerMatch, StartsAtTheSecondReadyPlayerAndOnlyOnce) {
    const bool websocket = GetParam();
    const int port = test::free_port();
    Server server({websocket ? "--ws" : "--enet", "--port", std::to_string(port)});
    ASSERT_TRUE(server.process->wait_for("DiveZUV lobby listening"));

    std::vector<std::unique_ptr<NetPlayer>> players;
    // Adds one client and runs its frames, and only its own, until it is connected. The returned
    // pointer stays valid when the vector grows, because only the unique_ptr moves and not the
    // player it owns.
    auto join = [&] {
        auto p = std::make_unique<NetPlayer>();
        if (websocket) {
            p->net->ws_url = "ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws";
            EXPECT_EQ(p->net->join_public_relay(), 0);
        } else {
            EXPECT_EQ(p->net->join_match("127.0.0.1", port), 0);
        }
        players.push_back(std::move(p));
        NetPlayer* me = players.back().get();
        EXPECT_TRUE(test::pump_trees({&me->tree}, [&] { return me->connected > 0; }));
        return me;
    };
    // Built anew on each call, so a client that joins later is stepped as well.
    auto trees = [&] {
        std::vector<SceneTree*> out;
        for (auto& p : players) out.push_back(&p->tree);
        return out;
    };
    // The clients keep running their frames while the server's output is awaited.
    auto server_says = [&](const std::string& text) -> std::optional<std::string> {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            for (SceneTree* t : trees()) t->step(1);
            if (auto line = server.process->wait_for(text, 5ms)) return line;
        }
        return std::nullopt;
    };

    NetPlayer* first = join();
    NetPlayer* second = join();
    ASSERT_TRUE(server_says("joined the lobby."));
    const auto status = server_says("DiveZUV lobby status: 3 connected");
    ASSERT_TRUE(status) << "the server counts itself";

    first->net->set_ready(true);
    // The total of three is the two clients and the server, which never readies in this test, yet
    // the match starts at two ready players.
    ASSERT_TRUE(server_says("DiveZUV ready roster: 1/3 connected players are ready."));
    second->net->set_ready(true);
    const auto started = server_says("DiveZUV match started with config seed ");
    ASSERT_TRUE(started);
    ASSERT_TRUE(test::pump_trees(trees(), [&] { return first->started > 0 && second->started > 0; }));
    ASSERT_FALSE(first->configs.empty());
    const nlohmann::json& config = first->configs.back();
    // The seed in the server's output must equal the one in the config a client received, which
    // ties both to the same match.
    EXPECT_EQ(*started, "DiveZUV match started with config seed " + std::to_string(config.at("seed").get<std::int64_t>()));
    const int first_id = first->net->local_peer_id();
    const int second_id = second->net->local_peer_id();
    // Teams follow the peer ids and not the order of joining, so the ids are sorted before the
    // teams are checked.
    const int lower = std::min(first_id, second_id);
    const int higher = std::max(first_id, second_id);
    EXPECT_EQ(config.at("peer_teams").at(std::to_string(lower)), 1);
    EXPECT_EQ(config.at("peer_teams").at(std::to_string(higher)), 2);
    EXPECT_EQ(first->net->local_team_id(), first_id == lower ? 1 : 2);
    EXPECT_EQ(second->net->local_team_id(), second_id == lower ? 1 : 2);

    // The server runs the match itself: its snapshots reach both players, with both teams' creatures.
    const auto snapshot_with_both_teams = [](const NetPlayer& p) {
        for (const nlohmann::json& s : p.states) {
            if (s.value("type", "") != "snap" || !s.contains("zorps") || !s["zorps"].is_array()) continue;
            std::set<int> teams;
            for (const nlohmann::json& z : s["zorps"]) teams.insert(z.value("team", -1));
            if (teams == std::set<int>{1, 2}) return true;
        }
        return false;
    };
    const auto snaps_end = std::chrono::steady_clock::now() + 60s;
    while (!(snapshot_with_both_teams(*first) && snapshot_with_both_teams(*second))) {
        ASSERT_LT(std::chrono::steady_clock::now(), snaps_end) << "no snapshot of the match came";
        for (SceneTree* t : trees()) t->step(1);
        // The result is ignored; the call serves as a pause of up to 5 ms between frames.
        server.process->wait_for("\x01", 5ms);
    }

    NetPlayer* third = join();
    third->net->set_ready(true);
    ASSERT_TRUE(server_says("DiveZUV ready roster: 3/4 connected players are ready."));
    // Frames are run on before the checks below, so that a wrongly started second match would have
    // time to show.
    test::settle_trees(trees(), 60);
    EXPECT_EQ(third->started, 0);
    EXPECT_EQ(first->started, 1);
    int match_lines = 0;
    // The comparison adds 1 for a matching line and 0 for the others.
    for (const std::string& line : server.process->lines()) match_lines += line.starts_with("DiveZUV match started");
    EXPECT_EQ(match_lines, 1);
    // The clients are destroyed before the server is told to stop.
    players.clear();
    EXPECT_EQ(server.process->stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, DedicatedServerMatch, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WebSocket" : "Enet"; });

}  // namespace
}  // namespace zorps
