/*
 * Runs one transport at a time, as host or client, and turns its events into state changes and
 * signals. Each frame poll_transport drains the events into _handle_event, and messages go on to
 * _handle_message, which checks, relays and then applies them. The host owns the names and the
 * ready set: clients send requests to it and learn the names and the match configuration from what
 * it broadcasts. Every change of transport raises _peer_generation, which stops the event loop
 * from serving an old one. Lobby requests run beside this over HTTP and outlive a disconnect, but
 * not the node's stay in the tree.
 */
#include "services/net.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/http/http_client.hpp"
#include "engine/net/enet_peer.hpp"
#include "engine/net/net_error.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/net_calls.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"

namespace zorps {

namespace {

using Type = TransportEvent::Type;

// Monotonic time for the call budgets, so a change of the system clock can neither stretch nor cut
// short a window.
double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void print_line(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed at once so that a program reading the output through a pipe sees the line without
    // delay.
    std::fflush(stdout);
}

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one look the same to callers, so both fall through to the
    // next source.
    return v ? std::string(v) : std::string();
}

// An integer-keyed table as the wire brings it (decimal keys), back to integers.
std::map<int, nlohmann::json> int_keyed(const nlohmann::json& table) {
    std::map<int, nlohmann::json> out;
    if (!table.is_object()) return out;
    for (const auto& [key, value] : table.items()) {
        char* end = nullptr;
        const long id = std::strtol(key.c_str(), &end, 10);
        // Keys that are not wholly a number in range are skipped: "12" is kept, while "" and "12a"
        // are dropped. The bounds are tested before the narrowing to int.
        if (end == key.c_str() || *end != '\0' || id < -2147483647L || id > 2147483647L) continue;
        out[static_cast<int>(id)] = value;
    }
    return out;
}

}  // namespace

Net::Net() : Node(NAME) {
    // A paused match still hears its peers.
    set_process_mode(ProcessMode::ALWAYS);
    // Wall-clock time, unlike steady_seconds, because it feeds the match seed and should differ
    // between runs.
    unix_time = [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    };
}

Net::~Net() {
    if (peer) peer->close();
}

void Net::ready() {
    if (SceneTree* t = tree()) {
        api_base = services::api_base(*t);
        const Settings* settings = services::settings(*t);
        const std::string env_relay = env_or_empty("ZORPS_RELAY_URL");
        const std::string saved_relay = settings ? settings->relay_url : std::string();
        // The environment wins over the saved setting, and the URL derived from api_base is the
        // last resort, so api_base must be set before this line. The player name below follows the
        // same order and ends at DEFAULT_NAME when both sources are empty.
        ws_url = !env_relay.empty() ? env_relay : !saved_relay.empty() ? saved_relay : relay_url_for(api_base);
        const std::string env_name = env_or_empty("ZORPS_PLAYER_NAME");
        set_player_name(!env_name.empty() ? env_name : settings ? settings->player_name : std::string());
    }
}

void Net::process(double) { poll_transport(); }

void Net::exit_tree() {
    if (SceneTree* t = tree()) {
        HttpClient& http = t->extension<HttpClient>();
        // Requests still running hold a callback into this node, so they are cancelled while the
        // tree, and with it the HTTP client, can still be reached.
        for (const std::uint64_t id : _lobby_requests) http.cancel(id);
    }
    _lobby_requests.clear();
}

std::string Net::relay_url_for(const std::string& base) {
    std::string_view rest = base;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    const std::size_t slash = rest.find('/');
    // Without a slash `slash` is npos and substr takes the whole rest. A base of host:8443/api
    // gives the authority host:8443; the base's own scheme is dropped, and the result is wss
    // whatever it was. An empty authority falls back to the local machine.
    std::string authority(rest.substr(0, slash));
    if (authority.empty()) authority = "127.0.0.1";
    return "wss://" + authority + RELAY_PATH;
}

