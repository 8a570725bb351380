/*
 * Runs a match server without a lobby screen: it turns the command line and an optional
 * environment value into a port and transport, hosts on them and publishes a room. From then on
 * the network service's signals drive it. Roster changes are printed until enough peers are ready,
 * and then the match is configured, announced to the peers and added as a child node. Until that
 * start, process() prints a status line at intervals; _match_started ends those lines and keeps a
 * second match from starting.
 */
#include "server/server_main.hpp"

#include <charconv>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "services/game.hpp"
#include "services/net.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"

namespace zorps {

namespace {

// An optional sign and digits, nothing else; out-of-int values are not integers here either.
std::optional<int> parse_integer(std::string_view text) {
    // from_chars takes a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "80x" stops at the x and gives nothing, as does a number too
    // large for int.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view trim_blanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool is_port(int value) { return value >= 1 && value <= 65535; }

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed per line, so a log reading through a pipe gets each message at once.
    std::fflush(stdout);
}

}  // namespace

// Later options override earlier ones and unknown words are skipped. The port is not range-checked
// here: "--port 70000" is stored, and choose_server_port passes over it.
ServerArgs parse_server_args(const std::vector<std::string>& args) {
    ServerArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--enet") {
            out.use_websocket = false;
        } else if (arg == "--ws") {
            out.use_websocket = true;
        } else if (arg == "--port") {
            if (i + 1 >= args.size()) continue;
            // The next word is consumed whether or not it is a number.
            if (const auto port = parse_integer(args[++i])) out.port = port;
        } else if (arg == "--bind") {
            if (i + 1 < args.size()) out.bind_address = args[++i];
        } else if (arg.starts_with("--bind=")) {
            out.bind_address = arg.substr(7);
        } else if (arg.starts_with("--port=")) {
            if (const auto port = parse_integer(std::string_view(arg).substr(7))) out.port = port;
        }
    }
    return out;
}

// The environment value comes first, then the argument, then the transport's default. With " 8080
// " in the environment and --port 9000 the result is 8080; with "70000" there it is 9000.
int choose_server_port(const ServerArgs& args, const char* env_port) {
    if (env_port != nullptr) {
        if (const auto port = parse_integer(trim_blanks(env_port)); port && is_port(*port)) return *port;
    }
    if (args.port && is_port(*args.port)) return *args.port;
    return args.use_websocket ? Net::WS_PORT : Net::ENET_PORT;
}

ServerMain::ServerMain(std::vector<std::string> args, std::optional<std::string> env_port,
                       std::function<double()> clock)
    : _raw_args(std::move(args)), _env_port(std::move(env_port)), _clock(std::move(clock)) {
    set_name("ServerMain");
}

Net* ServerMain::_net() const { return services::net(*this); }

Node* ServerMain::match_node() const { return get_node<Node>(MATCH_NODE_NAME); }

void ServerMain::ready() {
    _args = parse_server_args(_raw_args);
    _port = choose_server_port(_args, _env_port ? _env_port->c_str() : nullptr);
    Net* net = _net();
    SceneTree* t = tree();
    const char* kind = _args.use_websocket ? "WS" : "UDP";
    // Set before host_match, which is given no address of its own.
    if (net) net->bind_address = _args.bind_address;
    // A missing network service counts as error 1, so past the failure branch net is never null.
    const int error = net ? net->host_match(_port, Net::MAX_PLAYERS, _args.use_websocket) : 1;
    if (error != 0) {
        std::fprintf(stderr, "DiveZUV could not bind port %d (error %d).\n", _port, error);
        std::fflush(stderr);
        say(std::string("DiveZUV server failed to start on ") + kind + " " + std::to_string(_port) + " (error " +
            std::to_string(error) + ").");
        // Exit code 1 lets whatever launched the server see that it did not start.
        if (t) t->quit(1);
        return;
    }
    const NodeHandlePtr me = handle();
    net->ready_roster_changed.connect(me, [this](int ready, int connected) { _on_ready_roster_changed(ready, connected); });
    net->peer_joined.connect(me, [this](int id) {
        say("DiveZUV peer " + std::to_string(id) + " joined the lobby.");
        _print_status();
    });
    net->peer_left.connect(me, [this](int id) {
        say("DiveZUV peer " + std::to_string(id) + " left the lobby.");
        _print_status();
    });
    net->set_player_name(NAME);
    // Over ENet no address of ours is known to be reachable from outside: an empty host lets
    // the lobby service fill in the address it saw the room come from.
    net->publish_room(ROOM_NAME, _args.use_websocket ? "relay" : "", _port, "intermediate", 0, _args.use_websocket);
    say(std::string("DiveZUV lobby listening on ") + (_args.use_websocket ? "WebSocket" : "UDP") + " " +
        std::to_string(_port) + ". Waiting for " + std::to_string(MIN_READY_PEERS) + " ready players.");
}

void ServerMain::process(double /*dt*/) {
    if (_match_started) return;
    const double now = _clock ? _clock() : 0.0;
    if (now - _last_status_at < STATUS_PERIOD_SEC) return;
    _last_status_at = now;
    _print_status();
}

void ServerMain::_print_status() {
    Net* net = _net();
    if (net == nullptr) return;
    say("DiveZUV lobby status: " + std::to_string(net->connected_peer_count()) + " connected, " +
        std::to_string(net->ready_peer_count()) + " ready; waiting for " + std::to_string(MIN_READY_PEERS) +
        " ready players.");
}

void ServerMain::_on_ready_roster_changed(int ready, int connected) {
    say("DiveZUV ready roster: " + std::to_string(ready) + "/" + std::to_string(connected) +
        " connected players are ready.");
    // Ready changes go on arriving during a match, so the flag is checked along with the count.
    if (!_match_started && ready >= MIN_READY_PEERS) _start_match();
}

void ServerMain::_start_match() {
    Net* net = _net();
    Game* game = services::game(*this);
    if (net == nullptr || game == nullptr) return;
    // Set only once both services are found: if one is missing, a later roster change can try
    // again.
    _match_started = true;
    // Also fills Net's peer_teams from the same table it writes into the config.
    const nlohmann::json config = net->build_match_config();
    const auto text_or = [&](const char* key, const char* fallback) {
        const auto it = config.find(key);
        return it != config.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    };
    const auto seed_it = config.find("seed");
    // A seed that is absent or not a whole number, such as 1.5 or "7", becomes 1.
    const std::int64_t seed = seed_it != config.end() && seed_it->is_number_integer() ? seed_it->get<std::int64_t>() : 1;
    // The game's state is filled in before the match node is created and added, so the node finds
    // it complete.
    game->online_match_config = config;
    game->is_online = true;
    game->current_scheme_id = text_or("scheme_id", "intermediate");
    game->current_map_theme = text_or("map_theme", "classic");
    // The cast keeps the bits of a negative seed: -1 becomes the largest 64-bit value.
    game->rng.set_seed(static_cast<std::uint64_t>(seed));
    net->begin_match(config);
    std::unique_ptr<Node> match = Screens::create(Game::SCENE_MATCH);
    // match_node() finds the match by this name, so both must use the same constant.
    match->set_name(MATCH_NODE_NAME);
    add_child(std::move(match));
    say("DiveZUV match started with config seed " + std::to_string(seed));
}

}  // namespace zorps
