// ENet speaks UDP, which a browser page cannot: in the page every ENet peer is refused with
// NetError::NO_UDP, so the lobby says so; online play goes over WebSocket.
#include "engine/core/log.hpp"
#include "engine/net/enet_peer.hpp"
#include "engine/net/net_error.hpp"

namespace zorps {

namespace {
std::unique_ptr<EnetPeer> refuse(int& error) {
    error = static_cast<int>(NetError::NO_UDP);
    engine_log(LogLevel::Warning, "net", net_error_text(error));
    return nullptr;
}
}  // namespace

std::unique_ptr<EnetPeer> EnetPeer::create_server(int, int, const std::string&, int& error, std::size_t) {
    return refuse(error);
}

std::unique_ptr<EnetPeer> EnetPeer::create_client(const std::string&, int, int& error, std::size_t) {
    return refuse(error);
}

// No EnetPeer is ever made in the page; the class still needs its members to be complete.
EnetPeer::~EnetPeer() = default;
void EnetPeer::_poll_links() {}
void EnetPeer::_link_send(LinkId, const NetBytes&) {}
void EnetPeer::_link_close(LinkId) {}
void EnetPeer::_close_all_links() {}

}  // namespace zorps
