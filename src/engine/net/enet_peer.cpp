/*
 * Carries the base class's frames over an ENet host, which this object owns from construction
 * until _close_all_links destroys it. The two factories check their arguments, start the library,
 * create the host and wrap it; a client also begins its connection there. After that _poll_links
 * turns ENet events into _on_link_up, _on_link_frame and _on_link_down. A link number is stored in
 * each ENetPeer's data pointer, and _links maps it back to the peer for sending and closing.
 */
#include "engine/net/enet_peer.hpp"

#include <enet/enet.h>

#include <cerrno>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/net/net_error.hpp"

namespace zorps {

namespace {

// The static is initialised on the first call only, so the library starts once per process. A
// failure is remembered too: later calls return false without trying again.
bool enet_ready() {
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

void cap_host(ENetHost* host, std::size_t max_frame) {
    // A peer may not make us hold more than a few capped messages, whole or in fragments.
    host->maximumPacketSize = max_frame;
    host->maximumWaitingData = max_frame * 4;
}

// The number itself is kept in the pointer's bits; nothing is allocated, so there is nothing to
// free and the pointer must not be dereferenced.
void* as_data(std::uint64_t link) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(link)); }
std::uint64_t as_link(const ENetPeer* peer) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

EnetPeer::EnetPeer(bool server, std::size_t max_message, ENetHost* host) : TransportPeer(server, max_message), _host(host) {
    cap_host(_host, _max_frame());
}

EnetPeer::~EnetPeer() { close(); }

std::unique_ptr<EnetPeer> EnetPeer::create_server(int port, int max_clients, const std::string& bind_address,
                                                  int& error, std::size_t max_message) {
    error = net_error_code(NetError::OK);
    if (port < 1 || port > 65535 || max_clients < 1) {
        error = net_error_code(NetError::INVALID_PARAMETER);
        return nullptr;
    }
    if (!enet_ready()) {
        error = net_error_code(NetError::CANT_CREATE);
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    if (!bind_address.empty() && enet_address_set_host_ip(&address, bind_address.c_str()) != 0) {
        error = net_error_code(NetError::CANT_RESOLVE);
        return nullptr;
    }
    // Cleared so that an EADDRINUSE left by some earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(max_clients), 1, 0, 0);
    if (host == nullptr) {
        error = net_error_code(errno == EADDRINUSE ? NetError::ALREADY_IN_USE : NetError::CANT_CREATE);
        return nullptr;
    }
    return std::unique_ptr<EnetPeer>(new EnetPeer(true, max_message, host));
}

std::unique_ptr<EnetPeer> EnetPeer::create_client(const std::string& address, int port, int& error,
                                                  std::size_t max_message) {
    error = net_error_code(NetError::OK);
    if (address.empty() || port < 1 || port > 65535) {
        error = net_error_code(NetError::INVALID_PARAMETER);
        return nullptr;
    }
    if (!enet_ready()) {
        error = net_error_code(NetError::CANT_CREATE);
        return nullptr;
    }
    ENetAddress target{};
    if (enet_address_set_host(&target, address.c_str()) != 0) {
        error = net_error_code(NetError::CANT_RESOLVE);
        return nullptr;
    }
    target.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) {
        error = net_error_code(NetError::CANT_CREATE);
        return nullptr;
    }
    // From here the object owns the host, so the early return below destroys it through the
    // destructor.
    std::unique_ptr<EnetPeer> peer(new EnetPeer(false, max_message, host));
    ENetPeer* link = enet_host_connect(host, &target, 1, 0);
    if (link == nullptr) {
        error = net_error_code(NetError::CANT_CREATE);
        return nullptr;
    }
    // A client's link gets its number now, before any event. The CONNECT case therefore reads it
    // back from the peer, while a server hands out a new number there.
    link->data = as_data(peer->_next_link);
    peer->_links[peer->_next_link++] = link;
    return peer;
}

void EnetPeer::_poll_links() {
    if (_host == nullptr) return;
    ENetEvent event;
    // Each event is handled before the next is taken; a handler never frees this object.
    while (_host != nullptr && enet_host_service(_host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                LinkId link = as_link(event.peer);
                if (is_server()) {
                    link = _next_link++;
                    event.peer->data = as_data(link);
                    _links[link] = event.peer;
                }
                _on_link_up(link);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const LinkId link = as_link(event.peer);
                // Removed before the report, because ENet reuses its peer slots and the old
                // pointer must not be sent to. A client's failed connection attempt arrives as
                // this event as well.
                _links.erase(link);
                _on_link_down(link);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                _on_link_frame(as_link(event.peer), {event.packet->data, event.packet->dataLength});
                // The span above points into the packet, so it can be destroyed only after the
                // call has returned.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetPeer::_link_send(LinkId link, const NetBytes& frame) {
    const auto it = _links.find(link);
    if (it == _links.end() || _host == nullptr) return;
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) return;
    // ENet takes the packet over only when the send succeeds; on failure it is still ours to
    // destroy.
    if (enet_peer_send(it->second, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(_host);
}

void EnetPeer::_link_close(LinkId link) {
    const auto it = _links.find(link);
    if (it == _links.end()) return;
    // disconnect_now raises no DISCONNECT event, so the caller, disconnect_peer, reports the loss
    // itself.
    enet_peer_disconnect_now(it->second, 0);
    _links.erase(it);
}

// Peers live inside the host, so they are disconnected and forgotten before it is destroyed. The
// null _host then makes polling, sending and a second call do nothing.
void EnetPeer::_close_all_links() {
    if (_host == nullptr) return;
    for (auto& [link, peer] : _links) enet_peer_disconnect_now(peer, 0);
    _links.clear();
    enet_host_flush(_host);
    enet_host_destroy(_host);
    _host = nullptr;
}

}  // namespace zorps
