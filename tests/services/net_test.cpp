/*
 * Plays whole sessions between Net instances in one process, once over ENet and once over
 * WebSocket: join, names, chat, ready, match start, state and leaving. The sessions advance while
 * pump_trees steps the tree of each player involved, so a test sends, pumps until the effect
 * shows, then checks. The later tests need no second player: they build match configurations from
 * hand-set peers and a fixed clock, and try name cleaning, relay addresses, default ports and
 * connections that fail.
 */
#include "services/net.hpp"

#include <gtest/gtest.h>

#include "engine/net/enet_peer.hpp"
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_peers.hpp"
#include "services/net_calls.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_themes.hpp"
#include "tests/support/net_player.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
using test::NetPlayer;
using test::pump_trees;
using test::settle_trees;

enum class Kind { ENET, WEBSOCKET };

// A host and its clients over one transport, all on loopback.
class NetGameTest : public ::testing::TestWithParam<Kind> {
protected:
    // Void because ASSERT_EQ needs it. A failed ASSERT leaves this helper and marks the test as
    // failed, but the calling test runs on.
    void host(NetPlayer& p) {
        port = test::free_port();
        ASSERT_EQ(p.net->host_match(port, Net::MAX_PLAYERS, GetParam() == Kind::WEBSOCKET), 0);
    }
    // Call after host(), which sets the port. The 0 only says that the attempt has started; the
    // caller still has to pump until connected changes.
    void join(NetPlayer& p) {
        if (GetParam() == Kind::WEBSOCKET) {
            p.net->ws_url = "ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws";
            ASSERT_EQ(p.net->join_public_relay(), 0);
        } else {
            ASSERT_EQ(p.net->join_match("127.0.0.1", port), 0);
        }
    }
    std::vector<SceneTree*> trees(std::initializer_list<NetPlayer*> ps) {
        std::vector<SceneTree*> out;
        for (NetPlayer* p : ps) out.push_back(&p->tree);
        return out;
    }
    int port = 0;
};

