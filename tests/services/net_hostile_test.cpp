/*
 * Runs a hosting Net, a well-behaved client and a hand-driven WebSocket client on loopback, and
 * checks how the host treats frames that break its rules. The fixture connects the friendly client
 * first, so it holds peer id 2 and the first raw client after it gets 3. The two trees and the raw
 * peer advance inside the pump and settle helpers, so a check on something sent has to come after
 * one of them.
 */
#include <gtest/gtest.h>

#include "engine/net/enet_peer.hpp"
#include "engine/net/value_codec.hpp"
#include "engine/net/websocket_peers.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "tests/support/net_player.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
using test::NetPlayer;
using test::pump_trees;
using test::settle_trees;
using Type = TransportEvent::Type;

// A client that speaks raw frames to a hosting Net, as a hostile or broken program would.
struct RawClient {
    std::unique_ptr<TransportPeer> peer;
    std::vector<TransportEvent> events;
    // Drains the peer into a log that is not cleared, so has() answers for the whole life of the
    // connection and not just for the last round.
    void poll() {
        peer->poll();
        TransportEvent e;
        while (peer->pop_event(e)) events.push_back(std::move(e));
    }
    bool has(Type t) const {
        for (const auto& e : events)
            if (e.type == t) return true;
        return false;
    }
};

class HostileFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = test::free_port();
        // The last argument picks WebSocket, the transport the raw clients speak. The port must be
        // chosen before url() is called, as the address is built from it.
        ASSERT_EQ(host.net->host_match(port, Net::MAX_PLAYERS, true), 0);
        friendly.net->set_player_name("Friend");
        friendly.net->ws_url = url();
        ASSERT_EQ(friendly.net->join_public_relay(), 0);
        // Waiting here settles the ids: a raw client that came up earlier could take id 2, and
        // names such as "Player 3" below would no longer match.
        ASSERT_TRUE(pump_trees({&host.tree, &friendly.tree}, [&] { return friendly.connected == 1; }));
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws"; }
    // Connects a raw client whose own cap lets it send more than the host takes.
    RawClient connect_raw() {
        int error = -1;
        // 1 << 20 is 1048576 bytes, enough room to send the chat frame of 70000 letters that the
        // host turns away.
        RawClient raw{create_websocket_client(url(), error, {}, 1 << 20), {}};
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(pump([&] { return raw.has(Type::CONNECTED); }, raw));
        return raw;
    }
    // Polls raw before it asks done(), so the condition sees what arrived in the same round.
    bool pump(const std::function<bool()>& done, RawClient& raw) {
        return pump_trees({&host.tree, &friendly.tree}, [&] {
            raw.poll();
            return done();
        });
    }
    // Serves checks that have no event to wait for: 40 rounds with a 2 ms pause give a stray frame
    // at least 80 ms to show itself.
    void settle(RawClient& raw) {
        for (int i = 0; i < 40; ++i) {
            host.tree.step(1);
            friendly.tree.step(1);
            raw.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    NetPlayer host, friendly;
    int port = 0;
};

TEST_F(HostileFrameTest, BrokenFramesAreDroppedAndTheirSenderLetGo) {
    NetBytes truncated = net_calls::encode_call(net_calls::CHAT, json::array({"x", "hello there"}));
    // Takes four bytes off the end, so the frame stops before its encoded content does.
    truncated.resize(truncated.size() - 4);
    // The rows break different rules. Some cannot be read or are too large; the later ones are
    // properly encoded values whose arguments, call name, version or outer shape do not fit a
    // call.
    const struct {
        const char* what;
        NetBytes frame;
    } cases[] = {
        {"garbage", {0xC1, 0xFF, 0x00, 0x13}},
        {"truncated", truncated},
        {"oversized", net_calls::encode_call(net_calls::CHAT, json::array({"x", std::string(70000, 'a')}))},
        {"wrong types", net_calls::encode_call(net_calls::HELLO, json::array({42}))},
        {"wrong count", net_calls::encode_call(net_calls::SET_READY, json::array({true, false}))},
        {"unknown call", net_calls::encode_call("rpc_take_over", json::array())},
        {"other version", encode_value(json::array({99, net_calls::HELLO, json::array({"x"})}))},
        {"not a call", encode_value(json{{"call", "rpc_hello"}})},
        {"a name table with text keys", net_calls::encode_call(net_calls::HELLO, json::array({json{{"a", 1}}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each row, since the host has closed the one before.
        RawClient raw = connect_raw();
        const std::size_t names_before = host.net->peer_names.size();
        ASSERT_TRUE(raw.peer->send(TransportPeer::SERVER_ID, c.frame));
        // The sender's own SERVER_LOST is the sign that the host let it go, and waiting for it
        // means the frame has been dealt with before the checks below.
        ASSERT_TRUE(pump([&] { return raw.has(Type::SERVER_LOST); }, raw));
        EXPECT_TRUE(friendly.chat.empty());
        EXPECT_EQ(host.net->peer_names.size(), names_before);
        EXPECT_EQ(host.net->ready_peer_count(), 0);
    }
    // The host and its friendly client carry on.
    friendly.net->broadcast_chat("still fine");
    ASSERT_TRUE(pump_trees({&host.tree, &friendly.tree}, [&] { return host.chat.size() == 1; }));
    // A chat line let through by the loop would sit at index 0 and fail this comparison.
    EXPECT_EQ(host.chat[0], "Friend: still fine");
}

TEST_F(HostileFrameTest, ServerOnlyCallsFromAClientAreRefusedEverywhere) {
    RawClient raw = connect_raw();
    // Key "2" is the friendly client's id, so an accepted config would fill its peer_teams.
    const json evil_config{{"seed", 1}, {"peer_teams", {{"2", 1}}}};
    for (const NetBytes& frame : {net_calls::encode_call(net_calls::MATCH_STARTED, json::array()),
                                  net_calls::encode_call(net_calls::MATCH_CONFIG, json::array({evil_config})),
                                  net_calls::encode_call(net_calls::PEER_NAMES, json::array({json{{"1", "Impostor"}}})),
                                  net_calls::encode_call(net_calls::STATE, json::array({json{{"type", "snap"}}}))}) {
        ASSERT_TRUE(raw.peer->send(TransportPeer::TARGET_ALL, frame));
        // Addressed straight at the other client too: the server does not pass it on.
        ASSERT_TRUE(raw.peer->send(friendly.net->local_peer_id(), frame));
    }
    settle(raw);
    for (NetPlayer* p : {&host, &friendly}) {
        EXPECT_EQ(p->started, 0);
        EXPECT_TRUE(p->configs.empty());
        EXPECT_TRUE(p->states.empty());
        EXPECT_FALSE(p->net->match_in_progress);
        // The host never set a name, so entry 1 must still hold the default and not the one from
        // the PEER_NAMES frame.
        EXPECT_EQ(p->net->peer_names[1], "Scientist");
    }
    EXPECT_TRUE(friendly.net->peer_teams.empty());
    // Refused, not thrown out: the sender may still chat.
    ASSERT_TRUE(raw.peer->send(TransportPeer::TARGET_ALL, net_calls::encode_call(net_calls::CHAT, json::array({"", "hi"}))));
    ASSERT_TRUE(pump([&] { return friendly.chat.size() == 1; }, raw));
}

TEST_F(HostileFrameTest, AChatFloodIsCutToTheBudget) {
    RawClient raw = connect_raw();
    for (int i = 0; i < 200; ++i)
        raw.peer->send(TransportPeer::TARGET_ALL,
                       net_calls::encode_call(net_calls::CHAT, json::array({"", "spam " + std::to_string(i)})));
    // Reaching 20 lines on both sides shows that the flood is trimmed and not refused outright;
    // the settle after it lets late lines count against the upper bound.
    ASSERT_TRUE(pump([&] { return host.chat.size() >= 20 && friendly.chat.size() >= 20; }, raw));
    settle(raw);
    // Twenty a second: the whole flood arrives within a second or two, never the 200.
    EXPECT_LE(host.chat.size(), 2u * Net::CALLS_PER_SECOND);
    EXPECT_LE(friendly.chat.size(), 2u * Net::CALLS_PER_SECOND);
    EXPECT_EQ(host.chat[0], "Player 3: spam 0");
}

TEST_F(HostileFrameTest, NamesAndLinesAreCleanedAndCapped) {
    RawClient raw = connect_raw();
    raw.peer->send(TransportPeer::SERVER_ID,
                   net_calls::encode_call(net_calls::HELLO, json::array({"\x1b[2J" + std::string(100, 'N') + "\n"})));
    ASSERT_TRUE(pump([&] { return host.net->peer_names.count(3) == 1; }, raw));
    // The escape byte goes but the "[2J" behind it stays: 3 characters and 29 letters fill the cap
    // of 32.
    EXPECT_EQ(host.net->peer_names[3], "[2J" + std::string(29, 'N'));
    raw.peer->send(TransportPeer::TARGET_ALL,
                   net_calls::encode_call(net_calls::CHAT, json::array({"", "a\rb" + std::string(400, 'c')})));
    ASSERT_TRUE(pump([&] { return friendly.chat.size() == 1; }, raw));
    // The carriage return is dropped, then "ab" and 238 letters make 240. The sender's name is put
    // in front and does not count towards that cap.
    EXPECT_EQ(friendly.chat[0], host.net->peer_names[3] + ": ab" + std::string(238, 'c'));
}

}  // namespace
}  // namespace zorps
