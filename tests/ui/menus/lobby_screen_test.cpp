/*
 * Runs two players' lobby screens in one process against a loopback HTTP endpoint and checks both
 * what the screens show and what the players' network and game state become. The fixture sets up
 * stub screens and the endpoint's handlers; a test then calls `open` for a player and `pump` to
 * wait on a condition. `game_port` ties the parts together: the endpoint lists it, the host
 * listens on it and the guest has to pick it up from the room. Texts checked right after a press
 * must change at once, while results that cross the network are waited for.
 */
#include "ui/menus/lobby_screen.hpp"

#include <gtest/gtest.h>

#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "services/screens.hpp"
#include "tests/support/frame_capture.hpp"
#include "tests/support/lobby_server.hpp"
#include "tests/support/net_player.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
using test::pump_trees;

// The node's name is the scene path it was registered under, so `scene` can tell from the name
// which screen a player has reached.
class StubScreen : public Node {
public:
    explicit StubScreen(std::string name) : Node(std::move(name)) {}
};

// Two players' processes, each with its lobby screen, and the lobby endpoint on loopback.
class LobbyScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {Game::SCENE_MATCH, Game::SCENE_MAIN_MENU}) {
            const std::string name(path);
            // The factory is kept after this loop pass has ended, so it captures its own copy of
            // `name`.
            Screens::register_screen(path, [name] { return std::make_unique<StubScreen>(name); });
        }
        LobbyScreen::register_screen();
        // The GET handler reads the port through `this` when it answers, so the port has to be set
        // before a screen asks for the rooms.
        game_port = test::free_port();
        lobby.server.Get("/zorps/api/lobby.php", [this](const httplib::Request&, httplib::Response& res) {
            // Room 1 has no `relay` key and room 2 has no `players` key. The screen is expected to
            // fill these in: room 1 appears without the relay mark, room 2 as (0/6).
            const json rooms = json::array(
                {json{{"id", 1}, {"name", "Ada's culture"}, {"host", "127.0.0.1"}, {"port", game_port}, {"players", 1}},
                 json{{"id", 2}, {"name", "Public Petri Dish"}, {"host", "relay"}, {"port", 7782}, {"relay", true}}});
            res.set_content(json{{"rooms", rooms}}.dump(), "application/json");
        });
        lobby.server.Post("/zorps/api/lobby.php", [this](const httplib::Request& req, httplib::Response& res) {
            // httplib calls handlers on its own threads, so the push is guarded by the mutex that
            // the test's wait also takes before it looks at the size.
            std::lock_guard lock(mutex);
            // With exceptions turned off, a body that is not JSON becomes a discarded value
            // instead of throwing inside the handler, and it still counts as one entry.
            published.push_back(json::parse(req.body, nullptr, false));
            res.status = 201;
            res.set_content(R"({"room": {"id": 5}})", "application/json");
        });
    }
    // The screen registry is reached through static calls and outlives the fixture, so the three
    // paths added in `SetUp` are taken out again.
    void TearDown() override {
        for (const char* path : {Game::SCENE_MATCH, Game::SCENE_MAIN_MENU, LobbyScreen::SCENE_PATH})
            Screens::unregister_screen(path);
    }
    // Sets the window size before the lobby opens, then steps and lays out the tree so that the
    // widgets can be used at once. Returns null if the current scene is missing or is not a
    // LobbyScreen.
    LobbyScreen* open(test::NetPlayer& p) {
        Viewport::of(p.tree).set_size({1280.0, 720.0});
        p.game->open_lobby();
        p.tree.step(2);
        GuiSystem::of(p.tree).layout_now();
        return dynamic_cast<LobbyScreen*>(p.tree.current_scene());
    }
    bool pump(const std::function<bool()>& done) { return pump_trees({&a.tree, &b.tree}, done); }
    static std::string scene(test::NetPlayer& p) { return p.tree.current_scene() ? p.tree.current_scene()->name() : ""; }

    // Must stay above `a` and `b`: their initialisers call `lobby.api_base()`, and members are
    // built in declaration order. Destruction runs the other way, so the players go before the
    // endpoint does.
    test::LobbyServer lobby;
    int game_port = 0;
    std::mutex mutex;
    std::vector<json> published;
    test::NetPlayer a{lobby.api_base()}, b{lobby.api_base()};
};