TEST_P(NetGameTest, HostJoinNamesReadyChatStartAndLeave) {
    NetPlayer h, a, b;
    h.net->set_player_name("Hosty");
    a.net->set_player_name("  Ada ");
    // Set directly, because set_player_name would turn a blank name into the default "Scientist".
    b.net->player_name = "   ";  // a blank hello is named after the peer id
    host(h);
    EXPECT_TRUE(h.game->is_online);
    EXPECT_EQ(h.connected, 1);  // inside host_match
    // Hosting has already counted one disconnect although nothing was connected, so later checks
    // compare with a count taken just before.
    EXPECT_EQ(h.disconnected, 1);
    join(a);
    // Waits for a before b joins, so that a gets id 2 and b gets 3.
    ASSERT_TRUE(pump_trees(trees({&h, &a}), [&] { return a.connected == 1; }));
    join(b);
    const auto all = trees({&h, &a, &b});
    // A table of three entries is not enough to wait for; the name of peer 3 must have arrived
    // too. count(3) comes before the [] lookup, which would otherwise add an empty entry.
    ASSERT_TRUE(pump_trees(all, [&] {
        return b.connected == 1 && a.net->peer_names.size() == 3 && b.net->peer_names.size() == 3 &&
               a.net->peer_names.count(3) && a.net->peer_names[3] == "Player 3";
    }));
    const std::map<int, std::string> names{{1, "Hosty"}, {2, "Ada"}, {3, "Player 3"}};
    EXPECT_EQ(h.net->peer_names, names);
    EXPECT_EQ(a.net->peer_names, names);
    EXPECT_EQ(b.net->peer_names, names);
    EXPECT_EQ(h.net->connected_peer_count(), 3);
    EXPECT_EQ(b.net->connected_peer_count(), 3);
    EXPECT_EQ(a.net->local_peer_id(), 2);
    // -1 stands for no team, which holds until a match configuration assigns one.
    EXPECT_EQ(a.net->local_team_id(), -1);

    // Chat reaches everyone else under the sender's name in the receiver's table, whatever the
    // line's first argument says; the sender hears nothing.
    a.net->player_name = "Hosty";
    a.net->broadcast_chat("  hello all  ");
    ASSERT_TRUE(pump_trees(all, [&] { return h.chat.size() == 1 && b.chat.size() == 1; }));
    EXPECT_EQ(h.chat[0], "Ada: hello all");
    EXPECT_EQ(b.chat[0], "Ada: hello all");
    // An echo to the sender would come late, so time has to pass before its chat can be called
    // empty.
    settle_trees(all);
    EXPECT_TRUE(a.chat.empty());

    // Ready roster: kept on the server only.
    a.net->set_ready(true);
    b.net->set_ready(true);
    ASSERT_TRUE(pump_trees(all, [&] { return h.net->ready_peer_count() == 2; }));
    // The pair is ready peers, then connected peers: two clients are ready and the host makes
    // three.
    EXPECT_EQ(h.rosters.back(), std::make_pair(2, 3));
    EXPECT_EQ(a.net->ready_peer_count(), 0);
    b.net->set_ready(false);
    ASSERT_TRUE(pump_trees(all, [&] { return h.net->ready_peer_count() == 1; }));
    // Ready again, so that both clients have a team in the configuration below.
    b.net->set_ready(true);
    ASSERT_TRUE(pump_trees(all, [&] { return h.net->ready_peer_count() == 2; }));

    // The host never readied: the two clients get teams 1 and 2 in id order.
    const json config = h.net->build_match_config();
    EXPECT_EQ(config["peer_teams"], (json{{"2", 1}, {"3", 2}}));
    EXPECT_EQ(config["teams"].size(), 2u);
    // Peer 2 has the lowest ready id, so it takes the first team.
    EXPECT_EQ(config["teams"][0]["name"], "Ada");
    EXPECT_EQ(config["relay"], GetParam() == Kind::WEBSOCKET);
    h.net->begin_match(config);
    // The host starts inside begin_match, before any pumping; the clients start when the call
    // reaches them.
    EXPECT_EQ(h.started, 1);
    EXPECT_TRUE(h.net->match_in_progress);
    ASSERT_TRUE(pump_trees(all, [&] { return a.started == 1 && b.started == 1; }));
    ASSERT_EQ(a.configs.size(), 1u);
    EXPECT_EQ(a.configs[0], config);  // integers, reals, booleans and keys as sent
    // json treats 1 and 1.0 as equal, so the comparison above would miss an integer that came back
    // as a real. The type is checked apart for that reason.
    EXPECT_EQ(a.configs[0]["seed"].type(), config["seed"].type());
    EXPECT_EQ(a.game->online_match_config, config);
    EXPECT_EQ(a.net->local_team_id(), 1);
    EXPECT_EQ(b.net->local_team_id(), 2);
    EXPECT_EQ(h.net->local_team_id(), -1);
    // A second start sends nothing.
    h.net->begin_match(config);
    settle_trees(all);
    EXPECT_EQ(a.started, 1);
    EXPECT_EQ(a.configs.size(), 1u);

    // Intents reach the server with the sender's id; state reaches every client.
    a.net->send_intent(json{{"move", 0.5}, {"fire", true}});
    ASSERT_TRUE(pump_trees(all, [&] { return !h.states.empty(); }));
    // The server wraps the intent and adds "from", here 2 for the peer that sent it.
    EXPECT_EQ(h.states[0], (json{{"type", "intent"}, {"intent", {{"move", 0.5}, {"fire", true}}}, {"from", 2}}));
    h.net->broadcast_state(json{{"type", "snap"}, {"turn", 3}, {"wind", -0.25}});
    ASSERT_TRUE(pump_trees(all, [&] { return !a.states.empty() && !b.states.empty(); }));
    EXPECT_EQ(b.states[0]["turn"], 3);
    EXPECT_TRUE(b.states[0]["wind"].is_number_float());

    // A client leaves: its entries go on the server, the others hear of it.
    b.net->disconnect_match();
    EXPECT_FALSE(b.game->is_online);
    ASSERT_TRUE(pump_trees(all, [&] { return h.left.size() == 1 && a.left.size() == 1; }));
    EXPECT_EQ(h.left[0], 3);
    // The id must leave all three tables, or a departed peer would still count as ready or hold a
    // team.
    EXPECT_FALSE(h.net->peer_names.count(3));
    EXPECT_FALSE(h.net->ready_peers.count(3));
    EXPECT_FALSE(h.net->peer_teams.count(3));
    EXPECT_EQ(h.net->connected_peer_count(), 2);

    // The server goes away.
    const int before = a.disconnected;
    h.net->disconnect_match();
    ASSERT_TRUE(pump_trees(all, [&] { return a.disconnected == before + 1; }));
    // Losing the server must reset the client fully: no peer, no running match, and a local id
    // back at 0.
    EXPECT_EQ(a.net->peer, nullptr);
    EXPECT_FALSE(a.net->match_in_progress);
    EXPECT_FALSE(a.net->using_websocket);
    EXPECT_EQ(a.net->local_peer_id(), 0);
}

