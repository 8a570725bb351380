// The dedicated server's cost in a four-team online match: the authoritative match built and
// wired as `zorps --server` builds it (the game's services, the screen registry, its Net hosting
// on loopback, the match scene as the child "AuthoritativeMatch" of the first scene), stepped by
// the headless main loop at 60 frames a second of real time, with four real client Nets (one a
// team, three creatures each) playing their turns through intents and receiving every snapshot.
//
// The clients run in a process of their own, so the server's CPU figure (getrusage of this
// process over the measured stretch) holds the server's work alone, its helper threads included.
// The clients measure what arrives: every snapshot's frame as the transport carries it.
//
// ZORPS_BENCH_GAME_SECONDS sets the measured stretch of game time (180 unless told).

#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/online_match_bridge.hpp"
#include "net/online_wire.hpp"
#include "server/server_main.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {
namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using State = TurnMachine::State;

constexpr int TEAMS = 4;
constexpr int CREATURES = TEAMS * 3;

double game_seconds() {
    const char* text = std::getenv("ZORPS_BENCH_GAME_SECONDS");
    const double s = text != nullptr ? std::atof(text) : 0.0;
    return s >= 1.0 ? s : 180.0;
}

double load_average() {
    std::ifstream f("/proc/loadavg");
    double one = -1.0;
    f >> one;
    return one;
}

int free_port(bool websocket) {
    boost::asio::io_context ioc;
    const auto loopback = boost::asio::ip::make_address("127.0.0.1");
    if (websocket) {
        boost::asio::ip::tcp::acceptor a(ioc, {loopback, 0});
        return a.local_endpoint().port();
    }
    boost::asio::ip::udp::socket s(ioc, {loopback, 0});
    return s.local_endpoint().port();
}

// --- the clients' process ----------------------------------------------------------------------

// Sizes of snapshot frames: how many, their sum and the largest.
struct Sizes {
    long count = 0;
    double sum = 0.0;
    std::size_t max = 0;
    void add(std::size_t bytes) {
        ++count;
        sum += static_cast<double>(bytes);
        max = std::max(max, bytes);
    }
    double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

// A player whose client presses as a person would on their own turn: picks a weapon, walks a
// little, aims, holds fire for a charge and lets go, then steps back while the retreat lasts.
class ScriptedClient {
public:
    ScriptedClient(unsigned seed, bool websocket, int port) : _rng(seed) {
        tree.root().add_child(std::make_unique<Settings>("/nonexistent/zorps_bench/settings.cfg"));
        tree.root().add_child(std::make_unique<Game>());
        net = tree.root().add_child(std::make_unique<Net>());
        net->api_base = "http://127.0.0.1:9/zorps/api";
        net->match_state_received.connect([this](const json& m) { _on_state(m); });
        if (websocket) {
            net->ws_url = "ws://127.0.0.1:" + std::to_string(port) + "/zorps/ws";
            net->join_public_relay();
        } else {
            net->join_match("127.0.0.1", port);
        }
    }

    // One client frame: the transport, readiness, and on this client's turn one intent.
    void frame() {
        tree.step(1);
        if (!_readied && net->connected_peer_count() > 0 && net->local_peer_id() > 0) {
            net->set_ready(true);
            _readied = true;
        }
        const int team = net->local_team_id();
        if (team < 0 || _active_team != team) return;
        const auto state = static_cast<State>(_turn_state);
        if (state == State::ACTIVE && _plan_turn != _turn) _new_plan();
        if (state != State::ACTIVE && state != State::RETREAT) return;
        const PlayerIntent in = _intent(state);
        net->send_intent(online_wire::intent_to_wire(in, state == State::ACTIVE, _hold, SceneTree::PHYSICS_DT));
        ++intents_sent;
    }

