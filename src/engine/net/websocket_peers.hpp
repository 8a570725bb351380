#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/transport_peer.hpp"

namespace zorps {

// A ws:// or wss:// address taken apart. The port defaults to 80 or 443, the target to "/".
struct WebSocketUrl {
    bool secure = false;
    std::string host;
    int port = 0;
    std::string target = "/";
};
std::optional<WebSocketUrl> parse_websocket_url(std::string_view url);

struct WebSocketClientOptions {
    // Extra certificate authorities (a PEM file) trusted beside the system's; empty for none.
    std::string ca_file;
};

// The WebSocket transports. Each platform's WebSocket code defines these (Boost.Beast on the
// desktop); a platform without one of them returns null with NetError::UNAVAILABLE.
//
// A server on `port`, bound to `bind_address` (empty: every interface), refusing clients beyond
// `max_clients`.
std::unique_ptr<TransportPeer> create_websocket_server(int port, int max_clients, const std::string& bind_address,
                                                       int& error,
                                                       std::size_t max_message = TransportPeer::DEFAULT_MAX_MESSAGE);
// A client of `url`; wss checks the server's certificate and host name. The connection comes up
// later (CONNECTED or CONNECTION_FAILED).
std::unique_ptr<TransportPeer> create_websocket_client(const std::string& url, int& error,
                                                       const WebSocketClientOptions& options = {},
                                                       std::size_t max_message = TransportPeer::DEFAULT_MAX_MESSAGE);

}  // namespace zorps