std::uint32_t Net::hash_ready_order(const std::vector<int>& ids) {
    std::uint32_t h = 2166136261u;
    for (const int id : ids) {
        const auto u = static_cast<std::uint32_t>(id);
        for (int i = 0; i < 4; ++i) {
            // Shifting takes the low byte first on every platform, so machines of different byte
            // order get the same hash. The order of the ids matters, and an empty list returns the
            // starting value unchanged.
            h ^= (u >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    }
    return h;
}

void Net::_log(bool warning, const std::string& text) const {
    DebugLog* log = tree() ? services::debug_log(*tree()) : nullptr;
    // Outside the tree, or without the debug log service, the message still reaches the engine
    // log.
    if (log == nullptr) {
        engine_log(warning ? LogLevel::Warning : LogLevel::Info, "net", text);
        return;
    }
    warning ? log->warn("net", text) : log->info("net", text);
}

// Mirrors the connection into the Game service. Going offline clears the whole online session
// there instead of just resetting the flag; without a Game service nothing happens.
void Net::_set_online(bool on) {
    Game* game = tree() ? services::game(*tree()) : nullptr;
    if (game == nullptr) return;
    if (on)
        game->is_online = true;
    else
        game->clear_online_session();
}

// --- names and counts ---

void Net::set_player_name(const std::string& name) {
    // Changes the local name only. During a match announce_name must follow, or the other peers
    // keep the old one.
    const std::string cleaned = net_calls::clean_text(name, net_calls::MAX_NAME_CHARS);
    player_name = cleaned.empty() ? DEFAULT_NAME : cleaned;
}

// The transport lists the remote peers, so one is added for this machine: a host with two clients
// reports 3. Without a transport the count is 0.
int Net::connected_peer_count() const { return peer ? static_cast<int>(peer->peer_ids().size()) + 1 : 0; }

int Net::local_peer_id() const { return peer ? peer->unique_id() : 0; }

int Net::local_team_id() const {
    const auto it = peer_teams.find(local_peer_id());
    // -1 means no team, as for a peer that was not ready when the teams were dealt, or before any
    // configuration arrived.
    return it == peer_teams.end() ? -1 : it->second;
}

std::string Net::_name_of(int peer_id) const {
    const auto it = peer_names.find(peer_id);
    return it != peer_names.end() ? it->second : "Player " + std::to_string(peer_id);
}

// --- connecting ---

void Net::_install(std::unique_ptr<TransportPeer> transport) {
    // Takes ownership of the transport. Budgets are keyed by peer id, and ids belong to one
    // transport, so the old counts must not carry over to the new one.
    peer = std::move(transport);
    ++_peer_generation;
    _budgets.clear();
}

int Net::host_match(int port, int max_players, bool use_websocket) {
    // The old session is closed first, so its listeners hear disconnected_from_match even if
    // hosting then fails.
    disconnect_match();
    using_websocket = use_websocket;
    // A port of 0 or less picks the default of the chosen transport: host_match(0, 6, true)
    // listens on 7782, host_match(0) on 7777.
    const int chosen = port > 0 ? port : use_websocket ? WS_PORT : ENET_PORT;
    int error = 0;
    std::unique_ptr<TransportPeer> transport;
    if (use_websocket) {
        // The Part sets no limit on WebSocket clients; an open port must not take unbounded ones.
        transport = create_websocket_server(chosen, MAX_WS_CLIENTS, bind_address, error, net_calls::MAX_FRAME_BYTES);
    } else {
        transport = EnetPeer::create_server(chosen, max_players, bind_address, error, net_calls::MAX_FRAME_BYTES);
    }
    if (!transport) {
        using_websocket = false;
        // Callers take 0 as success, so a failure that left no code of its own is reported as
        // FAILED.
        return error != 0 ? error : net_error_code(NetError::FAILED);
    }
    listen_port = chosen;
    _install(std::move(transport));
    is_server = true;
    ready_peers.clear();
    peer_names.clear();
    peer_teams.clear();
    match_config = nlohmann::json::object();
    match_in_progress = false;
    _set_online(true);
    // The host never sends itself a hello, so it enters its own name here. The entry must exist
    // before the signal, whose listeners run at once and may read the table.
    peer_names[TransportPeer::SERVER_ID] = player_name;
    connected_to_match.emit();
    return 0;
}

int Net::join_match(const std::string& address, int port) {
    disconnect_match();
    int error = 0;
    auto transport = EnetPeer::create_client(address, port, error, net_calls::MAX_FRAME_BYTES);
    return _become_client(std::move(transport), false, error);
}

int Net::join_public_relay() {
    disconnect_match();
    int error = 0;
    auto transport = create_websocket_client(ws_url, error, websocket_options, net_calls::MAX_FRAME_BYTES);
    return _become_client(std::move(transport), true, error);
}

int Net::_become_client(std::unique_ptr<TransportPeer> transport, bool websocket, int error) {
    // The flag is set before the failure return, so a failed join leaves it false. A success here
    // only means that the attempt has begun; connected_to_match follows when the transport reports
    // CONNECTED.
    using_websocket = websocket && transport != nullptr;
    if (!transport) return error != 0 ? error : net_error_code(NetError::FAILED);
    _install(std::move(transport));
    is_server = false;
    match_in_progress = false;
    _set_online(true);
    return 0;
}

// Returns every session field to its offline value before raising the signal, so listeners already
// see the offline state. It also runs, and signals, when nothing was connected. Clearing room_id
// stops further player counts from going to the lobby, while last_room and rooms_cache are kept.
void Net::disconnect_match() {
    if (peer) peer->close();
    peer.reset();
    ++_peer_generation;
    is_server = false;
    using_websocket = false;
    room_id.clear();
    ready_peers.clear();
    peer_names.clear();
    peer_teams.clear();
    match_config = nlohmann::json::object();
    match_in_progress = false;
    _budgets.clear();
    _set_online(false);
    disconnected_from_match.emit();
}

// --- sending ---

void Net::_send(int target, const char* call, nlohmann::json args) {
    // Without a transport the call is dropped silently, so broadcast_chat and others may be called
    // offline.
    if (!peer) return;
    const NetBytes frame = net_calls::encode_call(call, std::move(args));
    if (!peer->send(target, frame)) _log(true, std::string("could not send ") + call);
}

void Net::_send_names(int target) {
    // Starts as an object so that an empty table is sent as {} and not as null. JSON keys are
    // strings, so the ids are written in decimal and int_keyed turns them back on arrival.
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [id, name] : peer_names) table[std::to_string(id)] = name;
    _send(target, net_calls::PEER_NAMES, nlohmann::json::array({table}));
}

void Net::announce_name() {
    if (is_server) {
        peer_names[TransportPeer::SERVER_ID] = player_name;
        _send_names(TransportPeer::TARGET_ALL);
        peer_names_changed.emit();
        return;
    }
    // A client does not touch its own table. It sends its name to the host, which cleans it and
    // sends the full table back to all, and only then does peer_names change here.
    if (peer) _send(TransportPeer::SERVER_ID, net_calls::HELLO, nlohmann::json::array({player_name}));
}

void Net::set_ready(bool ready) {
    if (is_server) {
        _mark_ready(TransportPeer::SERVER_ID, ready);
        return;
    }
    // A client's wish is only a request: the host records it in _mark_ready, and the client's
    // ready_peers stays as it is.
    if (peer) _send(TransportPeer::SERVER_ID, net_calls::SET_READY, nlohmann::json::array({ready}));
}

void Net::_mark_ready(int peer_id, bool ready) {
    if (!is_server || peer_id <= 0) return;
    if (ready)
        ready_peers.insert(peer_id);
    else
        ready_peers.erase(peer_id);
    // Raised even when the set did not change, for example when a peer says it is ready twice.
    ready_roster_changed.emit(ready_peer_count(), connected_peer_count());
}

void Net::broadcast_chat(const std::string& text) {
    const std::string line = net_calls::clean_text(text, net_calls::MAX_CHAT_CHARS);
    if (line.empty()) return;
    // Raises no chat_message here for the sender's own line, so a chat view has to add that
    // itself.
    _send(TransportPeer::TARGET_ALL, net_calls::CHAT, nlohmann::json::array({player_name, line}));
}

void Net::send_intent(const nlohmann::json& intent) {
    if (is_server) {
        // The host's own intent takes the shape that _handle_message gives to a client's, so
        // listeners treat both alike and tell them apart by "from".
        match_state_received.emit(nlohmann::json{{"type", "intent"}, {"intent", intent}, {"from", TransportPeer::SERVER_ID}});
        return;
    }
    if (peer) _send(TransportPeer::SERVER_ID, net_calls::INTENT, nlohmann::json::array({intent}));
}

void Net::broadcast_state(nlohmann::json state) {
    if (!is_server) return;
    _send(TransportPeer::TARGET_ALL, net_calls::STATE, nlohmann::json::array({std::move(state)}));
}

// --- the match ---

nlohmann::json Net::build_match_config() {
    // The set iterates in ascending id order, so teams follow the ids and not the order of getting
    // ready: ready peers 1, 1234 and 99 become teams 1 (peer 1), 2 (peer 99) and 3 (peer 1234). A
    // fifth ready peer and later ones get no team, though their ids still enter the hash.
    const std::vector<int> order(ready_peers.begin(), ready_peers.end());
    peer_teams.clear();
    nlohmann::json teams = nlohmann::json::array();
    for (std::size_t i = 0; i < order.size() && i < 4; ++i) {
        const int id = order[i];
        const int team_id = static_cast<int>(i) + 1;
        peer_teams[id] = team_id;
        const auto name = peer_names.find(id);
        teams.push_back({{"id", team_id},
                         {"name", name != peer_names.end() ? name->second : "Scientist " + std::to_string(team_id)},
                         {"color_index", static_cast<int>(i)},
                         {"zorp_names", {"Alpha", "Beta", "Gamma"}},
                         {"is_ai", false},
                         {"peer_id", id}});
    }
    const std::uint32_t hash = order.empty() ? 1u : hash_ready_order(order);
    // Mixes the time with the ready peers. With nobody ready the hash is 1, so a time of 1000
    // gives 1000 ^ 1 = 1001. The same peers in the same second give the same seed.
    const std::int64_t seed = (unix_time ? unix_time() : 0) ^ static_cast<std::int64_t>(hash);
    std::string layout = layout_for_seed ? layout_for_seed(seed) : std::string();
    if (layout.empty()) layout = "twin_shores";
    // Theme and weather are drawn from this one generator, theme first. Swapping the draws, or
    // adding one between them, changes what a given seed produces.
    RandomNumberGenerator generator(static_cast<std::uint64_t>(seed ^ 917341));
    std::string theme = "classic";
    if (!map_theme_ids.empty())
        theme = map_theme_ids[static_cast<std::size_t>(generator.randi_range(0, static_cast<int>(map_theme_ids.size()) - 1))];
    const std::string weather = pick_weather ? pick_weather(generator) : std::string("clear");
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [id, team] : peer_teams) table[std::to_string(id)] = team;
    return nlohmann::json{{"seed", seed},       {"scheme_id", "intermediate"}, {"map_theme", theme},
                          {"layout_id", layout}, {"weather", weather},         {"teams", teams},
                          {"peer_teams", table}, {"relay", using_websocket}};
}

