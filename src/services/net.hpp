#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/transport_peer.hpp"
#include "engine/net/websocket_peers.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"
#include "services/room_record.hpp"

namespace zorps {

class RandomNumberGenerator;
struct TransportEvent;

// Real-time online play: hosts a game as its server (peer 1) or joins one as a client, over ENet
// or WebSocket; keeps the players' names, who is ready and who plays which team; starts the
// match on every peer at once; carries the chat and the match traffic as eight remote calls; and
// speaks to the web service's lobby endpoint. Service node "Net" at the root. Everything runs on
// the main loop: the transport is polled once a frame and every signal is raised synchronously.
//
// Frames from other peers are checked before they do anything: size, protocol version, a known
// call with arguments of the right types, server-only calls from peer 1 only, and a budget of
// hellos, chat lines and ready changes per peer and second. Names and chat lines are cleaned of
// control characters and capped.
class Net : public Node {
public:
    static constexpr const char* NAME = "Net";
    static constexpr int WS_PORT = 7782;
    static constexpr int ENET_PORT = 7777;
    static constexpr int MAX_PLAYERS = 6;
    // The WebSocket server takes at most this many clients at once.
    static constexpr int MAX_WS_CLIENTS = 32;
    // Hellos, chat lines and ready changes taken from one peer in one second; the rest are dropped.
    static constexpr int CALLS_PER_SECOND = 20;
    static constexpr double LOBBY_TIMEOUT_SEC = 8.0;
    static constexpr const char* LOBBY_ENDPOINT = "lobby.php";
    static constexpr const char* RELAY_PATH = "/zorps/ws";
    static constexpr const char* DEFAULT_NAME = "Scientist";

    Net();
    ~Net() override;

    // Takes the web API base, the relay URL and the player name from the settings and the
    // environment (ZORPS_API_BASE, ZORPS_RELAY_URL, ZORPS_PLAYER_NAME).
    void ready() override;
    void process(double dt) override;
    void exit_tree() override;

    // --- signals ---
    Signal<const std::vector<RoomRecord>&> lobby_updated;
    Signal<> connected_to_match;
    Signal<> disconnected_from_match;
    Signal<const std::string&, const std::string&> chat_message;  // from, text
    Signal<const nlohmann::json&> match_state_received;
    Signal<int> peer_joined;
    Signal<int> peer_left;
    Signal<int, int> ready_roster_changed;  // ready count, connected count
    Signal<> match_started;
    Signal<const nlohmann::json&> match_config_received;
    Signal<> peer_names_changed;

    // --- fields ---
    std::string api_base;
    std::string ws_url;
    std::string player_name = DEFAULT_NAME;
    std::string room_id;
    RoomRecord last_room;
    std::vector<RoomRecord> rooms_cache;
    std::unique_ptr<TransportPeer> peer;
    bool is_server = false;
    bool using_websocket = false;
    int listen_port = ENET_PORT;
    std::set<int> ready_peers;
    std::map<int, std::string> peer_names;
    std::map<int, int> peer_teams;
    bool match_in_progress = false;
    nlohmann::json match_config = nlohmann::json::object();

    // Where a host listens: empty for every interface (a LAN game); tests use 127.0.0.1.
    std::string bind_address;
    // Certificate authorities a wss client trusts beside the system's.
    WebSocketClientOptions websocket_options;
    // What build_match_config draws from, handed in by whoever starts the services (the
    // catalogues sit above them): the layout id for a seed, the sorted theme ids, and one weather
    // draw. Without them: "twin_shores", "classic" and "clear".
    std::function<std::string(std::int64_t seed)> layout_for_seed;
    std::vector<std::string> map_theme_ids;
    std::function<std::string(RandomNumberGenerator&)> pick_weather;
    // Whole seconds of Unix time; replaceable so two configurations can be built in one second.
    std::function<std::int64_t()> unix_time;

    // --- operations ---
    void set_player_name(const std::string& name);
    int host_match(int port = ENET_PORT, int max_players = MAX_PLAYERS, bool use_websocket = false);
    int join_match(const std::string& address, int port = ENET_PORT);
    int join_public_relay();
    void set_ready(bool ready);
    int ready_peer_count() const { return static_cast<int>(ready_peers.size()); }
    int connected_peer_count() const;
    int local_peer_id() const;
    int local_team_id() const;
    void announce_name();
    void broadcast_chat(const std::string& text);
    void send_intent(const nlohmann::json& intent);
    void broadcast_state(nlohmann::json state);
    nlohmann::json build_match_config();
    void begin_match(const nlohmann::json& config = nlohmann::json::object());
    void disconnect_match();

    // --- the lobby endpoint ---
    void refresh_lobby();
    void publish_room(const std::string& name, const std::string& host, int port,
                      const std::string& scheme = "intermediate", int players = 1, bool relay = false);
    void update_room_players(int players);
    void remember_room(const nlohmann::json& room);

    // Polls the transport and handles what it reports (process() does this every frame).
    void poll_transport();

    // The relay URL for a web API base: wss on the base's host (and port), path RELAY_PATH.
    static std::string relay_url_for(const std::string& api_base);
    // 32-bit FNV-1a of the ids in order; part of the match seed.
    static std::uint32_t hash_ready_order(const std::vector<int>& ids);

private:
    void _install(std::unique_ptr<TransportPeer> transport);
    // The rest of a join once its transport was made (or not, with `error`).
    int _become_client(std::unique_ptr<TransportPeer> transport, bool websocket, int error);
    void _handle_event(TransportEvent& event);
    void _handle_message(TransportEvent& event);
    bool _within_budget(int peer_id, const std::string& call);
    void _send(int target, const char* call, nlohmann::json args);
    void _send_names(int target);
    void _mark_ready(int peer_id, bool ready);
    void _peer_gone(int id);
    void _set_online(bool on);
    std::string _name_of(int peer_id) const;
    void _log(bool warning, const std::string& text) const;
    void _start_lobby_request(const std::string& method, const std::string& body,
                              std::function<void(long status, const std::string& body, bool completed)> done);

    std::uint64_t _peer_generation = 0;
    struct Budget {
        double window_start = -1.0;
        int used = 0;
        bool warned = false;
    };
    std::map<std::pair<int, std::string>, Budget> _budgets;
    std::set<std::uint64_t> _lobby_requests;
};

}  // namespace zorps