TEST_P(NetGameTest, SixReadyPeersMakeFourTeams) {
    NetPlayer h;
    host(h);
    std::vector<std::unique_ptr<NetPlayer>> clients;
    std::vector<SceneTree*> all{&h.tree};
    // These joins are not waited for one by one, so the clients' ids need not follow their order
    // in the vector.
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<NetPlayer>());
        join(*clients.back());
        all.push_back(&clients.back()->tree);
    }
    ASSERT_TRUE(pump_trees(all, [&] { return h.net->connected_peer_count() == 6; }));
    h.net->set_ready(true);
    for (auto& c : clients) c->net->set_ready(true);
    ASSERT_TRUE(pump_trees(all, [&] { return h.net->ready_peer_count() == 6; }));
    const json config = h.net->build_match_config();
    // Six peers are ready but a match has four teams at most, so the lowest four ids get them.
    ASSERT_EQ(config["teams"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(config["teams"][i]["id"], i + 1);
        EXPECT_EQ(config["teams"][i]["color_index"], i);
        // The host is ready this time and takes team 1, which makes peer id and team id equal for
        // all four.
        EXPECT_EQ(config["teams"][i]["peer_id"], i + 1);
        EXPECT_EQ(config["teams"][i]["zorp_names"], (json{"Alpha", "Beta", "Gamma"}));
        EXPECT_EQ(config["teams"][i]["is_ai"], false);
    }
    EXPECT_EQ(config["peer_teams"].size(), 4u);
    h.net->begin_match(config);
    ASSERT_TRUE(pump_trees(all, [&] {
        for (auto& c : clients)
            if (c->started != 1) return false;
        return true;
    }));
    // Peers 2 to 4 play teams 2 to 4; the fifth and sixth ready peers watch. (WebSocket clients
    // may come up in any order, so each is known by the id it was given.)
    for (auto& c : clients) {
        const int id = c->net->local_peer_id();
        // Peer 3 plays team 3, while peers 5 and 6 get -1 and still see the match start.
        EXPECT_EQ(c->net->local_team_id(), id <= 4 ? id : -1) << "peer " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, NetGameTest, ::testing::Values(Kind::ENET, Kind::WEBSOCKET),
                         [](const auto& info) { return info.param == Kind::ENET ? "Enet" : "WebSocket"; });

// --- configurations without a network ---

class MatchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Net gets layouts, themes, weather and time through these replaceable members. The fixed
        // time is what makes the seeds below predictable.
        p.net->layout_for_seed = [](std::int64_t seed) { return MapLayouts::pick_from_seed(seed).id; };
        p.net->map_theme_ids = MapThemes::theme_ids();
        p.net->pick_weather = [](RandomNumberGenerator& rng) { return MapLayouts::pick_weather(rng); };
        p.net->unix_time = [] { return std::int64_t{1767225600}; };
        // Plays the server without opening a port.
        p.net->is_server = true;
    }
    NetPlayer p;
};

TEST_F(MatchConfigTest, HostAndPeerSevenGetTeamsOneAndTwo) {
    // Listed out of order on purpose: teams must follow ascending id, so 1 gets team 1 and 7 gets
    // team 2.
    p.net->ready_peers = {7, 1};
    p.net->peer_names = {{1, "Hosty"}};
    const json config = p.net->build_match_config();
    EXPECT_EQ(p.net->peer_teams, (std::map<int, int>{{1, 1}, {7, 2}}));
    EXPECT_EQ(config["teams"][0]["name"], "Hosty");
    // The number in the fallback name is the team's, not the peer id, which is 7.
    EXPECT_EQ(config["teams"][1]["name"], "Scientist 2");  // no name known for peer 7
    EXPECT_EQ(config["scheme_id"], "intermediate");
    // The seed is the time XORed with a hash of the ids in ascending order; the layout below is
    // then picked from that seed.
    EXPECT_EQ(config["seed"], std::int64_t{1767225600} ^ Net::hash_ready_order({1, 7}));
    EXPECT_EQ(config["layout_id"], MapLayouts::pick_from_seed(config["seed"].get<std::int64_t>()).id);
    const auto& themes = MapThemes::theme_ids();
    EXPECT_NE(std::find(themes.begin(), themes.end(), config["map_theme"].get<std::string>()), themes.end());
    EXPECT_FALSE(config["weather"].get<std::string>().empty());
}

TEST_F(MatchConfigTest, TheSameSecondAndIdsGiveTheSameConfig) {
    p.net->ready_peers = {1, 2, 5};
    const json first = p.net->build_match_config();
    NetPlayer other;
    other.net->layout_for_seed = p.net->layout_for_seed;
    other.net->map_theme_ids = p.net->map_theme_ids;
    other.net->pick_weather = p.net->pick_weather;
    other.net->unix_time = p.net->unix_time;
    // The same ids in another order: since the hash takes them sorted, the whole configuration
    // must come out equal.
    other.net->ready_peers = {5, 2, 1};
    EXPECT_EQ(other.net->build_match_config(), first);
    // Another second gives another seed.
    other.net->unix_time = [] { return std::int64_t{1767225601}; };
    // With the hash unchanged, XOR maps two different times to two different seeds, so this cannot
    // fail by chance.
    EXPECT_NE(other.net->build_match_config()["seed"], first["seed"]);
}

