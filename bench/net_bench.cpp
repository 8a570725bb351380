/*
 * Times the network layer in two parts: turning a state snapshot into a frame and back, and a full
 * round trip between a server and a client in one process. The snapshot benches need no connection
 * and work on one fixed message. The round trip builds two separate scene trees, hosts on one,
 * joins from the other, waits for the first signal and then counts replies. Both ends run on the
 * calling thread, so nothing moves unless the loops poll them.
 */
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "services/settings.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;

// A snapshot as the server sends it twelve times a second: four teams of three creatures.
json snapshot_of_twelve() {
    // Names repeat from team to team, so only team and name together tell a creature apart. x runs
    // from 509.75 (team 1, i = 0) to 803.5 (team 4, i = 2).
    json zorps = json::array();
    for (int team = 1; team <= 4; ++team)
        for (int i = 0; i < 3; ++i)
            zorps.push_back({{"team", team},
                             {"name", std::string("Zorp ") + static_cast<char>('A' + i)},
                             {"x", 412.5 + 97.25 * team + i},
                             {"y", 633.75 - 3.5 * i},
                             {"vx", -12.0625},
                             {"vy", 240.5},
                             {"hp", 87.0},
                             {"alive", true},
                             {"facing", i % 2 == 0 ? 1 : -1},
                             {"aim", -32.5},
                             {"state", 0},
                             {"charging", false}});
    return {{"type", "snap"}, {"turn_state", 1},       {"time", 27.483},   {"turn", 14},
            {"wind", -0.42},  {"water", 1040.0},       {"weapon", "spore_bazooka"},
            {"active_team", 2}, {"active_name", "Zorp B"}, {"winner_id", -2}, {"zorps", zorps},
            {"aim_x", 903.0}, {"aim_y", 512.25}};
}

void BM_EncodeSnapshot(benchmark::State& state) {
    const json snap = snapshot_of_twelve();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The call's arguments travel as a JSON array, here with the snapshot as its one element.
        // json::array spells that out, because plain braces around a single json value may be read
        // as a copy of it.
        const NetBytes frame = net_calls::encode_call(net_calls::STATE, json::array({snap}));
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSnapshot);

void BM_DecodeSnapshot(benchmark::State& state) {
    const NetBytes frame = net_calls::encode_call(net_calls::STATE, json::array({snapshot_of_twelve()}));
    for (auto _ : state) {
        auto call = net_calls::decode_call(frame);
        if (!call) state.SkipWithError("did not decode");
        benchmark::DoNotOptimize(call);
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_DecodeSnapshot);

struct Peer {
    Peer() {
        // The tree takes over the nodes; settings and net are plain pointers into it and must not
        // be used once the tree is gone.
        settings = tree.root().add_child(std::make_unique<Settings>("/nonexistent/zorps_bench/settings.cfg"));
        tree.root().add_child(std::make_unique<Game>());
        net = tree.root().add_child(std::make_unique<Net>());
        net->bind_address = "127.0.0.1";
    }
    SceneTree tree;
    Settings* settings = nullptr;
    Net* net = nullptr;
};

int free_port() {
    boost::asio::io_context ioc;
    // Port 0 lets the system choose a number. The acceptor closes on return, because the server
    // has to bind that port itself.
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// One intent from a client to the server, answered by a state message back: the remote-call
// round trip on loopback, polling both ends as fast as they go.
void BM_RemoteCallRoundTrip(benchmark::State& state) {
    const bool websocket = state.range(0) == 1;
    Peer server, client;
    const int port = free_port();
    if (server.net->host_match(port, Net::MAX_PLAYERS, websocket) != 0) return state.SkipWithError("no host");
    // The server's handler sends the intent straight back as a state message, which raises the
    // client's count by one.
    server.net->match_state_received.connect([&](const json& s) { server.net->broadcast_state(s["intent"]); });
    int answers = 0;
    client.net->match_state_received.connect([&](const json&) { ++answers; });
    // Connecting counts as an answer too, so the wait below ends at whichever signal comes first.
    client.net->connected_to_match.connect([&] { ++answers; });
    if (websocket) {
        client.net->ws_url = "ws://127.0.0.1:" + std::to_string(port) + "/";
        if (client.net->join_public_relay() != 0) return state.SkipWithError("no join");
    } else if (client.net->join_match("127.0.0.1", port) != 0) {
        return state.SkipWithError("no join");
    }
    // Bounded, so a failed connection ends the bench with an error instead of hanging it.
    for (int i = 0; i < 200000 && answers == 0; ++i) {
        server.net->poll_transport();
        client.net->poll_transport();
    }
    if (answers == 0) return state.SkipWithError("never connected");
    const json intent{{"move", 1.0}, {"aim_up", false}, {"aim_down", false}, {"face", 0},
                      {"weapon", "spore_bazooka"}, {"aim_x", 900.5}, {"aim_y", 420.0}};
    for (auto _ : state) {
        // The target is relative because the count is already above zero after connecting: from 1,
        // the loop below waits for 2. One intent is in flight at a time, so an iteration is one
        // round trip.
        const int want = answers + 1;
        client.net->send_intent(intent);
        for (long spins = 0; answers < want; ++spins) {
            if (spins > 50'000'000) return state.SkipWithError("an answer never came");
            client.net->poll_transport();
            server.net->poll_transport();
        }
    }
    state.SetLabel(websocket ? "WebSocket" : "ENet");
}
// Argument 0 runs over ENet and 1 over WebSocket. Real time is used because a round trip includes
// waiting for the loopback, not just this thread's CPU work.
BENCHMARK(BM_RemoteCallRoundTrip)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace zorps