// One long session whose steps build on each other: the guest can join only once the host listens,
// chat needs the connection, and the match starts after both are ready.
TEST_F(LobbyScreenTest, TwoPlayersMeetChatReadyAndEnterTheMatch) {
    LobbyScreen* host = open(a);
    LobbyScreen* guest = open(b);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(host->status_label()->text(), "Refreshing rooms…");
    ASSERT_TRUE(pump([&] { return guest->room_list()->item_count() == 2 && host->room_list()->item_count() == 2; }));
    EXPECT_EQ(guest->status_label()->text(), "2 room(s) · Quick Match uses the public relay");
    EXPECT_EQ(guest->room_list()->item_text(0), "Ada's culture  (1/6)");
    EXPECT_EQ(guest->room_list()->item_text(1), "Public Petri Dish  (0/6)  ·  PUBLIC RELAY");

    // Ready before any connection.
    guest->ready_button()->press();
    EXPECT_EQ(guest->status_label()->text(), "Connect first (Quick Match or Host/Join).");
    EXPECT_EQ(guest->ready_button()->text(), "Ready Up");

    host->name_field()->set_text("Hosty");
    host->port_field()->set_text(std::to_string(game_port));
    host->host_button()->press();
    EXPECT_EQ(host->status_label()->text(), "Hosting LAN on UDP " + std::to_string(game_port) + " — Ready Up when friends join");
    EXPECT_TRUE(a.net->is_server);
    EXPECT_EQ(a.settings->player_name, "Hosty");  // kept for the next visit
    ASSERT_TRUE(pump([&] {
        std::lock_guard lock(mutex);
        return published.size() == 1;
    }));
    EXPECT_EQ(published[0]["name"], "Hosty's culture");
    EXPECT_EQ(published[0]["host"], "lan");  // the address field was empty
    EXPECT_EQ(published[0]["port"], game_port);

    // The guest joins the listed LAN room: its host, and its port into the port field.
    guest->name_field()->set_text("Bob");
    // Port 1 is a value the room does not have, so the check after the join proves that the room's
    // port replaced it. The address field stays empty, which lets the room's host be used.
    guest->port_field()->set_text("1");
    guest->room_list()->select(0);
    guest->join_button()->press();
    EXPECT_EQ(guest->status_label()->text(), "Joining 127.0.0.1…");
    EXPECT_EQ(guest->port_field()->text(), std::to_string(game_port));
    ASSERT_TRUE(pump([&] { return guest->status_label()->text() == "Connected. Press Ready Up when you are set."; }));
    // `count` comes first so that polling does not insert an empty name for peer 2 through `[]`.
    ASSERT_TRUE(pump([&] { return a.net->peer_names.count(2) && a.net->peer_names[2] == "Bob"; }));

    // Chat: the others see it under the sender's name; the sender's own log stays empty.
    guest->chat_entry()->set_text("  hi there ");
    // The spaces around the text are trimmed on the way: "  hi there " reaches the host as "Bob:
    // hi there" plus a line break.
    guest->send_button()->press();
    EXPECT_EQ(guest->chat_entry()->text(), "");
    ASSERT_TRUE(pump([&] { return !host->chat_log()->text().empty(); }));
    EXPECT_EQ(host->chat_log()->text(), "Bob: hi there\n");
    EXPECT_EQ(guest->chat_log()->text(), "");

    host->ready_button()->press();
    EXPECT_EQ(host->status_label()->text(), "Ready — waiting for opponent…");
    EXPECT_EQ(host->ready_button()->text(), "Unready");
    GuiSystem::of(a.tree).layout_now();
    const ::zorps::testing::Frame frame = ::zorps::testing::render_frame(a.tree, {1280.0, 720.0}, "lobby_screen_host.png");
    EXPECT_GT(frame.bright_in({{0.0, 0.0}, {1280.0, 720.0}}), 1000);
    // The host is already waiting, so this second ready is what takes both players into the match.
    guest->ready_button()->press();
    ASSERT_TRUE(pump([&] { return scene(a) == Game::SCENE_MATCH && scene(b) == Game::SCENE_MATCH; }));
    // Rules out that the comparison on the next line passes merely because both configs are empty.
    EXPECT_FALSE(a.game->online_match_config.empty());
    EXPECT_EQ(a.game->online_match_config, b.game->online_match_config);
    EXPECT_EQ(b.net->local_team_id(), 2);
    EXPECT_EQ(a.net->local_team_id(), 1);
    EXPECT_TRUE(a.game->is_online);
    EXPECT_TRUE(b.game->is_online);
}

TEST_F(LobbyScreenTest, ARelayRoomGoesThroughTheRelayWhateverTheAddress) {
    LobbyScreen* screen = open(b);
    ASSERT_TRUE(pump([&] { return screen->room_list()->item_count() == 2; }));
    // Points the relay at a free port of this machine, so the attempt stays local and ends in a
    // disconnect.
    b.net->ws_url = "ws://127.0.0.1:" + std::to_string(test::free_port()) + "/zorps/ws";
    // For a LAN room a typed address wins over the listed one; a relay room has to use the
    // websocket all the same.
    screen->address_field()->set_text("127.0.0.1");
    screen->room_list()->select(1);
    screen->join_button()->press();
    EXPECT_EQ(screen->status_label()->text(), "Joining public relay…");
    EXPECT_TRUE(b.net->using_websocket);
    // Nobody answers there: the connection ends and the screen says so.
    ASSERT_TRUE(pump([&] { return screen->status_label()->text() == "Disconnected from DiveZUV."; }));
}

TEST_F(LobbyScreenTest, AnAddressInTheFieldWinsOverTheRoomAndBackLeaves) {
    LobbyScreen* screen = open(b);
    ASSERT_TRUE(pump([&] { return screen->room_list()->item_count() == 2; }));
    screen->address_field()->set_text("  127.0.0.1 ");
    // One above the room's port, so the check below can tell a kept port from a copied one: with a
    // typed address, the selected room must not overwrite the field.
    screen->port_field()->set_text(std::to_string(game_port + 1));
    screen->room_list()->select(0);
    screen->join_button()->press();
    EXPECT_EQ(screen->status_label()->text(), "Joining 127.0.0.1…");
    EXPECT_EQ(screen->port_field()->text(), std::to_string(game_port + 1));
    // An empty address and no room: the join's failure is shown.
    screen->address_field()->set_text("");
    // Index -1 clears the selection, which leaves no room host to fall back on.
    screen->room_list()->select(-1);
    screen->join_button()->press();
    // `rfind` with start 0 can match only at the beginning, so 0 means the text has this prefix;
    // the reason after the colon is left open.
    EXPECT_EQ(screen->status_label()->text().rfind("Could not join: ", 0), 0u);
    screen->back_button()->press();
    b.tree.step(1);
    EXPECT_EQ(scene(b), Game::SCENE_MAIN_MENU);
    EXPECT_FALSE(b.game->is_online);
    EXPECT_EQ(b.net->peer, nullptr);
}

}  // namespace
}  // namespace zorps