void Net::begin_match(const nlohmann::json& config) {
    // Only the host starts a match, and only once until match_in_progress is cleared. An empty or
    // non-object argument keeps the match_config already stored.
    if (!is_server || match_in_progress) return;
    if (config.is_object() && !config.empty()) match_config = config;
    match_in_progress = true;
    // The configuration goes out before the start call, because a client raises match_started as
    // soon as that call is handled and its listeners may need the teams.
    _send(TransportPeer::TARGET_ALL, net_calls::MATCH_CONFIG, nlohmann::json::array({match_config}));
    _send(TransportPeer::TARGET_ALL, net_calls::MATCH_STARTED, nlohmann::json::array());
    match_started.emit();
}

// --- what the transport reports ---

void Net::poll_transport() {
    if (!peer) return;
    // The raw pointer is used after a handler has run only if the loop's generation test passed.
    // Testing peer alone would not do, since a handler may have installed a new transport in its
    // place.
    TransportPeer* transport = peer.get();
    const std::uint64_t generation = _peer_generation;
    transport->poll();
    TransportEvent event;
    // A handler may replace or drop the transport; its remaining events then belong to no one.
    while (peer && _peer_generation == generation && transport->pop_event(event)) _handle_event(event);
}

void Net::_handle_event(TransportEvent& event) {
    switch (event.type) {
        case Type::CONNECTED:
            // On a client this sends the hello that puts its name into the host's table.
            announce_name();
            connected_to_match.emit();
            break;
        case Type::CONNECTION_FAILED:
            peer.reset();
            // Ends the loop in poll_transport, whose transport pointer is no longer valid after
            // the reset.
            ++_peer_generation;
            using_websocket = false;
            disconnected_from_match.emit();
            break;
        case Type::SERVER_LOST:
            peer.reset();
            ++_peer_generation;
            match_in_progress = false;
            using_websocket = false;
            disconnected_from_match.emit();
            break;
        case Type::PEER_CONNECTED:
            print_line("DiveZUV peer connected: " + std::to_string(event.peer));
            peer_joined.emit(event.peer);
            // The ready set is kept on the host, so a client reports 0 here.
            ready_roster_changed.emit(is_server ? ready_peer_count() : 0, connected_peer_count());
            // The signals above run their listeners at once, and one of them may have called
            // disconnect_match, so the transport is tested again before sending.
            if (is_server && peer) {
                _send_names(event.peer);
                update_room_players(connected_peer_count());
            }
            break;
        case Type::PEER_DISCONNECTED: _peer_gone(event.peer); break;
        case Type::MESSAGE: _handle_message(event); break;
    }
}

