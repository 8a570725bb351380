/*
 * Plays whole online matches inside one process: a server and two clients, each with its own scene
 * tree, services and network node, stepped in turn on one thread. Scripted intents enter a
 * client's match, travel through its bridge to the server, are simulated there, and return as
 * snapshots, terrain edits and blast messages that the tests compare across machines. The fixture
 * must connect, ready, configure and start the peers in that order before a test body runs. Each
 * fixture test runs once per transport. The tests at the end exercise the wire forms and the queue
 * of remote intents alone, with no network.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/paths.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/online_companion.hpp"
#include "net/online_match_bridge.hpp"
#include "net/online_wire.hpp"
#include "net/remote_world_view.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/pilus_rope.hpp"
#include "visual/world_backdrop.hpp"
#include "tests/sim/match/match_fixture.hpp"
#include "tests/support/match_services.hpp"
#include "tests/support/net_player.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/terrain_hash.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;
using State = TurnMachine::State;

// One game process of an online match: the game's own services on a headless tree, its Net on
// loopback, its own match scene.
struct Peer {
    explicit Peer(const std::filesystem::path& user) {
        // The user folder is made first, since the services built next are given it.
        std::filesystem::create_directories(user);
        services = testing::MatchServices::game_set(tree, user, false);
        net = services::net(tree);
        // Both addresses are set before a test hosts or joins, which keeps the match traffic and
        // the web calls on this machine.
        net->bind_address = "127.0.0.1";
        net->api_base = "http://127.0.0.1:9/zorps/api";
        // The handler captures this, so a Peer must stay where it was built. The fixture holds
        // each one by unique_ptr, and growth of the client list then moves only the pointers.
        services.game->match_ended.connect([this](int) { ++matches_ended; });
    }
    // Looked up afresh on each call, because the current scene changes when the match starts and
    // when a player leaves. Null while some other scene is showing, which the waits in SetUp rely
    // on.
    MatchController* match() const { return dynamic_cast<MatchController*>(tree.current_scene()); }
    // Null without a match, and also when the match's link is of another type.
    OnlineMatchBridge* bridge() const { return match() ? dynamic_cast<OnlineMatchBridge*>(match()->link()) : nullptr; }
    TurnMachine* tm() const { return match() ? match()->turn_machine() : nullptr; }
    // Null between turns as well as before the match, so callers test it before reading a name or
    // a team.
    ZorpActor* active() const { return tm() ? tm()->active_zorp_as<ZorpActor>() : nullptr; }
    // Finds this machine's own actor for a creature seen on another machine. Actors are separate
    // objects in each tree, so team and name together are the key, not the pointer. It needs a
    // running match, and gives null when nobody fits.
    ZorpActor* zorp(int team, const std::string& name) const {
        for (ZorpActor* z : match()->creatures())
            if (z->team_id() == team && z->zorp_name() == name) return z;
        return nullptr;
    }

    // Declared before the services so that it is destroyed after them: members go in reverse
    // order, and the services were built on this tree.
    SceneTree tree;
    testing::MatchServices services;
    // Not owned here; the constructor looks it up among the tree's services.
    Net* net = nullptr;
    // Counts the signal's firings rather than noting that it fired, so that a match ending twice
    // shows up as 2.
    int matches_ended = 0;
};

// A player's steps, handed to the match in place of the keys: each queued intent once, then the
// held part of the last one.
struct Script : IntentSource {
    // Each call uses up one queued step, whichever team asks. Once the queue is empty it keeps
    // returning idle, so a script never runs dry.
    PlayerIntent next_intent(int) override {
        if (steps.empty()) return idle;
        PlayerIntent next = steps.front();
        steps.pop_front();
        return next;
    }
    void select(const std::string& weapon) {
        PlayerIntent in;
        in.weapon = weapon;
        steps.push_back(in);
        // Four blank steps follow the choice, so the weapon and the next press do not arrive in
        // the same step.
        for (int i = 0; i < 4; ++i) steps.emplace_back();
    }
    // Holds fire `held` steps after the press, then lets go.
    void fire(int held) {
        // The press step already counts as held, so fire(0) queues two steps, a press and a
        // release, and fire(10) queues twelve: press, ten holds, release.
        PlayerIntent press;
        press.fire_pressed = press.fire_held = true;
        steps.push_back(press);
        PlayerIntent hold;
        hold.fire_held = true;
        for (int i = 0; i < held; ++i) steps.push_back(hold);
        PlayerIntent release;
        release.fire_released = true;
        steps.push_back(release);
    }
    // A click on the map at `at`.
    void mark(Vec2 at) {
        PlayerIntent in;
        // The click and its position go in one intent, so the mark cannot be read without its
        // point.
        in.mark = in.aim_point_set = true;
        in.aim_point = at;
        steps.push_back(in);
    }
    // Taken from the front, one per step. Tests also add blank entries here to delay what follows.
    std::deque<PlayerIntent> steps;
    // What the player does once the queue is empty. Setting an axis here acts like a key held with
    // no end, and assigning a blank intent lets it go.
    PlayerIntent idle;
};

using testing::terrain_hash;

// A server and two clients on one transport, each with its own match scene built from one
// configuration, stepped together a frame at a time.
class OnlineMatch : public ::testing::TestWithParam<bool> {
protected:
    // Brings all peers to the same active turn. Each stage waits for the one before it to reach
    // every machine, since a client that starts without the match under way would have no
    // configuration to build from.
    void SetUp() override {
        // Set before any peer exists, so that nothing is read from or written to the real user
        // folder.
        set_user_data_dir(dir.path() / "user");
        MatchController::register_screen();
        // True runs the match over WebSocket, false over ENet; the server and both clients must be
        // given the same choice.
        const bool websocket = GetParam();
        server = std::make_unique<Peer>(dir.path() / "server");
        const int port = test::free_port();
        ASSERT_EQ(server->net->host_match(port, Net::MAX_PLAYERS, websocket), 0);
        for (int i = 0; i < 2; ++i) {
            clients.push_back(std::make_unique<Peer>(dir.path() / ("client" + std::to_string(i))));
            Net* net = clients.back()->net;
            if (websocket) {
                // The relay address is pointed at the test's own server before the join, so the
                // public route is exercised locally.
                net->ws_url = "ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws";
                ASSERT_EQ(net->join_public_relay(), 0);
            } else {
                ASSERT_EQ(net->join_match("127.0.0.1", port), 0);
            }
        }
        // The count includes the server itself: one server and two clients make 3. The ready count
        // below is 2, because only the clients say they are ready.
        ASSERT_TRUE(pump([&] { return server->net->connected_peer_count() == 3; }));
        for (auto& c : clients) c->net->set_ready(true);
        ASSERT_TRUE(pump([&] { return server->net->ready_peer_count() == 2; }));
        // One fixed seed: the same ground and turn order every run.
        server->net->unix_time = [] { return std::int64_t{1767225600}; };
        const nlohmann::json config = server->net->build_match_config();
        // The server gets its configuration by hand here. The clients are not handed one by the
        // test; they wait until begin_match has reached them.
        server->services.game->online_match_config = config;
        // Each machine's map cache is its own: the server's holds a map of the match's layout
        // that no client has.
        ASSERT_TRUE(MapPool::save_baked(testing::flat_terrain_image(MapPool::BAKE_W, MapPool::BAKE_H, 500), 820.0,
                                        config.value("layout_id", "twin_shores"), server->services.pool->cache_dir(),
                                        "cache_1_server_only"));
        // Called after the extra map is in the server's cache, so that map is already there to be
        // found when the ground is built.
        server->net->begin_match(config);
        ASSERT_TRUE(pump([&] {
            for (auto& c : clients)
                if (!c->net->match_in_progress) return false;
            return true;
        }));
        // Started only after every client reports a match in progress. The calls build the scenes,
        // and the wait below lets them finish.
        for (Peer* p : peers()) p->services.game->start_online_match();
        // The limit is generous because three matches build their ground and run their start-up in
        // this one process.
        ASSERT_TRUE(pump([&] {
            for (Peer* p : peers())
                if (p->match() == nullptr || !p->match()->startup_finished()) return false;
            return true;
        }, 120s)) << [&] {
            // Runs only when the wait fails, since the assertion evaluates its message on failure
            // alone. It tells a peer that never reached the match scene from one that stalled
            // inside it, and adds each log.
            std::string out;
            for (Peer* p : peers()) {
                out += std::string("peer match=") + (p->match() ? "yes" : "no") + " scene=" +
                       (p->tree.current_scene() ? p->tree.current_scene()->name() : std::string("-")) + "\n";
                if (p->services.log)
                    for (const std::string& l : p->services.log->lines()) out += "  " + l + "\n";
            }
            return out;
        }();
        // Start-up being finished does not mean a turn has begun, so the server must also reach
        // ACTIVE with a creature chosen; the tests use that creature at once.
        ASSERT_TRUE(pump([&] { return server->tm()->state == State::ACTIVE && server->active() != nullptr; }, 30s));
        // Every client shows the server's turn before the test starts.
        ASSERT_TRUE(pump([&] {
            // Compared by name and team, as each client has its own actor for the creature. The
            // state is checked too, because a client may name the right creature before it shows
            // the turn as active.
            for (auto& c : clients)
                if (c->active() == nullptr || c->active()->zorp_name() != server->active()->zorp_name() ||
                    c->active()->team_id() != server->active()->team_id() || c->tm()->state != State::ACTIVE)
                    return false;
            return true;
        }));
    }

    std::vector<Peer*> peers() const {
        // The server comes first, so in each frame it steps before the clients. The pointers are
        // borrowed from the fixture.
        std::vector<Peer*> out{server.get()};
        for (auto& c : clients) out.push_back(c.get());
        return out;
    }
    // Steps every peer until the condition holds or the time runs out. The limit is real time, not
    // frames, so a slow machine gets fewer frames. The condition is tested only after a step, and
    // the result is false on a timeout, so callers must check it.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }
    void step() {
        for (Peer* p : peers()) p->tree.step(1);
        // Sockets work in real time, not in frames. Without a pause the loop could race through
        // many frames before a packet arrives.
        std::this_thread::sleep_for(200us);
    }
    // Runs a fixed number of frames with no condition, for letting something go on for a while or
    // for showing that nothing more happens.
    void run_frames(int frames) {
        for (int i = 0; i < frames; ++i) step();
    }
    // Steps only the given peers. A peer left out stands still, its network included, so it
    // neither sends nor takes anything meanwhile.
    void run_frames_of(const std::vector<Peer*>& some, int frames) {
        for (int i = 0; i < frames; ++i) {
            for (Peer* p : some) p->tree.step(1);
            std::this_thread::sleep_for(200us);
        }
    }
    // Null when no client plays the team, so callers check the result before using it.
    Peer* client_of_team(int team) const {
        for (auto& c : clients)
            if (c->net->local_team_id() == team) return c.get();
        return nullptr;
    }
    // With two clients on different teams this is the one whose turn it is not.
    Peer* client_not_of_team(int team) const {
        for (auto& c : clients)
            if (c->net->local_team_id() != team) return c.get();
        return nullptr;
    }
    // The active client's steps come from `script`, through its own match and bridge.
    Peer* script_active_client(Script& script) {
        // The match is given the script's address, so the script must outlive every step taken
        // while it is set. Returns the machine that owns the turn, or null with nothing changed.
        Peer* owner = client_of_team(server->active()->team_id());
        if (owner != nullptr) owner->match()->set_team_intent_source(server->active()->team_id(), &script);
        return owner;
    }
    bool terrains_equal() const {
        // Compares hashes of the ground, not images, and stops at the first client that differs.
        // Edits arrive some frames after the server makes them, so tests mostly call this from
        // inside a pump.
        const std::uint64_t want = terrain_hash(*server->match()->terrain());
        for (auto& c : clients)
            if (terrain_hash(*c->match()->terrain()) != want) return false;
        return true;
    }
    bool clients_agree_on_creatures() const {
        for (auto& c : clients)
            for (ZorpActor* z : server->match()->creatures()) {
                // A creature the client does not have counts as disagreement. Positions may differ
                // by 0.01, enough for rounding on the way, while alive or dead must match exactly.
                ZorpActor* seen = c->zorp(z->team_id(), z->zorp_name());
                if (seen == nullptr || seen->global_position().distance_to(z->global_position()) > 0.01 ||
                    seen->is_alive() != z->is_alive())
                    return false;
            }
        return true;
    }

    ::zorps::testing::TempDir dir{"zorps_online"};
    // Destroyed after the clients and before the temporary folder, by the order of these members,
    // so the folder outlasts the peers that use it.
    std::unique_ptr<Peer> server;
    std::vector<std::unique_ptr<Peer>> clients;
};

TEST_P(OnlineMatch, OnlyTheServerSimulatesForTheWholeMatch) {
    ASSERT_TRUE(server->bridge()->is_authority());
    // Each machine's role was chosen once at its start-up: only the server's rules decide.
    const auto* server_side = dynamic_cast<const OnlineCompanion*>(server->match()->companion());
    // Asserted rather than expected, because the next lines read through the pointer.
    ASSERT_NE(server_side, nullptr);
    EXPECT_EQ(server_side->role(), OnlineCompanion::Role::SERVER);
    EXPECT_TRUE(server_side->decides_match());
    for (auto& c : clients) {
        const auto* client_side = dynamic_cast<const OnlineCompanion*>(c->match()->companion());
        ASSERT_NE(client_side, nullptr);
        EXPECT_EQ(client_side->role(), OnlineCompanion::Role::CLIENT);
        EXPECT_FALSE(client_side->decides_match());
        EXPECT_EQ(client_side->local_team(), c->net->local_team_id());
    }
    EXPECT_EQ(server->bridge()->local_team_id, -1) << "a server without a display plays no team";
    EXPECT_FALSE(server->bridge()->local_controls_team(1));
    for (auto& c : clients) {
        ASSERT_NE(c->bridge(), nullptr);
        EXPECT_FALSE(c->bridge()->is_authority());
        EXPECT_EQ(c->bridge()->local_team_id, c->net->local_team_id());
        EXPECT_TRUE(c->bridge()->local_controls_team(c->net->local_team_id()));
        // A client's turn machine does not run by itself; were it to, its clock could end a turn
        // the server still plays.
        EXPECT_FALSE(c->tm()->is_physics_processing());
        // The intro drops are over: nothing a client shows moves by its own physics.
        for (ZorpActor* z : c->match()->creatures()) {
            EXPECT_FALSE(z->is_physics_processing()) << z->zorp_name();
            EXPECT_FALSE(z->get_meta<bool>("intro_drop", false));
        }
    }
    for (ZorpActor* z : server->match()->creatures()) EXPECT_TRUE(z->is_physics_processing());
    // Thirty frames carry about six snapshots, one each fifth frame, so a client drifting by its
    // own rules would show here.
    run_frames(30);
    EXPECT_TRUE(clients_agree_on_creatures());
}

// The server has no window: it plays the match for its clients and makes nothing that only
// shows it, while each client, headless here too, shows the whole match.
TEST_P(OnlineMatch, TheServerWithoutAWindowMakesNothingThatOnlyShowsTheMatch) {
    // Counts among the match's direct children, so that a client with two backdrops fails as
    // surely as one with none.
    const auto backdrops = [](const MatchController& mc) {
        int n = 0;
        for (const auto& child : mc.children()) n += dynamic_cast<const WorldBackdrop*>(child.get()) != nullptr;
        return n;
    };
    const auto scenery = [](const MatchController& mc) {
        // Adds two yes-or-no answers: 0 means neither weather nor water exists, 2 means both do.
        return (mc.weather() != nullptr) + (mc.water_plane() != nullptr);
    };
    // The precondition of this test: the checks below mean something only if the server really has
    // no window.
    ASSERT_EQ(server->tree.window(), nullptr);
    EXPECT_EQ(server->match()->view(), nullptr);
    EXPECT_EQ(backdrops(*server->match()), 0);
    EXPECT_EQ(scenery(*server->match()), 0);
    // The camera still exists on the server, unlike the view and the scenery, and only its
    // processing is off.
    ASSERT_NE(server->match()->camera(), nullptr);
    EXPECT_FALSE(server->match()->camera()->is_processing()) << "nobody looks through the server's camera";
    for (ZorpActor* z : server->match()->creatures()) EXPECT_EQ(ZorpLook::of(*z), nullptr) << z->zorp_name();
    for (auto& c : clients) {
        EXPECT_NE(c->match()->view(), nullptr);
        EXPECT_EQ(backdrops(*c->match()), 1);
        EXPECT_EQ(scenery(*c->match()), 2);
        for (ZorpActor* z : c->match()->creatures()) EXPECT_NE(ZorpLook::of(*z), nullptr) << z->zorp_name();
    }
}

TEST_P(OnlineMatch, EveryPeerBuildsTheSameGroundFromTheConfigurationWhateverItsMapCacheHolds) {
    EXPECT_TRUE(terrains_equal()) << "a peer's starting terrain differs";
    // Equal ground alone would not tell where it came from, so each log is searched as well. SetUp
    // planted a map in the server's cache to tempt it.
    for (Peer* p : peers())
        for (const std::string& line : p->services.log->lines())
            EXPECT_EQ(line.find("prebaked"), std::string::npos) << "an online match took a pre-baked map: " << line;
}

TEST_P(OnlineMatch, SnapshotsGoEveryFifthFrameAtSixtyAndAtFiftyFramesASecond) {
    // Snapshots were already sent during SetUp, so only the difference is counted.
    const int before = server->bridge()->snapshots_sent();
    // Only the server's tree advances, with a chosen frame length, so the count does not depend on
    // the speed of the machine. Five frames of a sixtieth make a twelfth of a second, and 60
    // frames give 12 snapshots.
    for (int i = 0; i < 60; ++i) server->tree.iteration(1.0 / 60.0);
    EXPECT_EQ(server->bridge()->snapshots_sent() - before, 12);
    const int at_fifty = server->bridge()->snapshots_sent();
    // Four frames of a fiftieth make 0.08 s, short of the 0.083 s due, so the fifth frame sends at
    // 0.1 s. Carrying the extra 0.017 s over would bring some later snapshots a frame early and
    // push the count above 10.
    for (int i = 0; i < 50; ++i) server->tree.iteration(1.0 / 50.0);
    // The excess over a twelfth of a second is dropped: every fifth frame again, 10 a second.
    EXPECT_EQ(server->bridge()->snapshots_sent() - at_fifty, 10);
    // Clients send none.
    for (auto& c : clients) EXPECT_EQ(c->bridge()->snapshots_sent(), 0);
}

TEST_P(OnlineMatch, TheActiveClientsIntentsWalkItsCreatureOnTheServerAndEveryClientSeesIt) {
    ZorpActor* walker = server->active();
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    Peer* other = client_not_of_team(walker->team_id());
    // Read before anything moves, so that any intent sent by the idle client during the walk would
    // show at the end.
    const int others_sent = other->bridge()->intents_sent();
    // The keys go down after the turn began, as a player's do.
    script.steps.resize(5);
    script.idle.move_axis = 1.0;
    script.idle.move_held = true;
    const double start_x = walker->global_position().x;
    // The five blank steps come out of these thirty frames, leaving about twenty-five for walking.
    run_frames(30);
    EXPECT_GT(owner->bridge()->intents_sent(), 25);
    EXPECT_GT(std::abs(walker->global_position().x - start_x), 10.0) << "the server walked the creature";
    // The keys are let go before positions are compared; a creature still walking would stay ahead
    // of its last snapshot.
    script.idle = {};
    run_frames(20);
    // Had the turn passed on, the comparison below would be about another creature's turn.
    ASSERT_EQ(server->active(), walker);
    ASSERT_TRUE(pump([&] { return clients_agree_on_creatures(); }));
    // The other client's team is not playing: it sends nothing.
    EXPECT_EQ(other->bridge()->intents_sent(), others_sent);
}

TEST_P(OnlineMatch, AWatchersAndAWrongTeamsIntentsChangeNothing) {
    ZorpActor* active = server->active();
    Peer* other = client_not_of_team(active->team_id());
    // Asks for many changes at once: walk, aim, weapon, jump and skip. If any of it got through,
    // one of the checks at the end would notice.
    const nlohmann::json walk{{"move", 1.0}, {"aim_up", true}, {"aim_down", false}, {"face", 1},
                              {"weapon", "culture_grenade"}, {"aim_x", 300.0}, {"aim_y", 300.0}, {"jump", true},
                              {"skip", true}};
    // The creature has come to rest from its drop.
    int still = 0;
    ASSERT_TRUE(pump([&] {
        // Counts frames in a row: one frame at 0.5 or faster sets it back to 0. It must pass 20,
        // so a brief stop at the top of a bounce is not taken for rest.
        still = active->velocity.length() < 0.5 ? still + 1 : 0;
        return still > 20;
    }));
    const Vec2 at = active->global_position();
    const double aim = active->aim().angle;
    const std::string weapon = server->match()->selected_weapon_id();
    // Over the wire from the team whose turn it is not, and as a watcher's (a peer id with no
    // team). The owner's machine is held still meanwhile, so nothing else reaches the server.
    const std::vector<Peer*> without_owner{server.get(), other};
    run_frames_of(without_owner, 10);  // what the owner sent before is in
    // Read after those ten frames, so the owner's own late intents are not mistaken for the other
    // client's.
    const int taken = server->bridge()->intents_taken();
    for (int i = 0; i < 30; ++i) {
        other->net->send_intent(walk);
        // Handed straight to the bridge, since no connected peer has this id and it could not come
        // over the wire.
        EXPECT_FALSE(server->bridge()->apply_remote_intent(77, walk));
        run_frames_of(without_owner, 1);
    }
    run_frames_of(without_owner, 20);
    EXPECT_EQ(server->bridge()->intents_taken(), taken);
    // Nothing was merely set aside for later either: the active team's queue is empty.
    EXPECT_EQ(server->bridge()->remote_intents().queued(active->team_id()), 0u);
    // The position has some slack for a creature settling on the ground, but aim and weapon must
    // be untouched.
    EXPECT_LT(active->global_position().distance_to(at), 1.0);
    EXPECT_DOUBLE_EQ(active->aim().angle, aim);
    EXPECT_EQ(server->match()->selected_weapon_id(), weapon);
}

TEST_P(OnlineMatch, IntentsWithBadNumbersAreDroppedOnTheServer) {
    const ZorpActor* active = server->active();
    Peer* owner = client_of_team(active->team_id());
    const int peer_id = owner->net->local_peer_id();
    // A valid intent that each case below copies and spoils in one place. It is accepted as it
    // stands at the end, so each refusal comes from the spoiled value.
    const nlohmann::json good{{"move", 0.0}, {"aim_up", false}, {"aim_down", false}, {"face", 0},
                              {"weapon", server->match()->selected_weapon_id()}, {"aim_x", 100.0}, {"aim_y", 100.0}};
    struct Bad {
        const char* key;
        nlohmann::json value;
    };
    const int taken_before = server->bridge()->intents_taken();
    // Covers numbers out of range, values of the wrong type, a point off the map and a weapon that
    // does not exist.
    const std::vector<Bad> table{{"move", 1.5},          {"move", -7},         {"move", "left"},
                                 {"face", 2},            {"aim_x", -5.0},      {"aim_y", 1e9},
                                 {"aim_x", "far"},       {"charge", 3.0},      {"weapon", "no_such_gun"},
                                 {"weapon", 12},         {"stick_x", 2.0}};
    for (const Bad& b : table) {
        nlohmann::json w = good;
        w[b.key] = b.value;
        EXPECT_FALSE(server->bridge()->apply_remote_intent(peer_id, w)) << b.key << " " << b.value.dump();
    }
    EXPECT_EQ(server->bridge()->intents_taken(), taken_before);
    nlohmann::json both = good;
    // Each flag has a legal value, but the pair contradicts itself: a shot cannot still be
    // charging in the step that fires it.
    both["charging"] = true;
    both["fire"] = true;
    const int taken = server->bridge()->intents_taken();
    EXPECT_FALSE(server->bridge()->apply_remote_intent(peer_id, both));
    EXPECT_EQ(server->bridge()->intents_taken(), taken);
    // The eleven table rows and the contradictory pair make 12. The match is exact, so nothing
    // sent before this test's own intents was dropped.
    EXPECT_EQ(server->bridge()->intents_dropped(), static_cast<int>(table.size()) + 1);
    EXPECT_TRUE(server->bridge()->apply_remote_intent(peer_id, good));
}

TEST_P(OnlineMatch, AClientsShotFliesOnTheServerAndEveryClientSeesTheShellAndTheBlast) {
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    std::vector<int> blasts(clients.size(), 0);
    for (std::size_t i = 0; i < clients.size(); ++i)
        clients[i]->net->match_state_received.connect([&blasts, i](const nlohmann::json& m) {
            // Counts blast messages as they reach each client, apart from whether the ground has
            // changed yet.
            if (m.value("type", "") == "blast") ++blasts[i];
        });
    // Kept to prove later that the blast carved something; equal terrains alone would also pass if
    // nothing had happened.
    const std::uint64_t ground = terrain_hash(*server->match()->terrain());
    // Where the clients' cameras rested after something earlier (a death far away, say).
    const Vec2 stale{5.0, 5.0};
    for (auto& c : clients) testing::MatchProbe::frame_loop(*c->match()).set_action_point(stale);
    script.select("culture_grenade");
    // Aimed at the ground close by, so the blast is sure to carve.
    PlayerIntent down;
    down.aim_down = true;
    for (int i = 0; i < 70; ++i) script.steps.push_back(down);
    script.fire(10);
    // Leaving ACTIVE on the server shows that the release arrived there and the shot was taken.
    ASSERT_TRUE(pump([&] { return server->tm()->state != State::ACTIVE; }));
    EXPECT_EQ(server->match()->selected_weapon_id(), "culture_grenade");
    EXPECT_EQ(owner->match()->selected_weapon_id(), "culture_grenade");
    // The shell is only the server's, yet every client draws it where the server has it.
    // Their cameras follow it there, not the spot they rested on before.
    std::vector<bool> watched(clients.size(), false);
    // Each client's success is remembered once seen. The clients may draw the shell in different
    // frames, and one that has lost it again must not undo its mark.
    ASSERT_TRUE(pump([&] {
        bool all = true;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const auto& shots = clients[i]->bridge()->world_view()->shots();
            if (!shots.empty()) {
                const MatchFrameLoop& loop = testing::MatchProbe::frame_loop(*clients[i]->match());
                if (loop.action_cam_pos().distance_to(shots.front().at) < 0.01) watched[i] = true;
            }
            all = all && watched[i];
        }
        return all;
    })) << "a client's camera did not follow the shell it draws";
    // The fuse runs out: every client hears of the blast and carves as the server did.
    ASSERT_TRUE(pump([&] { return blasts[0] > 0 && blasts[1] > 0; }, 30s));
    ASSERT_TRUE(pump([&] { return terrains_equal(); }));
    EXPECT_NE(terrain_hash(*server->match()->terrain()), ground);
    for (auto& c : clients)
        EXPECT_GT(testing::MatchProbe::frame_loop(*c->match()).action_cam_pos().distance_to(stale), 100.0)
            << "a client's camera went back to an old spot after the blast";
    ASSERT_TRUE(pump([&] {
        for (auto& c : clients)
            if (!c->bridge()->world_view()->shots().empty()) return false;
        return true;
    })) << "the shell is gone from every client once it blew";
}

TEST_P(OnlineMatch, ARemotePlayerWalksAwayInTheRetreatAfterDroppingDynamite) {
    ZorpActor* bomber = server->active();
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    script.select("dynamite");
    script.fire(2);
    ASSERT_TRUE(pump([&] { return server->tm()->state == State::RETREAT; }));
    // The keys go down again after the retreat began, and the creature runs.
    const double x = bomber->global_position().x;
    // Three blank steps come first, so the walk begins as a fresh press within the retreat rather
    // than a key held from before it.
    script.steps.resize(3);
    // The sign is turned, so the creature walks away from the side it faces.
    script.idle.move_axis = -static_cast<double>(bomber->aim().facing);
    script.idle.move_held = true;
    run_frames(40);
    // Confirms that the distance was covered during the retreat and not in some later state.
    EXPECT_EQ(server->tm()->state, State::RETREAT);
    EXPECT_GT(std::abs(bomber->global_position().x - x), 10.0) << "walked in the retreat";
}

TEST_P(OnlineMatch, ARemotePlayerSetsOffTheirWalkerWithFireAfterTheShot) {
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    SceneTree& st = server->tree;
    std::vector<int> blasts(1, 0);
    owner->net->match_state_received.connect([&blasts](const nlohmann::json& m) {
        if (m.value("type", "") == "blast") ++blasts[0];
    });
    script.select("culture_sheep");
    script.fire(2);
    ASSERT_TRUE(pump([&] { return !st.nodes_in_group("walkers").empty(); })) << "the sheep is out";
    // Waits on the client's state, not the server's. Outside ACTIVE the client sends a press as
    // itself; during ACTIVE it would begin a new charge.
    ASSERT_TRUE(pump([&] { return owner->tm()->state == State::SETTLE; }));
    // Let it run a little, then press fire again: on the server it blows where it is.
    run_frames(60);
    // The walker must still be out with no blast heard, or the blast below could not be credited
    // to the second press.
    ASSERT_FALSE(st.nodes_in_group("walkers").empty());
    EXPECT_EQ(blasts[0], 0);
    script.fire(0);
    ASSERT_TRUE(pump([&] { return blasts[0] > 0; }, 5s)) << "a press in the settle set the walker off";
    EXPECT_TRUE(pump([&] { return st.nodes_in_group("walkers").empty(); }));
}

TEST_P(OnlineMatch, ARemotePlayerLetsGoOfTheRopeWithFire) {
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    script.select("pilus_rope");
    // Aimed at the ground close by, so the rope is sure to catch.
    PlayerIntent down;
    down.aim_down = true;
    for (int i = 0; i < 70; ++i) script.steps.push_back(down);
    script.fire(0);
    // Asked again each time, because the tool may be gone after a step. Null for no tool and for
    // any other kind of tool.
    const auto rope = [&] { return dynamic_cast<PilusRope*>(server->match()->weapon_host().active_tool()); };
    ASSERT_TRUE(pump([&] { return rope() != nullptr && rope()->attached; })) << "the rope caught on the server";
    run_frames(30);
    // Thirty frames later the rope still holds, so the first shot's release did not let it go and
    // the next press is what does.
    ASSERT_NE(rope(), nullptr);
    EXPECT_TRUE(rope()->attached);
    script.fire(0);
    // Either outcome counts as letting go: the tool is gone, or it remains with its rope loose.
    ASSERT_TRUE(pump([&] { return rope() == nullptr || !rope()->attached; }, 5s)) << "a press let go of the rope";
}

TEST_P(OnlineMatch, AClientKeepsItsOwnAimAndWeaponWhileTheServersSnapshotsLagBehind) {
    Script script;
    Peer* owner = script_active_client(script);
    ASSERT_NE(owner, nullptr);
    ZorpActor* mine = owner->active();
    const double aim_before = mine->aim().angle;
    // A snapshot from before the player touched anything, as a slow link brings it late.
    const nlohmann::json stale = server->bridge()->build_snapshot();
    script.select("culture_grenade");
    script.idle.aim_up = true;
    run_frames(20);
    const double aimed = mine->aim().angle;
    // Aiming up makes the angle smaller, so the new value must be more than 5 below the old.
    EXPECT_LT(aimed, aim_before - 5.0) << "the client turns its aim at once";
    EXPECT_EQ(owner->match()->selected_weapon_id(), "culture_grenade");
    // Applied directly rather than sent, so the old state is sure to arrive after the player's
    // changes.
    owner->bridge()->apply_snapshot(stale);
    EXPECT_DOUBLE_EQ(mine->aim().angle, aimed);
    EXPECT_EQ(owner->match()->selected_weapon_id(), "culture_grenade");
    // Everything else comes from the snapshot: the other client shows the server's aim.
    script.idle = {};
    run_frames(30);
    ZorpActor* on_server = server->zorp(mine->team_id(), mine->zorp_name());
    // A busy link may still hold the last intents: the server catches up, then agrees.
    EXPECT_TRUE(pump([&] { return std::abs(on_server->aim().angle - mine->aim().angle) <= 2.0; }))
        << "server " << on_server->aim().angle << ", client " << mine->aim().angle;
    EXPECT_EQ(server->match()->selected_weapon_id(), "culture_grenade");
    Peer* other = client_not_of_team(mine->team_id());
    ASSERT_TRUE(pump([&] {
        return std::abs(other->zorp(mine->team_id(), mine->zorp_name())->aim().angle - on_server->aim().angle) < 1e-9;
    }));
}

TEST_P(OnlineMatch, ADeathOnTheServerPlaysOnEveryClient) {
    ZorpActor* victim = nullptr;
    for (ZorpActor* z : server->match()->creatures())
        if (z->is_alive() && z != server->active()) victim = z;
    ASSERT_NE(victim, nullptr);
    std::vector<int> died(clients.size(), 0);
    // Connected on each client's own actor before the damage is dealt, so the signal cannot be
    // missed.
    for (std::size_t i = 0; i < clients.size(); ++i)
        clients[i]->zorp(victim->team_id(), victim->zorp_name())->died.connect([&died, i](ZorpActor*) { ++died[i]; });
    victim->take_damage(victim->max_health());
    ASSERT_TRUE(pump([&] {
        for (int d : died)
            if (d == 0) return false;
        return true;
    }));
    // Later snapshots repeat that the creature is dead. The count must stay at 1, so the death is
    // played on the change and not on each snapshot.
    run_frames(30);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        ZorpActor* seen = clients[i]->zorp(victim->team_id(), victim->zorp_name());
        EXPECT_EQ(died[i], 1);
        EXPECT_EQ(seen->state(), ZorpActor::State::DEAD);
        EXPECT_FALSE(seen->is_alive());
    }
}

TEST_P(OnlineMatch, TheMatchOverEdgeShowsTheResultsOnEveryClientOnce) {
    const int loser = server->active()->team_id();
    // A score only the server kept: the clients' creatures run no rules.
    ZorpActor* scorer = nullptr;
    // Must come from the side that will win, as the whole other team is about to die.
    for (ZorpActor* z : server->match()->creatures())
        if (z->team_id() != loser) scorer = z;
    ASSERT_NE(scorer, nullptr);
    // A copy is changed and set back, leaving the other figures as they were.
    ZorpActor::Stats scored = scorer->stats();
    scored.kills = 2;
    scored.damage_dealt = 150.0;
    scorer->set_stats(scored);
    // With one team gone the match is over, and the server's own rules must notice it.
    for (ZorpActor* z : server->match()->creatures())
        if (z->team_id() == loser) z->take_damage(z->max_health());
    ASSERT_TRUE(pump([&] {
        for (auto& c : clients)
            if (!c->match()->results_shown()) return false;
        return server->match()->results_shown();
    }, 30s));
    const int winner = server->match()->match_winner_id();
    EXPECT_GE(winner, 0);
    const std::vector<std::string>& awards = server->match()->match_results().awards;
    // The two kills were set only on the server, so this line in its awards shows that they were
    // counted. The clients are compared with the same list below.
    EXPECT_NE(std::find(awards.begin(), awards.end(), "Biggest killer: " + scorer->zorp_name() + " (2)"), awards.end());
    EXPECT_NE(winner, loser);
    run_frames(60);  // five more snapshots with the same state
    for (auto& c : clients) {
        EXPECT_EQ(c->matches_ended, 1);
        EXPECT_EQ(c->match()->match_winner_id(), winner);
        EXPECT_EQ(c->tm()->state, State::MATCH_OVER);
        // The title depends on who is looking, so it differs between clients, while winner and
        // awards are the server's for all.
        const bool won = c->net->local_team_id() == winner;
        EXPECT_EQ(c->match()->match_results().title, won ? "VICTORY" : "DEFEAT");
        EXPECT_EQ(c->match()->match_results().awards, server->match()->match_results().awards)
            << "a client's results card shows awards of its own making";
    }
}

TEST_P(OnlineMatch, AClientLeavingThroughThePauseMenuEndsItsSessionAndTheServerHearsIt) {
    Peer& leaver = *clients[0];
    // Sent in through the tree as a key press would be, so the match's own handling of pause runs
    // rather than a direct call to leave.
    leaver.tree.dispatch_input(InputEvent::action_event("pause_game", true));
    EXPECT_EQ(leaver.services.game->mode, Game::Mode::MENU);
    EXPECT_FALSE(leaver.services.game->is_online);
    EXPECT_TRUE(leaver.services.game->online_match_config.empty());
    EXPECT_EQ(leaver.net->peer, nullptr) << "the connection closes with the session";
    // The count falls from 3 to 2, the server and the remaining client.
    ASSERT_TRUE(pump([&] { return server->net->connected_peer_count() == 2; }, 10s));
    EXPECT_TRUE(clients[1]->services.game->is_online) << "the other client plays on";
}

TEST_P(OnlineMatch, EveryKindOfTerrainEditLeavesTheClientsTerrainsEqualToTheServers) {
    PixelTerrain* t = server->match()->terrain();
    // Edits are placed by fractions of the map, far enough apart to touch different ground, apart
    // from the girder and the last carve.
    const double w = t->width(), h = t->height();
    // Through the match's own rules: a blast carves, bomblets and all.
    WeaponRecord rocket;
    rocket.damage = 10.0;
    rocket.blast_radius = 60.0;
    server->match()->weapon_host().explode_at({w * 0.4, t->surface_y_at(w * 0.4)}, rocket, nullptr);
    t->fill_girder({w * 0.5, h * 0.3}, 120.0, 14.0, 0.3);
    t->carve_rect(Rect2{w * 0.6, t->surface_y_at(w * 0.6) - 10.0, 30.0, 60.0});
    t->add_circle({w * 0.7, h * 0.4}, 18.0);
    // Cuts the girder laid above at the same centre, so order matters: a client that carved first
    // and placed the girder afterwards would end with it whole.
    t->carve_circle({w * 0.5, h * 0.3}, 25.0);
    ASSERT_TRUE(pump([&] { return terrains_equal(); })) << "a client's terrain differs from the server's";
}

TEST_P(OnlineMatch, GirdersDrillingAndShotsPlayedByTheClientsLeaveEqualTerrains) {
    const std::uint64_t start = terrain_hash(*server->match()->terrain());
    // Gathers which kinds of edit the server really made, since a refused tool would leave equal
    // terrains and prove nothing.
    std::set<TerrainEdit::Kind> kinds;
    server->match()->terrain()->edited.connect([&kinds](const TerrainEdit& e) { kinds.insert(e.kind); });
    const char* plan[] = {"scaffold", "ribosome_drill", "spore_bazooka", "culture_grenade"};
    for (const char* weapon : plan) {
        // Each weapon gets a turn of its own, so the previous one must have ended and the next
        // creature must be ready.
        ASSERT_TRUE(pump([&] { return server->tm()->state == State::ACTIVE && server->active() != nullptr; }, 60s));
        // The turn's number is kept because state alone could not tell this turn from a later one
        // that is active too.
        const int turn = server->tm()->turn_count;
        Script script;
        Peer* owner = script_active_client(script);
        ASSERT_NE(owner, nullptr);
        script.select(weapon);
        script.fire(15);
        if (std::string(weapon) == "scaffold") {
            // Where the girder's own choice is refused, the player clicks a spot in the open.
            script.steps.resize(script.steps.size() + 120);
            // The spot is worked out now, 90 above where the creature stands, though the click
            // comes only after the blank steps.
            script.mark(server->active()->global_position() + Vec2{0.0, -90.0});
        }
        // A tool that places or digs by itself on a remote turn; the turn then runs to its end.
        ASSERT_TRUE(pump([&] { return server->tm()->turn_count != turn; }, 90s)) << weapon;
        // The script dies at the end of this pass, so the match must let go of its address before
        // another frame runs.
        owner->match()->set_team_intent_source(owner->net->local_team_id(), nullptr);
    }
    EXPECT_NE(terrain_hash(*server->match()->terrain()), start) << "the turns changed the ground";
    EXPECT_TRUE(kinds.count(TerrainEdit::Kind::GIRDER)) << "a girder was placed";
    EXPECT_TRUE(kinds.count(TerrainEdit::Kind::CARVE_RECT)) << "the drill dug";
    EXPECT_TRUE(kinds.count(TerrainEdit::Kind::CARVE_CIRCLE)) << "a shell blew";
    ASSERT_TRUE(pump([&] { return terrains_equal(); }));
    ASSERT_TRUE(pump([&] { return clients_agree_on_creatures(); }));
}

// Each test runs twice, and the name shows the transport in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Transports, OnlineMatch, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WebSocket" : "Enet"; });

// --- the wire forms ----------------------------------------------------------------------------

PlayerIntent with(std::function<void(PlayerIntent&)> set) {
    // Starts from a blank intent, so a test names only the controls it uses.
    PlayerIntent in;
    set(in);
    return in;
}

TEST(OnlineWire, AHoldInActiveChargesUpToItsCapAndFiresWithThePower) {
    // Carries the charge from one call to the next, so all calls for one player must share it and
    // come in order.
    online_wire::FireHold hold;
    const double dt = 1.0 / 60.0;
    nlohmann::json press = online_wire::intent_to_wire(with([](PlayerIntent& i) { i.fire_pressed = i.fire_held = true; }),
                                                       true, hold, dt);
    EXPECT_TRUE(press.value("charge_start", false));
    EXPECT_TRUE(press.value("charging", false));
    // The press step itself counts toward the charge: one step of a sixtieth of a second.
    EXPECT_DOUBLE_EQ(press.at("charge").get<double>(), dt);
    double last = 0.0;
    for (int i = 0; i < 120; ++i) {  // two seconds held
        const nlohmann::json held =
            online_wire::intent_to_wire(with([](PlayerIntent& in) { in.fire_held = true; }), true, hold, dt);
        EXPECT_FALSE(held.contains("fire"));
        last = held.at("charge").get<double>();
    }
    // With the press that is 121 steps, or about 2.02 s, yet the charge stays at 1.25.
    EXPECT_DOUBLE_EQ(last, 1.25);
    const nlohmann::json release =
        online_wire::intent_to_wire(with([](PlayerIntent& in) { in.fire_released = true; }), true, hold, dt);
    EXPECT_TRUE(release.value("fire", false));
    EXPECT_FALSE(release.contains("charging"));
    // The firing step carries the shot's power, which is 1.0 after the full hold, not the 1.25
    // reported while charging.
    EXPECT_DOUBLE_EQ(release.at("charge").get<double>(), 1.0);

    // A tap inside one step fires at the least power.
    const nlohmann::json tap = online_wire::intent_to_wire(
        with([](PlayerIntent& in) { in.fire_pressed = in.fire_released = true; }), true, hold, dt);
    // The same hold object is used again, so the least power here also shows that nothing of the
    // long charge before it was left over.
    EXPECT_TRUE(tap.value("charge_start", false));
    EXPECT_DOUBLE_EQ(tap.at("charge").get<double>(), 0.1);

    // Outside ACTIVE a press still travels (a walker to set off, a rope to let go), as itself.
    const nlohmann::json settle =
        online_wire::intent_to_wire(with([](PlayerIntent& in) { in.fire_pressed = in.fire_held = true; }), false, hold, dt);
    EXPECT_FALSE(settle.contains("charge_start"));
    EXPECT_FALSE(settle.contains("charge"));
    // The weapon list and the reason text are both optional; null is accepted for either.
    const auto back = online_wire::intent_from_wire(settle, Rect2{0, 0, 100, 100}, nullptr, nullptr);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->fire_pressed);
    EXPECT_TRUE(back->fire_held);
}

TEST(OnlineWire, IntentsRoundTripWithEveryControlAPlayerHas) {
    const PlayerIntent in = with([](PlayerIntent& i) {
        i.move_axis = -0.5;
        i.move_held = true;
        i.face = -1;
        i.jump = i.jump_held = i.backflip = true;
        i.aim_up = i.aim_up_pressed = true;
        i.weapon = "spore_bazooka";
        i.aim_point_set = true;
        i.aim_point = {10.0, 20.0};
        i.aim_stick = {0.5, -0.25};
        i.mark = i.unmark = i.cancel = i.skip = true;
    });
    online_wire::FireHold hold;
    const nlohmann::json wire = online_wire::intent_to_wire(in, true, hold, 1.0 / 60.0);
    const Weapons weapons;
    // The map must contain the aim point: (10, 20) lies within 400 by 400.
    const auto back = online_wire::intent_from_wire(wire, Rect2{0, 0, 400, 400}, &weapons, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, in);
    std::string why;
    // An empty object is refused rather than read as a blank intent, and the reason is filled in
    // when asked for.
    EXPECT_FALSE(online_wire::intent_from_wire(nlohmann::json::object(), Rect2{0, 0, 4, 4}, nullptr, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(online_wire::intent_from_wire(nlohmann::json::array({1}), Rect2{0, 0, 4, 4}, nullptr, nullptr));
    nlohmann::json nan_move = wire;
    // NaN compares false with any bound, so a plain test for too small or too large would let it
    // pass.
    nan_move["move"] = std::nan("");
    EXPECT_FALSE(online_wire::intent_from_wire(nan_move, Rect2{0, 0, 400, 400}, nullptr, nullptr));
}

TEST(OnlineWire, EditsAndBlastsRoundTripAndBadOnesAreRefused) {
    for (const TerrainEdit& e : {TerrainEdit::carve_circle({1, 2}, 3), TerrainEdit::carve_rect(Rect2{1, 2, 3, 4}),
                                 TerrainEdit::girder({5, 6}, 70, 8, 0.5),
                                 TerrainEdit::add_circle({1, 1}, 4, Color{0.5, 0.25, 0.125, 1.0})}) {
        const auto wire = online_wire::edit_to_wire(e);
        ASSERT_TRUE(wire);
        const auto back = online_wire::edit_from_wire(*wire, nullptr);
        ASSERT_TRUE(back);
        // The wire forms are compared, so whatever the form carries must survive being read and
        // written again.
        EXPECT_EQ(online_wire::edit_to_wire(*back), wire);
    }
    // Replacing the whole picture has no wire form, so the result is empty and callers must check
    // it.
    EXPECT_FALSE(online_wire::edit_to_wire(TerrainEdit::whole_image(Image(2, 2))));
    // A carve's missing radius is 20.
    EXPECT_DOUBLE_EQ(online_wire::edit_from_wire({{"type", "carve"}, {"x", 1}, {"y", 2}}, nullptr)->radius, 20.0);
    // Covers a wrong type, a negative width, missing fields, a colour cut short, an unknown kind
    // and a value that is no object.
    for (const nlohmann::json& bad : {nlohmann::json{{"type", "carve"}, {"r", "big"}},
                                      nlohmann::json{{"type", "rect"}, {"x", 1}, {"y", 1}, {"w", -3}, {"h", 1}},
                                      nlohmann::json{{"type", "girder"}, {"x", 1}},
                                      nlohmann::json{{"type", "add"}, {"x", 1}, {"y", 1}, {"r", 2}, {"color", {1, 2}}},
                                      nlohmann::json{{"type", "quake"}}, nlohmann::json(3)})
        EXPECT_FALSE(online_wire::edit_from_wire(bad, nullptr)) << bad.dump();

    // An enormous radius is cut to at most 400 and not refused, unlike a missing coordinate, which
    // is refused below.
    const auto blast = online_wire::blast_from_wire(online_wire::blast_to_wire({3, 4}, 1e9, true), nullptr);
    ASSERT_TRUE(blast);
    EXPECT_DOUBLE_EQ(blast->at.x, 3.0);
    EXPECT_DOUBLE_EQ(blast->at.y, 4.0);
    EXPECT_LE(blast->radius, 400.0);
    EXPECT_TRUE(blast->light);
    EXPECT_FALSE(online_wire::blast_from_wire({{"type", "blast"}, {"x", 1}}, nullptr));
}

TEST(RemoteIntentFeed, AGapRepeatsWhatIsHeldWithoutItsPressesAndALongQueueShedsStillSteps) {
    RemoteIntentFeed feed;
    PlayerIntent press;
    press.fire_pressed = press.fire_held = true;
    press.move_axis = 1.0;
    press.weapon = "spore_bazooka";
    feed.push(2, press);
    // A queued intent comes out exactly as it went in, its press and weapon included.
    EXPECT_EQ(feed.next_intent(2), press);
    // Nothing arrived for a step: still holding fire and the walk, but no second press.
    const PlayerIntent gap = feed.next_intent(2);
    EXPECT_TRUE(gap.fire_held);
    EXPECT_DOUBLE_EQ(gap.move_axis, 1.0);
    EXPECT_FALSE(gap.fire_pressed);
    EXPECT_TRUE(gap.weapon.empty());
    // Another team's queue is its own.
    EXPECT_EQ(feed.next_intent(3), PlayerIntent{});

    PlayerIntent still;
    still.move_axis = -1.0;
    PlayerIntent release;
    release.fire_released = true;
    feed.push(2, release);
    // One release and twice the limit of still steps go in. Only steps that change nothing may be
    // shed, so the release stays and is the first to come out.
    for (std::size_t i = 0; i < RemoteIntentFeed::MAX_QUEUED * 2; ++i) feed.push(2, still);
    EXPECT_EQ(feed.queued(2), RemoteIntentFeed::MAX_QUEUED) << "the release is kept, old still steps go";
    EXPECT_TRUE(feed.next_intent(2).fire_released);
    // A step that lets the keys go is a change, kept however long the queue: it is what lets a
    // creature walk again after its turn blocked the keys held from before.
    feed.clear();
    PlayerIntent walk;
    walk.move_axis = 1.0;
    walk.move_held = true;
    for (int i = 0; i < 10; ++i) feed.push(4, walk);
    // A single blank step sits between ten walking steps and three times the limit more, where
    // shedding by age alone would lose it.
    feed.push(4, PlayerIntent{});
    for (std::size_t i = 0; i < RemoteIntentFeed::MAX_QUEUED * 3; ++i) feed.push(4, walk);
    int let_go = 0;
    while (feed.queued(4) > 0) let_go += feed.next_intent(4).move_held ? 0 : 1;
    // Draining the queue must meet that blank step exactly once: zero means it was shed, more
    // means it was repeated.
    EXPECT_EQ(let_go, 1);
    feed.clear();
    EXPECT_EQ(feed.queued(2), 0u);
    // Clearing also forgets what was last held; otherwise this empty queue would repeat the old
    // walk as a gap does.
    EXPECT_EQ(feed.next_intent(2), PlayerIntent{});
}

}  // namespace
}  // namespace zorps
