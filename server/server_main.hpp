#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"

namespace zorps {

class Net;

// What the dedicated server takes on its command line: read in order, later words winning,
// anything unknown ignored.
struct ServerArgs {
    bool use_websocket = true;
    std::optional<int> port;  // as written; range-checked when the port is chosen
    // Like any service it listens on loopback unless told otherwise ("--bind 0.0.0.0" for a LAN).
    std::string bind_address = "127.0.0.1";
};

ServerArgs parse_server_args(const std::vector<std::string>& args);

// ZORPS_PORT (blanks trimmed) when it is a port, else the command line's when it is one, else
// the transport's default.
int choose_server_port(const ServerArgs& args, const char* env_port);

// The headless dedicated server's first scene: hosts a game through Net, publishes its room,
// prints its progress on standard output and, at the second ready player, starts the one match
// of this run as its child "AuthoritativeMatch", which it simulates for every peer.
class ServerMain : public Node {
public:
    static constexpr int DEFAULT_PORT = 7782;
    static constexpr int MIN_READY_PEERS = 2;
    static constexpr double STATUS_PERIOD_SEC = 15.0;
    static constexpr const char* NAME = "DiveZUV";
    static constexpr const char* ROOM_NAME = "Public Petri Dish";
    static constexpr const char* MATCH_NODE_NAME = "AuthoritativeMatch";

    // `clock` gives seconds since the process started; `env_port` the value of ZORPS_PORT.
    ServerMain(std::vector<std::string> args, std::optional<std::string> env_port,
               std::function<double()> clock);

    void ready() override;
    void process(double dt) override;

    int port() const { return _port; }
    bool use_websocket() const { return _args.use_websocket; }
    bool match_started() const { return _match_started; }
    Node* match_node() const;

private:
    void _print_status();
    void _on_ready_roster_changed(int ready, int connected);
    void _start_match();
    Net* _net() const;

    std::vector<std::string> _raw_args;
    std::optional<std::string> _env_port;
    std::function<double()> _clock;
    ServerArgs _args;
    int _port = DEFAULT_PORT;
    bool _match_started = false;
    double _last_status_at = -10.0;
};

}  // namespace zorps