void Net::_peer_gone(int id) {
    print_line("DiveZUV peer disconnected: " + std::to_string(id));
    ready_peers.erase(id);
    peer_names.erase(id);
    peer_teams.erase(id);
    // Drops the budgets of every call this peer made, so the map does not grow with each peer that
    // comes and goes.
    for (auto it = _budgets.begin(); it != _budgets.end();) it = it->first.first == id ? _budgets.erase(it) : std::next(it);
    peer_left.emit(id);
    ready_roster_changed.emit(is_server ? ready_peer_count() : 0, connected_peer_count());
    if (is_server && peer) {
        _send_names(TransportPeer::TARGET_ALL);
        update_room_players(connected_peer_count());
    }
}

bool Net::_within_budget(int peer_id, const std::string& call) {
    Budget& b = _budgets[{peer_id, call}];
    const double now = steady_seconds();
    // A window opens with the first call after the last one ran out, not on whole seconds. Within
    // it 20 calls pass, the 21st is dropped with one warning, and later ones are dropped silently
    // until a second has gone by. Each kind of call has its own count.
    if (b.window_start < 0.0 || now - b.window_start >= 1.0) {
        b.window_start = now;
        b.used = 0;
        b.warned = false;
    }
    if (b.used < CALLS_PER_SECOND) {
        ++b.used;
        return true;
    }
    if (!b.warned) {
        b.warned = true;
        _log(true, "peer " + std::to_string(peer_id) + " sends " + call + " too fast; dropping the rest of this second");
    }
    return false;
}

