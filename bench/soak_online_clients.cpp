// The clients of the online soak (scripts/soak_online): several game peers in one process, each
// with its own services, Net and match scene, against a dedicated server on loopback. They join,
// ready up, play their turns with random controls in real time, and some leave and come back as
// watchers. At the end the peers still in the match must show one terrain and one set of
// creatures. Prints "SOAK key=value" lines; exit code 0 when nothing diverged.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/online_match_bridge.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/intent_source.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/match_services.hpp"
#include "tests/support/terrain_hash.hpp"

namespace zorps {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 7782;
    bool websocket = true;
    int clients = 6;
    // Match time to run for, counted from when a first peer has finished its match start-up;
    // joining and waiting come on top.
    double seconds = 60.0;
    // Seconds between a watcher's leaving and coming back.
    double churn = 20.0;
    unsigned seed = 1;
};

// A player who presses at random: walks, aims, now and then picks a weapon and fires.
class RandomPlayer : public IntentSource {
public:
    explicit RandomPlayer(unsigned seed) : _rng(seed) {}
    // Each plan is kept for 20 to 109 calls, counted down in _left, and a new one is drawn when
    // the count runs out. Plans 0 and 4 leave the controls alone, apart from the weapon that plan
    // 4 picks on its first call.
    PlayerIntent next_intent(int) override {
        PlayerIntent in;
        if (_left <= 0) {
            _plan = static_cast<int>(_rng() % 6);
            _left = 20 + static_cast<int>(_rng() % 90);
            if (_plan == 4) {
                static const char* weapons[] = {"spore_bazooka", "culture_grenade", "serum_shotgun", "dynamite",
                                                "skip_go", "scaffold", "ribosome_drill"};
                in.weapon = weapons[_rng() % 7];
            }
            // The press belongs to the first call of the plan only. With _left drawn as 20, fire
            // is held for 19 calls and released on the 20th, when _left reaches 0.
            if (_plan == 5) in.fire_pressed = true;
        }
        --_left;
        switch (_plan) {
            case 0: break;
            case 1: in.move_axis = 1.0; in.move_held = true; break;
            case 2: in.move_axis = -1.0; in.move_held = true; break;
            // Swaps direction every 15 calls: down while _left is 15 to 29, up from 14 to 0.
            case 3: in.aim_up = (_left / 15) % 2 == 0; in.aim_down = !in.aim_up; break;
            case 5: in.fire_held = _left > 0; in.fire_released = _left == 0; break;
            default: break;
        }
        return in;
    }

private:
    std::mt19937 _rng;
    int _plan = 0;
    // With plan 0 this makes the first 60 calls idle before anything is drawn.
    int _left = 60;
};

// One client with its own tree and services. The signal handlers capture this, so a Peer must stay
// at one address; run() keeps each behind a unique_ptr.
struct Peer {
    explicit Peer(const std::filesystem::path& user, unsigned seed) : player(seed) {
        std::filesystem::create_directories(user);
        game = testing::MatchServices::game_set(tree, user, false).game;
        net = services::net(tree);
        // A loopback address keeps API requests on this machine.
        net->api_base = "http://127.0.0.1:9/zorps/api";
        net->match_started.connect([this] { game->start_online_match(); });
        net->match_state_received.connect([this](const nlohmann::json& m) {
            if (!m.is_object() || m.value("type", "") != "snap") return;
            ++snapshots;
            // The size is measured by encoding the message again as a STATE call, not taken from
            // the bytes that arrived.
            const std::size_t bytes = net_calls::encode_call(net_calls::STATE, nlohmann::json::array({m})).size();
            const std::size_t creatures = m.contains("zorps") && m["zorps"].is_array() ? m["zorps"].size() : 0;
            if (bytes > max_snapshot_bytes) {
                max_snapshot_bytes = bytes;
                creatures_in_largest = creatures;
            }
        });
    }
    // Null whenever the current scene is not a match, as in the lobby or after a watcher has left.
    MatchController* match() const { return dynamic_cast<MatchController*>(tree.current_scene()); }
    bool in_match() const { return match() != nullptr && match()->startup_finished(); }
    void join(const Options& o) {
        if (o.websocket) {
            net->ws_url = "ws://127.0.0.1:" + std::to_string(o.port) + "/zorps/ws";
            net->join_public_relay();
        } else {
            net->join_match("127.0.0.1", o.port);
        }
        // Lets the main loop ready this peer again after a new connection.
        readied = false;
    }