TEST_F(MatchConfigTest, NobodyReadyHashesAsOne) {
    const json config = p.net->build_match_config();
    // The time is even, so XOR with 1 gives 1767225601.
    EXPECT_EQ(config["seed"], std::int64_t{1767225600} ^ 1);
    EXPECT_TRUE(config["teams"].empty());
}

TEST(NetBasics, NamesPortsAndTheRelayAddress) {
    NetPlayer p;
    p.net->set_player_name("   ");
    EXPECT_EQ(p.net->player_name, "Scientist");
    // Control characters go from the middle as well as the ends, then the blanks are trimmed. The
    // letter after \x01 must not be a hex digit, or the compiler would read it as part of the
    // escape.
    p.net->set_player_name("\tZ\x01org\x7f  ");
    EXPECT_EQ(p.net->player_name, "Zorg");
    EXPECT_EQ(p.net->local_peer_id(), 0);
    EXPECT_EQ(p.net->connected_peer_count(), 0);
    EXPECT_EQ(Net::relay_url_for("https://games.example:8443/zorps/api"), "wss://games.example:8443/zorps/ws");
    // The scheme becomes wss even for an http base; host and port are kept and the last path part
    // changes from api to ws.
    EXPECT_EQ(Net::relay_url_for("http://127.0.0.1:8787/zorps/api"), "wss://127.0.0.1:8787/zorps/ws");
    // A join that cannot start leaves Net offline with the transport's code.
    EXPECT_EQ(p.net->join_match("", 7777), net_error_code(NetError::INVALID_PARAMETER));
    EXPECT_EQ(p.net->peer, nullptr);
    EXPECT_FALSE(p.game->is_online);
    p.net->ws_url = "http://not-a-websocket/";
    EXPECT_EQ(p.net->join_public_relay(), net_error_code(NetError::INVALID_PARAMETER));
    EXPECT_FALSE(p.net->using_websocket);
    // Ready and readiness outside a connection change nothing.
    p.net->set_ready(true);
    EXPECT_EQ(p.net->ready_peer_count(), 0);
    p.net->begin_match();
    EXPECT_EQ(p.started, 0);
}

TEST(NetBasics, PortZeroTakesEachTransportsDefault) {
    for (const bool ws : {false, true}) {
        NetPlayer p;
        const int result = p.net->host_match(0, Net::MAX_PLAYERS, ws);
        // Default ports are fixed and may be in use by another program. The skip returns from the
        // test, so a taken ENet port also ends it before the WebSocket round.
        if (result == net_error_code(NetError::ALREADY_IN_USE)) GTEST_SKIP() << "a default port is taken on this machine";
        ASSERT_EQ(result, 0);
        EXPECT_EQ(p.net->listen_port, ws ? Net::WS_PORT : Net::ENET_PORT);
        EXPECT_EQ(p.net->using_websocket, ws);
        p.net->disconnect_match();
    }
}

TEST(NetBasics, AFailedConnectionIsReportedAsADisconnect) {
    NetPlayer p;
    // Nothing listens on this port. The join still returns 0, as the failure is only found while
    // pumping.
    p.net->ws_url = "ws://127.0.0.1:" + std::to_string(test::free_port()) + "/zorps/ws";
    ASSERT_EQ(p.net->join_public_relay(), 0);
    EXPECT_TRUE(p.game->is_online);
    const int before = p.disconnected;
    ASSERT_TRUE(pump_trees({&p.tree}, [&] { return p.disconnected == before + 1; }));
    EXPECT_EQ(p.net->peer, nullptr);
    EXPECT_FALSE(p.net->using_websocket);
    EXPECT_TRUE(p.game->is_online);  // until the next disconnect_match
}

TEST(NetCalls, TextsAreCleanedAndCapped) {
    // The cap counts characters, not bytes: "héllo" is 5 characters but 6 bytes in UTF-8 and
    // passes a cap of 5 whole. Trimming also follows the cut: "abc   def" at 4 gives "abc " and
    // then "abc".
    const struct {
        const char* in;
        std::size_t cap;
        const char* out;
    } cases[] = {
        {"  Ada  ", 32, "Ada"},
        {"A\x1b[31md\na", 32, "A[31mda"},
        {"\xc2\x85next", 32, "next"},  // a C1 control
        {"héllo wörld", 5, "héllo"},
        {"abc   def", 4, "abc"},  // no blank left at the cut
        {"\t\r\n", 32, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(net_calls::clean_text(c.in, c.cap), c.out) << c.in;
    EXPECT_EQ(net_calls::clean_text(std::string(500, 'x'), net_calls::MAX_CHAT_CHARS).size(), 240u);
}

}  // namespace
}  // namespace zorps