void Net::_handle_message(TransportEvent& event) {
    const int from = event.peer;
    std::string why;
    const std::optional<net_calls::Call> call = net_calls::decode_call(event.data, &why);
    if (!call) {
        _log(true, "dropped a frame from peer " + std::to_string(from) + ": " + why);
        // A peer that speaks garbage or another protocol is not kept.
        if (is_server && peer) peer->disconnect_peer(from);
        return;
    }
    const net_calls::CallSpec& spec = *call->spec;
    // On the host every sender is a client, so a server-only call arriving there is refused and,
    // as this comes before the relay step, never passed on.
    if (spec.server_only && from != TransportPeer::SERVER_ID) {
        _log(true, "refused " + call->name + " from peer " + std::to_string(from) + ": only the server sends it");
        return;
    }
    if (spec.rate_limited && !_within_budget(from, call->name)) return;
    // Comes after the budget check, so calls over the limit are not relayed either. A message for
    // all is relayed, if its kind allows, and also handled here; one addressed to another client
    // ends here for the host.
    if (is_server && event.target != TransportPeer::SERVER_ID) {
        if (spec.for_other_clients) peer->relay(event);
        if (event.target != TransportPeer::TARGET_ALL) return;
    }
    // The arguments are indexed and converted below without further tests, which relies on
    // decode_call having checked their number and types.
    const nlohmann::json& args = call->args;
    const std::string& name = call->name;
    if (name == net_calls::HELLO) {
        if (!is_server) return;
        const std::string cleaned = net_calls::clean_text(args[0].get<std::string>(), net_calls::MAX_NAME_CHARS);
        peer_names[from] = cleaned.empty() ? "Player " + std::to_string(from) : cleaned;
        _send_names(TransportPeer::TARGET_ALL);
        peer_names_changed.emit();
    } else if (name == net_calls::PEER_NAMES) {
        // The host sends the complete table each time, so replacing it also removes players who
        // have left.
        peer_names.clear();
        for (const auto& [id, value] : int_keyed(args[0])) {
            const std::string cleaned = net_calls::clean_text(value.get<std::string>(), net_calls::MAX_NAME_CHARS);
            peer_names[id] = cleaned.empty() ? "Player " + std::to_string(id) : cleaned;
        }
        peer_names_changed.emit();
    } else if (name == net_calls::CHAT) {
        const std::string text = net_calls::clean_text(args[1].get<std::string>(), net_calls::MAX_CHAT_CHARS);
        // The name shown comes from the table built from the host's data; the name sent along in
        // args[0] is not used.
        if (!text.empty()) chat_message.emit(_name_of(from), text);
    } else if (name == net_calls::INTENT) {
        if (!is_server) return;
        match_state_received.emit(nlohmann::json{{"type", "intent"}, {"intent", args[0]}, {"from", from}});
    } else if (name == net_calls::SET_READY) {
        if (is_server) _mark_ready(from, args[0].get<bool>());
    } else if (name == net_calls::MATCH_CONFIG) {
        match_config = args[0];
        // Without a "peer_teams" entry the current teams stay; with one they are replaced as a
        // whole, and entries whose team is not an integer are skipped.
        if (const auto it = match_config.find("peer_teams"); it != match_config.end()) {
            peer_teams.clear();
            for (const auto& [id, team] : int_keyed(*it))
                if (team.is_number_integer()) peer_teams[id] = team.get<int>();
        }
        // Listeners get a copy, so one that changes match_config, for instance by disconnecting,
        // does not alter the value while others still read it.
        const nlohmann::json copy = match_config;
        if (Game* game = tree() ? services::game(*tree()) : nullptr) game->online_match_config = copy;
        match_config_received.emit(copy);
    } else if (name == net_calls::MATCH_STARTED) {
        match_in_progress = true;
        match_started.emit();
    } else if (name == net_calls::STATE) {
        match_state_received.emit(args[0]);
    }
}