    SceneTree tree;
    Game* game = nullptr;
    Net* net = nullptr;
    RandomPlayer player;
    bool readied = false;
    bool steered = false;
    long snapshots = 0;
    std::size_t max_snapshot_bytes = 0;
    std::size_t creatures_in_largest = 0;
};

using testing::terrain_hash;

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, so it is not read as an
        // option itself. A flag at the end of the line keeps its default, and text that is not a
        // number reads as 0.
        const auto next = [&](double fallback) { return i + 1 < argc ? std::atof(argv[++i]) : fallback; };
        if (a == "--port") o.port = static_cast<int>(next(o.port));
        else if (a == "--enet") o.websocket = false;
        else if (a == "--ws") o.websocket = true;
        else if (a == "--clients") o.clients = static_cast<int>(next(o.clients));
        else if (a == "--seconds") o.seconds = next(o.seconds);
        else if (a == "--churn") o.churn = next(o.churn);
        else if (a == "--seed") o.seed = static_cast<unsigned>(next(o.seed));
    }
    return o;
}

// Steps all peers in turn on one thread until the match time is used up, lets them settle, then
// compares them. Returns 0 when they agree, 1 when they differ, 2 when fewer than two are left to
// compare.
int run(const Options& o, const std::filesystem::path& dir) {
    set_user_data_dir(dir / "user");
    MatchController::register_screen();
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < o.clients; ++i) {
        // Multiplying by 101 keeps the players' seeds apart between runs: seed 1 with six clients
        // gives 101 to 106, seed 2 starts at 202.
        peers.push_back(std::make_unique<Peer>(dir / ("client" + std::to_string(i)), o.seed * 101u + i));
        peers.back()->join(o);
    }
    const auto tick = std::chrono::microseconds(16667);
    auto next = Clock::now();
    double match_seconds = 0.0;
    bool match_started = false;
    Clock::time_point match_start;
    double wall = 0.0;
    double since_churn = 0.0;
    int churned = 0;
    std::size_t churn_index = 0;
    bool over = false;
    double over_at = -1.0;
    // The cap ends the run even if no match ever starts. wall counts passes at 1/60 s each, not
    // measured time, so the default 60 s allows about 39,600 passes.
    while (wall < o.seconds + 600.0) {
        for (auto& p : peers) {
            p->tree.step(1);
            // Ready is sent once per join, and only when the connection has given the peer an id
            // and no match is running.
            if (!p->readied && p->net->connected_peer_count() > 0 && p->net->local_peer_id() > 0 &&
                !p->net->match_in_progress) {
                p->net->set_ready(true);
                p->readied = true;
            }
            MatchController* mc = p->match();
            // The controller is handed a pointer to the player once, after start-up and once a
            // team is known. Peers without a team are never steered and stay watchers.
            if (mc != nullptr && mc->startup_finished() && !p->steered && p->net->local_team_id() >= 0) {
                mc->set_team_intent_source(p->net->local_team_id(), &p->player);
                p->steered = true;
            }
        }
        wall += 1.0 / 60.0;
        Peer* lead = nullptr;
        // The last peer found in the match leads, so the lead can change as watchers come and go.
        for (auto& p : peers)
            if (p->in_match()) lead = p.get();
        if (lead != nullptr) {
            // Match time is wall time: the server plays in real time whether or not we keep up.
            if (!match_started) {
                match_started = true;
                match_start = Clock::now();
            }
            match_seconds = std::chrono::duration<double>(Clock::now() - match_start).count();
            if (lead->match()->results_shown() && !over) {
                over = true;
                over_at = match_seconds;
            }
        }
        // A finished match stays in place on every peer, as on the dedicated server, and the
        // session goes on around it (snapshots, watchers coming and going) for the whole run.
        if (match_seconds >= o.seconds) break;
        // The peers without a team come and go, and ready up again each time they are back.
        since_churn += 1.0 / 60.0;
        // The count also runs before the match, so the first change can come as soon as there is a
        // lead. It restarts even when no watcher is found.
        if (lead != nullptr && since_churn >= o.churn) {
            since_churn = 0.0;
            // The search starts after the peer changed last, so watchers take turns. If peers 4
            // and 5 are the watchers, 4 leaves, 5 leaves, 4 returns, then 5 returns.
            for (std::size_t k = 0; k < peers.size(); ++k) {
                Peer& p = *peers[(churn_index + k) % peers.size()];
                if (p.net->local_team_id() >= 0) continue;
                if (p.net->peer) {
                    // A watcher leaves as the pause menu's exit does: the connection, then the match.
                    p.net->disconnect_match();
                    p.game->clear_online_session();
                    // With a plain node as the scene, match() is null, so this peer can neither
                    // lead nor be compared until it is back in a match.
                    p.tree.change_scene(std::make_unique<Node>("Lobby"));
                } else {
                    p.join(o);
                }
                ++churned;
                churn_index = (churn_index + k + 1) % peers.size();
                break;
            }
        }
        // Passes are timed against a fixed schedule, so a slow one is made up by shorter sleeps
        // after it.
        next += tick;
        std::this_thread::sleep_until(next);
        // More than 250 ms behind, about 15 passes, the backlog is dropped instead of being run
        // off in a burst.
        if (Clock::now() > next + std::chrono::milliseconds(250)) next = Clock::now();
    }

    // The players stop; the last snapshots come in.
    for (auto& p : peers)
        if (MatchController* mc = p->match(); mc != nullptr && p->steered) {
            // The player is destroyed before the tree, being declared after it, so the controller
            // must let go of it first.
            mc->set_team_intent_source(p->net->local_team_id(), nullptr);
            p->player = RandomPlayer(0);
        }
    // The sleep matters as much as the steps: it gives the server's messages real time to arrive,
    // a little over a second in all.
    for (int i = 0; i < 60; ++i) {
        for (auto& p : peers) p->tree.step(1);
        std::this_thread::sleep_for(tick);
    }
    std::vector<Peer*> in_match;
    for (auto& p : peers)
        if (p->in_match()) in_match.push_back(p.get());
    int divergent = 0;
    // Every other peer is held against the first. divergent counts differences, not peers: one
    // with other terrain and two displaced creatures adds 3.
    for (std::size_t i = 1; i < in_match.size(); ++i) {
        MatchController& a = *in_match[0]->match();
        MatchController& b = *in_match[i]->match();
        if (terrain_hash(*a.terrain()) != terrain_hash(*b.terrain())) ++divergent;
        for (ZorpActor* z : a.creatures()) {
            bool found = false;
            // Creatures are paired by team and name, as each peer has its own objects. Positions
            // may differ by up to 0.01.
            for (ZorpActor* w : b.creatures())
                if (w->team_id() == z->team_id() && w->zorp_name() == z->zorp_name()) {
                    found = true;
                    if (w->global_position().distance_to(z->global_position()) > 0.01 || w->is_alive() != z->is_alive())
                        ++divergent;
                }
            if (!found) ++divergent;
        }
    }
    std::size_t max_bytes = 0, creatures = 0;
    long snapshots = 0;
    for (auto& p : peers) {
        snapshots += p->snapshots;
        // The creature count comes from the same peer as the largest size, so the two printed
        // values belong together.
        if (p->max_snapshot_bytes > max_bytes) {
            max_bytes = p->max_snapshot_bytes;
            creatures = p->creatures_in_largest;
        }
    }
    std::printf("SOAK match_seconds=%.1f\n", match_seconds);
    std::printf("SOAK match_over=%d\n", over ? 1 : 0);
    // Stays at -1.0 when the results were never shown.
    std::printf("SOAK match_over_at=%.1f\n", over_at);
    std::printf("SOAK peers_in_match=%zu\n", in_match.size());
    std::printf("SOAK churned=%d\n", churned);
    std::printf("SOAK snapshots=%ld\n", snapshots);
    std::printf("SOAK max_snapshot_bytes=%zu creatures=%zu\n", max_bytes, creatures);
    std::printf("SOAK divergent=%d\n", divergent);
    std::fflush(stdout);
    // With fewer than two peers nothing was compared and divergent is 0, which would otherwise
    // pass as agreement.
    if (in_match.size() < 2) return 2;
    return divergent == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zorps

int main(int argc, char** argv) {
    const zorps::Options o = zorps::parse(argc, argv);
    // Each client's user folder is made below this one, so runs at the same time need different
    // values.
    const char* dir = std::getenv("ZORPS_SOAK_DIR");
    const std::filesystem::path base = dir != nullptr ? std::filesystem::path(dir)
                                                      : std::filesystem::temp_directory_path() / "zorps_soak_clients";
    return zorps::run(o, base);
}
