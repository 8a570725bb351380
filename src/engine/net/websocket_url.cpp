/*
 * Takes a WebSocket address apart from front to back: the scheme, the authority up to the first
 * slash, then the rest as the target. Bracketed and plain hosts both leave `authority` holding
 * just the optional ":port" part, so one port check serves the two.
 */
#include <charconv>

#include "engine/net/websocket_peers.hpp"

namespace zorps {

std::optional<WebSocketUrl> parse_websocket_url(std::string_view url) {
    WebSocketUrl out;
    if (url.starts_with("wss://")) {
        out.secure = true;
        url.remove_prefix(6);
    } else if (url.starts_with("ws://")) {
        url.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    const std::size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    if (slash != std::string_view::npos) out.target = std::string(url.substr(slash));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    out.port = out.secure ? 443 : 80;
    std::string_view host = authority;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // "[::1]:8080" gives the host "::1" and leaves ":8080"; the colons inside the brackets are
        // never taken for a port.
        host = authority.substr(1, close - 1);
        authority.remove_prefix(close + 1);
        if (!authority.empty() && !authority.starts_with(":")) return std::nullopt;
    } else {
        const std::size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        authority = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (authority.starts_with(":")) {
        const std::string_view digits = authority.substr(1);
        int port = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // A colon with no digits fails the parse, and "80x" fails because the parse ends early.
        if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return std::nullopt;
        out.port = port;
    }
    if (host.empty()) return std::nullopt;
    out.host = std::string(host);
    return out;
}

}  // namespace zorps