    SceneTree tree;
    Net* net = nullptr;
    // What the first client measures of each snapshot frame.
    bool measures = false;
    Sizes all, twelve, bare;
    std::size_t most_items = 0;
    long blasts = 0, edits = 0, intents_sent = 0;

private:
    void _on_state(const json& m) {
        if (!m.is_object()) return;
        const std::string kind = m.value("type", "");
        if (kind == "blast") ++blasts;
        if (kind == "carve" || kind == "add" || kind == "rect" || kind == "girder") ++edits;
        if (kind != "snap") return;
        _turn_state = m.value("turn_state", 0);
        _turn = m.value("turn", -1);
        _active_team = m.value("active_team", -1);
        const std::string active_name = m.value("active_name", "");
        int alive = 0;
        if (const auto list = m.find("zorps"); list != m.end() && list->is_array())
            for (const json& z : *list) {
                if (z.value("alive", false)) ++alive;
                if (z.value("team", -2) == _active_team && z.value("name", "") == active_name)
                    _at = {z.value("x", _at.x), z.value("y", _at.y)};
            }
        if (!measures) return;
        // The frame as the server's transport carries it: the one remote call with the snapshot.
        const std::size_t bytes = net_calls::encode_call(net_calls::STATE, json::array({m})).size();
        all.add(bytes);
        if (alive != CREATURES) return;
        std::size_t items = 0;
        json without = m;
        for (const char* key : {"projectiles", "mines", "crates"}) {
            if (const auto list = m.find(key); list != m.end() && list->is_array()) items += list->size();
            without.erase(key);
        }
        most_items = std::max(most_items, items);
        twelve.add(bytes);
        // The same snapshot without its shells, mines and crates: the creatures' share.
        bare.add(net_calls::encode_call(net_calls::STATE, json::array({without})).size());
    }

    void _new_plan() {
        static const std::array<const char*, 7> weapons = {"spore_bazooka", "culture_grenade", "serum_shotgun",
                                                           "dynamite",      "ribosome_drill",  "spore_cluster",
                                                           "culture_mortar"};
        _plan_turn = _turn;
        _frame = 0;
        _retreat = 0;
        _hold = {};
        _weapon = weapons[_rng() % weapons.size()];
        _dir = _rng() % 2 == 0 ? 1.0 : -1.0;
        _walk = 5 + static_cast<int>(_rng() % 30);
        _aim = 5 + static_cast<int>(_rng() % 30);
        _aim_up = _rng() % 2 == 0;
        _charge = 10 + static_cast<int>(_rng() % 50);
    }

    PlayerIntent _intent(State state) {
        PlayerIntent in;
        in.weapon = _weapon;
        in.aim_point = _at;
        if (state == State::RETREAT) {
            // A few steps back from the shot, not off a ledge.
            if (_retreat++ < 20) {
                in.move_axis = -_dir;
                in.move_held = true;
            }
            return in;
        }
        // Nothing held at first: a creature ignores a walk key that was down as its turn began.
        // A weapon with shots left (the shotgun) is aimed and fired again after a pause.
        constexpr int SETTLE_FRAMES = 10, PAUSE_FRAMES = 40;
        const int walk_end = SETTLE_FRAMES + _walk;
        const int fire_at = walk_end + _aim;
        int f = _frame++;
        if (f >= fire_at + _charge + PAUSE_FRAMES) {
            _frame = walk_end;
            f = _frame++;
        }
        if (f < SETTLE_FRAMES) {
        } else if (f < walk_end) {
            in.move_axis = _dir;
            in.move_held = true;
        } else if (f < fire_at) {
            in.aim_up = _aim_up;
            in.aim_down = !_aim_up;
        } else if (f == fire_at) {
            in.fire_pressed = in.fire_held = true;
        } else if (f < fire_at + _charge) {
            in.fire_held = true;
        } else if (f == fire_at + _charge) {
            in.fire_released = true;
        }
        return in;
    }