// --- the lobby endpoint ---

void Net::_start_lobby_request(const std::string& method, const std::string& body,
                               std::function<void(long, const std::string&, bool)> done) {
    SceneTree* t = tree();
    if (t == nullptr) return;
    HttpRequest request;
    request.method = method;
    request.url = services::join_api_url(api_base, LOBBY_ENDPOINT);
    request.timeout_sec = LOBBY_TIMEOUT_SEC;
    // A reply may hold at most 1 MiB (1 << 20 = 1048576 bytes).
    request.max_body_bytes = 1u << 20;
    if (method != "GET") {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = body;
    }
    // The callback needs the request's id, which is known only once start has returned, so both
    // share this cell. The handle beside it tells the callback whether the node still exists, and
    // is tested before any member is touched.
    auto id = std::make_shared<std::uint64_t>(0);
    const NodeHandlePtr me = handle();
    std::string why;
    *id = t->extension<HttpClient>().start(
        std::move(request),
        [this, me, id, done = std::move(done)](const HttpResponse& r) {
            if (!me->node) return;
            _lobby_requests.erase(*id);
            done(r.status, r.body, r.completed());
        },
        &why);
    if (*id == 0) {
        _log(true, "lobby request not started: " + why);
        return;
    }
    // Remembered so that exit_tree can cancel it; the callback removes it when the request ends.
    _lobby_requests.insert(*id);
}

