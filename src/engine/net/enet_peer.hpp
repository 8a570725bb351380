#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/net/transport_peer.hpp"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace zorps {

// A transport over ENet (UDP): one reliable, ordered channel.
class EnetPeer final : public TransportPeer {
public:
    // A server on `port` for at most `max_clients`, bound to `bind_address` (empty: every
    // interface). Null with `error` set on failure.
    static std::unique_ptr<EnetPeer> create_server(int port, int max_clients, const std::string& bind_address,
                                                   int& error, std::size_t max_message = DEFAULT_MAX_MESSAGE);
    // A client towards address:port; the connection comes up later (CONNECTED or CONNECTION_FAILED).
    static std::unique_ptr<EnetPeer> create_client(const std::string& address, int port, int& error,
                                                   std::size_t max_message = DEFAULT_MAX_MESSAGE);
    ~EnetPeer() override;

private:
    EnetPeer(bool server, std::size_t max_message, ENetHost* host);

    void _poll_links() override;
    void _link_send(LinkId link, const NetBytes& frame) override;
    void _link_close(LinkId link) override;
    void _close_all_links() override;

    ENetHost* _host = nullptr;
    std::map<LinkId, ENetPeer*> _links;
    LinkId _next_link = 1;
};

}  // namespace zorps
