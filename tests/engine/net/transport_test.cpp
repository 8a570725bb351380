#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "engine/net/enet_peer.hpp"
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_peers.hpp"

namespace zorps {
namespace {

using Type = TransportEvent::Type;
using namespace std::chrono_literals;

// A port nobody listens on right now: the system's pick for a socket that is closed again.
int free_port() {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

struct Side {
    Side() = default;
    explicit Side(std::unique_ptr<TransportPeer> p) : peer(std::move(p)) {}
    std::unique_ptr<TransportPeer> peer;
    std::vector<TransportEvent> events;

    void poll() {
        if (!peer) return;
        peer->poll();
        TransportEvent e;
        while (peer->pop_event(e)) events.push_back(std::move(e));
    }
    int count(Type t) const {
        int n = 0;
        for (const auto& e : events) n += e.type == t;
        return n;
    }
    const TransportEvent* message(std::size_t i) const {
        std::size_t seen = 0;
        for (const auto& e : events)
            if (e.type == Type::MESSAGE && seen++ == i) return &e;
        return nullptr;
    }
};

// Polls every side until `done` holds; false after five seconds.
bool pump(std::vector<Side*> sides, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        for (Side* s : sides) s->poll();
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

NetBytes bytes(const std::string& s) { return NetBytes(s.begin(), s.end()); }
std::string text(const NetBytes& b) { return std::string(b.begin(), b.end()); }

enum class Kind { ENET, WEBSOCKET };

class TransportTest : public ::testing::TestWithParam<Kind> {
protected:
    std::unique_ptr<TransportPeer> make_server(int port, int max_clients = 6) {
        int error = -1;
        std::unique_ptr<TransportPeer> p;
        if (GetParam() == Kind::ENET)
            p = EnetPeer::create_server(port, max_clients, "127.0.0.1", error, 1024);
        else
            p = create_websocket_server(port, max_clients, "127.0.0.1", error, 1024);
        EXPECT_EQ(error, 0);
        return p;
    }
    std::unique_ptr<TransportPeer> make_client(int port) {
        int error = -1;
        std::unique_ptr<TransportPeer> p;
        if (GetParam() == Kind::ENET)
            p = EnetPeer::create_client("127.0.0.1", port, error, 1024);
        else
            p = create_websocket_client("ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws", error, {}, 1024);
        EXPECT_EQ(error, 0);
        return p;
    }
};

TEST_P(TransportTest, ClientsGetIdsMeetEachOtherAndSpeakThroughTheServer) {
    const int port = free_port();
    Side server{make_server(port)}, a{make_client(port)}, b;
    ASSERT_TRUE(server.peer && a.peer);
    ASSERT_TRUE(pump({&server, &a}, [&] { return a.count(Type::CONNECTED) == 1; }));
    b.peer = make_client(port);
    ASSERT_TRUE(pump({&server, &a, &b}, [&] { return b.count(Type::CONNECTED) == 1 && a.count(Type::PEER_CONNECTED) == 2; }));
    EXPECT_TRUE(server.peer->is_server());
    EXPECT_EQ(server.peer->unique_id(), 1);
    EXPECT_EQ(a.peer->unique_id(), 2);
    EXPECT_EQ(b.peer->unique_id(), 3);
    EXPECT_EQ(server.peer->peer_ids(), (std::vector<int>{2, 3}));
    EXPECT_EQ(b.peer->peer_ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(server.count(Type::PEER_CONNECTED), 2);

    // Server to all, then a client's line to all, which the server passes on under its sender.
    ASSERT_TRUE(server.peer->send(TransportPeer::TARGET_ALL, bytes("from the server")));
    ASSERT_TRUE(a.peer->send(TransportPeer::TARGET_ALL, bytes("from a")));
    ASSERT_TRUE(pump({&server, &a, &b}, [&] { return server.count(Type::MESSAGE) == 1; }));
    const TransportEvent* at_server = server.message(0);
    EXPECT_EQ(at_server->peer, 2);
    EXPECT_EQ(at_server->target, TransportPeer::TARGET_ALL);
    server.peer->relay(*at_server);
    ASSERT_TRUE(pump({&server, &a, &b}, [&] { return b.count(Type::MESSAGE) == 2; }));
    EXPECT_EQ(text(b.message(0)->data), "from the server");
    EXPECT_EQ(b.message(0)->peer, 1);
    EXPECT_EQ(text(b.message(1)->data), "from a");
    EXPECT_EQ(b.message(1)->peer, 2);
    // The relay never echoes to the sender.
    EXPECT_EQ(a.count(Type::MESSAGE), 1);

    // Over the cap: refused on sending.
    EXPECT_FALSE(a.peer->send(TransportPeer::SERVER_ID, NetBytes(1025, 'x')));

    // A client leaves: the server and the other client hear of it.
    a.peer.reset();
    ASSERT_TRUE(pump({&server, &b}, [&] {
        return server.count(Type::PEER_DISCONNECTED) == 1 && b.count(Type::PEER_DISCONNECTED) == 1;
    }));
    EXPECT_EQ(b.peer->peer_ids(), (std::vector<int>{1}));
    // The server goes: the client loses it.
    server.peer.reset();
    ASSERT_TRUE(pump({&b}, [&] { return b.count(Type::SERVER_LOST) == 1; }));
}

TEST_P(TransportTest, ASecondServerOnThePortIsRefusedWithItsCode) {
    const int port = free_port();
    auto first = make_server(port);
    ASSERT_TRUE(first);
    int error = 0;
    auto second = GetParam() == Kind::ENET ? std::unique_ptr<TransportPeer>(EnetPeer::create_server(port, 4, "127.0.0.1", error))
                                           : create_websocket_server(port, 4, "127.0.0.1", error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error, 0);
    EXPECT_FALSE(net_error_text(error).empty());
}

INSTANTIATE_TEST_SUITE_P(BothTransports, TransportTest, ::testing::Values(Kind::ENET, Kind::WEBSOCKET),
                         [](const auto& info) { return info.param == Kind::ENET ? "Enet" : "WebSocket"; });

TEST(WebSocketTransport, AClientOfAClosedPortFails) {
    int error = -1;
    Side c{create_websocket_client("ws://127.0.0.1:" + std::to_string(free_port()) + "/", error)};
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(pump({&c}, [&] { return c.count(Type::CONNECTION_FAILED) == 1; }));
    EXPECT_EQ(c.count(Type::CONNECTED), 0);
}

TEST(WebSocketTransport, TheServerTakesNoMoreClientsThanItsBound) {
    const int port = free_port();
    int error = -1;
    Side server{create_websocket_server(port, 2, "127.0.0.1", error)};
    ASSERT_EQ(error, 0);
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    Side a{create_websocket_client(url, error)}, b{create_websocket_client(url, error)};
    ASSERT_TRUE(pump({&server, &a, &b}, [&] { return a.count(Type::CONNECTED) + b.count(Type::CONNECTED) == 2; }));
    Side c{create_websocket_client(url, error)};
    ASSERT_TRUE(pump({&server, &a, &b, &c}, [&] { return c.count(Type::CONNECTION_FAILED) == 1; }));
    EXPECT_EQ(server.peer->peer_ids().size(), 2u);
}

TEST(WebSocketTransport, AFrameOverTheCapEndsThatClientOnly) {
    const int port = free_port();
    int error = -1;
    Side server{create_websocket_server(port, 4, "127.0.0.1", error, 1024)};
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    // This client's own cap is larger, so it sends what the server will not take.
    Side big{create_websocket_client(url, error, {}, 1 << 20)}, small{create_websocket_client(url, error, {}, 1024)};
    ASSERT_TRUE(pump({&server, &big, &small}, [&] { return big.count(Type::CONNECTED) + small.count(Type::CONNECTED) == 2; }));
    ASSERT_TRUE(big.peer->send(TransportPeer::SERVER_ID, NetBytes(4096, 'x')));
    ASSERT_TRUE(pump({&server, &big, &small}, [&] { return big.count(Type::SERVER_LOST) == 1; }));
    EXPECT_EQ(server.count(Type::MESSAGE), 0);
    ASSERT_TRUE(small.peer->send(TransportPeer::SERVER_ID, bytes("still here")));
    ASSERT_TRUE(pump({&server, &small}, [&] { return server.count(Type::MESSAGE) == 1; }));
}

TEST(WebSocketTransport, UrlsAreTakenApart) {
    struct Case {
        const char* url;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* target;
    };
    const Case cases[] = {
        {"wss://relay.example/zorps/ws", true, true, "relay.example", 443, "/zorps/ws"},
        {"ws://127.0.0.1:7782", true, false, "127.0.0.1", 7782, "/"},
        {"ws://[::1]:9/x", true, false, "::1", 9, "/x"},
        {"http://127.0.0.1/", false, false, "", 0, ""},
        {"ws://:80/", false, false, "", 0, ""},
        {"ws://host:99999/", false, false, "", 0, ""},
        {"ws://host:12ab/", false, false, "", 0, ""},
        {"ws://user@host/", false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto u = parse_websocket_url(c.url);
        ASSERT_EQ(u.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(u->secure, c.secure);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->target, c.target);
    }
    int error = 0;
    EXPECT_EQ(create_websocket_client("http://127.0.0.1/", error), nullptr);
    EXPECT_EQ(error, net_error_code(NetError::INVALID_PARAMETER));
}

}  // namespace
}  // namespace zorps