void Net::refresh_lobby() {
    _start_lobby_request("GET", "", [this](long status, const std::string& body, bool completed) {
        // Cleared before the reply is judged, so after a failure the listeners receive an empty
        // list and not outdated rooms.
        rooms_cache.clear();
        if (completed && status == 200) {
            // With exceptions turned off a malformed body yields a discarded value, which fails
            // the is_object test below.
            const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
            if (reply.is_object() && reply.contains("rooms") && reply["rooms"].is_array())
                for (const nlohmann::json& room : reply["rooms"]) rooms_cache.push_back(RoomRecord::from_json(room));
            else
                _log(true, "lobby listing without a room list");
        } else {
            _log(true, "lobby listing failed (status " + std::to_string(status) + ")");
        }
        const std::vector<RoomRecord> rooms = rooms_cache;
        lobby_updated.emit(rooms);
    });
}

void Net::publish_room(const std::string& name, const std::string& host, int port, const std::string& scheme,
                       int players, bool relay) {
    RoomRecord room;
    room.name = name;
    room.host = host;
    room.port = port;
    room.scheme = scheme;
    room.players = players;
    room.max_players = MAX_PLAYERS;
    room.relay = relay;
    // The replace handler swaps invalid UTF-8 for a substitute character; by default dump would
    // throw on such a name.
    _start_lobby_request("POST", room.to_publish_json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), [this](long status, const std::string& body, bool completed) {
        if (!completed || (status != 200 && status != 201)) return;
        const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
        if (!reply.is_object() || !reply.contains("room") || !reply["room"].is_object()) {
            _log(true, "lobby publish answered without a room");
            return;
        }
        // Stores the id given by the web service first, since update_room_players does nothing
        // without one; the listing is then fetched again to include the new room.
        remember_room(reply["room"]);
        refresh_lobby();
    });
}

void Net::update_room_players(int players) {
    // Without a published room there is nothing to update, so the peer handlers can call this for
    // any match.
    if (room_id.empty()) return;
    const nlohmann::ordered_json body{{"id", room_id}, {"players", players}};
    _start_lobby_request("PATCH", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), [](long, const std::string&, bool) {});
}

void Net::remember_room(const nlohmann::json& room) {
    last_room = RoomRecord::from_json(room);
    // A room without an id still replaces last_room, but the earlier room_id stays in use.
    if (last_room.has_id()) room_id = last_room.id;
}

}  // namespace zorps