    std::mt19937 _rng;
    bool _readied = false;
    int _turn_state = 0, _turn = -1, _active_team = -1;
    Vec2 _at{100.0, 100.0};
    int _plan_turn = -2, _frame = 0, _walk = 0, _aim = 0, _charge = 0, _retreat = 0;
    bool _aim_up = true;
    double _dir = 1.0;
    std::string _weapon;
    online_wire::FireHold _hold;
};

// True when `fd` was closed by the other end (or failed).
bool closed(int fd, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return false;
    char c = 0;
    return ::read(fd, &c, 1) <= 0;
}

// The clients' process: waits for the server to listen (one byte on `control`), then plays at
// 60 frames a second until `control` closes, and writes its figures to `report` as one line.
[[noreturn]] void run_clients(int control, int report, bool websocket, int port, double limit_s) {
    // The clients' lines would bury the benchmark's; their errors still reach standard error.
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDOUT_FILENO);
    set_log_sink([](LogLevel, std::string_view, std::string_view) {});
    char go = 0;
    pollfd p{control, POLLIN, 0};
    if (::poll(&p, 1, 60'000) <= 0 || ::read(control, &go, 1) != 1) ::_exit(2);
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (int i = 0; i < TEAMS; ++i) clients.push_back(std::make_unique<ScriptedClient>(1234u + 17u * i, websocket, port));
    clients.front()->measures = true;
    const auto tick = std::chrono::microseconds(16667);
    const auto end = Clock::now() + std::chrono::duration<double>(limit_s);
    auto next = Clock::now();
    while (Clock::now() < end && !closed(control, 0)) {
        for (auto& c : clients) c->frame();
        next += tick;
        std::this_thread::sleep_until(next);
        if (Clock::now() > next + std::chrono::milliseconds(250)) next = Clock::now();
    }
    const ScriptedClient& c = *clients.front();
    long intents = 0;
    for (auto& one : clients) intents += one->intents_sent;
    char line[512];
    const int n = std::snprintf(line, sizeof line,
                                "%ld %.3f %zu %ld %.3f %zu %ld %.3f %zu %zu %ld %ld %ld\n", c.all.count, c.all.mean(),
                                c.all.max, c.bare.count, c.bare.mean(), c.bare.max, c.twelve.count, c.twelve.mean(),
                                c.twelve.max, c.most_items, c.blasts, c.edits, intents);
    ::_exit(n > 0 && ::write(report, line, static_cast<std::size_t>(n)) == n ? 0 : 3);
}

// --- the server, in this process ---------------------------------------------------------------

double cpu_seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// Frames of the dedicated server's loop: headless, paced to the wall clock at 60 Hz.
void serve(SceneTree& tree, int frames) {
    LoopOptions loop;
    loop.headless = true;
    loop.real_time = true;
    loop.quit_after_frames = frames;
    run_main_loop(tree, loop);
}

bool serve_until(SceneTree& tree, double limit_s, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::duration<double>(limit_s);
    while (Clock::now() < end) {
        serve(tree, 1);
        if (done()) return true;
    }
    return false;
}

// The dedicated server's start of the match (ServerMain at its second ready player), here at
// the fourth so that every team is a player's.
MatchController* start_authoritative_match(Node& server_main, Net& net, Game& game) {
    const json config = net.build_match_config();
    game.online_match_config = config;
    game.is_online = true;
    game.current_scheme_id = config.value("scheme_id", "intermediate");
    game.current_map_theme = config.value("map_theme", "classic");
    game.rng.set_seed(static_cast<std::uint64_t>(config.value("seed", std::int64_t{1})));
    net.begin_match(config);
    std::unique_ptr<Node> match = Screens::create(Game::SCENE_MATCH);
    match->set_name(ServerMain::MATCH_NODE_NAME);
    return dynamic_cast<MatchController*>(server_main.add_child(std::move(match)));
}

struct ClientsProcess {
    pid_t pid = -1;
    int control = -1;  // ours to write; closing it stops the clients
    int report = -1;   // ours to read
    ~ClientsProcess() { stop(); }
    void stop() {
        if (control >= 0) ::close(control), control = -1;
        if (pid > 0) {
            int status = 0;
            for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            pid = -1;
        }
    }
    std::string read_report() {
        std::string out;
        char buf[512];
        for (;;) {
            pollfd p{report, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) break;
            const ssize_t n = ::read(report, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
};

void BM_DedicatedServerFourTeams(benchmark::State& state) {
    const bool websocket = state.range(0) == 1;
    const double measured_s = game_seconds();
    const int port = free_port(websocket);

    // The clients' process first, before this one holds any connection or thread of the server.
    int to_clients[2], from_clients[2];
    if (::pipe(to_clients) != 0 || ::pipe(from_clients) != 0) return state.SkipWithError("no pipe");
    std::fflush(nullptr);
    ClientsProcess clients;
    clients.pid = ::fork();
    if (clients.pid < 0) return state.SkipWithError("no fork");
    if (clients.pid == 0) {
        ::close(to_clients[1]);
        ::close(from_clients[0]);
        run_clients(to_clients[0], from_clients[1], websocket, port, measured_s + 240.0);
    }
    ::close(to_clients[0]);
    ::close(from_clients[1]);
    clients.control = to_clients[1];
    clients.report = from_clients[0];

    // The server process's set-up, as run_game and ServerMain do it.
    const auto dir = std::filesystem::temp_directory_path() / ("zorps_server_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    set_user_data_dir(dir);
    ::setenv("ZORPS_API_BASE", "http://127.0.0.1:9/zorps/api", 1);
    register_screens();
    SceneTree tree;
    AppOptions options;
    options.headless = true;
    options.server = true;
    ServiceChoices choices;
    DebugLog::Options log;
    log.file = dir / "zorps_debug.log";
    log.remote = false;
    log.echo_stdout = false;
    choices.log = log;
    create_services(tree, options, choices);
    Node* server_main = tree.set_current_scene(std::make_unique<Node>("ServerMain"));
    Net* net = services::net(tree);
    Game* game = services::game(tree);
    if (net == nullptr || game == nullptr || server_main == nullptr) return state.SkipWithError("no services");
    net->bind_address = "127.0.0.1";
    // One ground and turn order every run.
    net->unix_time = [] { return std::int64_t{1767225600}; };
    if (net->host_match(port, Net::MAX_PLAYERS, websocket) != 0) return state.SkipWithError("could not host");
    net->set_player_name(ServerMain::NAME);
    const char go = 'g';
    if (::write(clients.control, &go, 1) != 1) return state.SkipWithError("clients gone");

    if (!serve_until(tree, 60.0, [&] { return net->ready_peer_count() == TEAMS; }))
        return state.SkipWithError("the clients did not all ready up");
    MatchController* mc = start_authoritative_match(*server_main, *net, *game);
    if (mc == nullptr) return state.SkipWithError("no match scene");
    if (!serve_until(tree, 120.0, [&] {
            const TurnMachine* tm = mc->turn_machine();
            return mc->startup_finished() && tm != nullptr && tm->state == State::ACTIVE;
        }))
        return state.SkipWithError("the match never reached its first turn");
    auto* bridge = dynamic_cast<OnlineMatchBridge*>(mc->link());
    if (bridge == nullptr || !bridge->is_authority()) return state.SkipWithError("no server bridge");
    if (static_cast<int>(mc->creatures().size()) != CREATURES) return state.SkipWithError("not twelve creatures");
    long blasts = 0, edits = 0;
    mc->events.blasted.connect([&](Vec2, double, bool) { ++blasts; });
    if (PixelTerrain* terrain = mc->terrain()) terrain->edited.connect([&](const TerrainEdit&) { ++edits; });

    const int frames = static_cast<int>(measured_s / SceneTree::PHYSICS_DT + 0.5);
    const int turn_before = mc->turn_machine()->turn_count;
    const int snaps_before = bridge->snapshots_sent();
    const double load_before = load_average();
    rusage before{}, after{};
    Clock::time_point wall_start, wall_end;
    for (auto _ : state) {
        ::getrusage(RUSAGE_SELF, &before);
        wall_start = Clock::now();
        serve(tree, frames);
        wall_end = Clock::now();
        ::getrusage(RUSAGE_SELF, &after);
    }
    const double user = cpu_seconds(after.ru_utime) - cpu_seconds(before.ru_utime);
    const double sys = cpu_seconds(after.ru_stime) - cpu_seconds(before.ru_stime);
    const double played = frames * SceneTree::PHYSICS_DT;
    const double wall = std::chrono::duration<double>(wall_end - wall_start).count();
    int alive = 0;
    for (ZorpActor* z : mc->creatures()) alive += z->is_alive() ? 1 : 0;
    state.counters["game_s"] = played;
    state.counters["wall_s"] = wall;
    state.counters["user_cpu_pct"] = 100.0 * user / played;
    state.counters["sys_cpu_pct"] = 100.0 * sys / played;
    state.counters["cpu_pct"] = 100.0 * (user + sys) / played;
    state.counters["turns"] = mc->turn_machine()->turn_count - turn_before;
    state.counters["snaps_sent"] = bridge->snapshots_sent() - snaps_before;
    state.counters["intents_taken"] = bridge->intents_taken();
    state.counters["intents_dropped"] = bridge->intents_dropped();
    state.counters["blasts"] = static_cast<double>(blasts);
    state.counters["edits"] = static_cast<double>(edits);
    state.counters["alive_end"] = alive;
    state.counters["match_over"] = mc->turn_machine()->state == State::MATCH_OVER ? 1 : 0;
    state.counters["load1_start"] = load_before;
    state.counters["load1_end"] = load_average();

    // The clients stop and tell what reached them.
    ::close(clients.control);
    clients.control = -1;
    std::istringstream report(clients.read_report());
    long n_all = 0, n_bare = 0, n_listed = 0, c_blasts = 0, c_edits = 0, c_intents = 0;
    double mean_all = 0, mean_bare = 0, mean_listed = 0;
    std::size_t max_all = 0, max_bare = 0, max_listed = 0, most_items = 0;
    if (!(report >> n_all >> mean_all >> max_all >> n_bare >> mean_bare >> max_bare >> n_listed >> mean_listed >>
          max_listed >> most_items >> c_blasts >> c_edits >> c_intents))
        return state.SkipWithError("no report from the clients");
    clients.stop();
    // Every snapshot lists the twelve creatures, the dead ones too.
    state.counters["snaps_received"] = static_cast<double>(n_all);
    state.counters["snap_max_B"] = static_cast<double>(max_all);
    state.counters["snap_mean_B"] = mean_all;
    // Snapshots with all twelve creatures alive, as sent and without their lists of world objects.
    state.counters["snap12_n"] = static_cast<double>(n_listed);
    state.counters["snap12_max_B"] = static_cast<double>(max_listed);
    state.counters["snap12_mean_B"] = mean_listed;
    state.counters["snap12_no_items_max_B"] = static_cast<double>(max_bare);
    state.counters["snap12_no_items_mean_B"] = mean_bare;
    state.counters["snap12_most_items"] = static_cast<double>(most_items);
    state.counters["client_blasts"] = static_cast<double>(c_blasts);
    state.counters["client_edits"] = static_cast<double>(c_edits);
    state.counters["client_intents"] = static_cast<double>(c_intents);
    state.SetLabel(websocket ? "WebSocket" : "ENet");
    if (std::getenv("ZORPS_BENCH_KEEP") == nullptr) std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DedicatedServerFourTeams)
    ->ArgName("ws")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace zorps
