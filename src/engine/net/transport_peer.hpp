#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zorps {

using NetBytes = std::vector<std::uint8_t>;

// What a transport reports from poll(), in the order it happened.
struct TransportEvent {
    enum class Type {
        CONNECTED,          // client: the server took us and gave us our id
        CONNECTION_FAILED,  // client: the attempt ended before that
        SERVER_LOST,        // client: the server went away after CONNECTED
        PEER_CONNECTED,     // any side: a peer joined (on a client also the server, id 1)
        PEER_DISCONNECTED,  // any side: a peer left
        MESSAGE,            // `data` from `peer`, addressed to `target`
    };
    Type type = Type::MESSAGE;
    int peer = 0;
    // MESSAGE only: TARGET_ALL, or the id it was sent to. On the server a target other than the
    // server itself is for relay(); the transport forwards nothing by itself.
    int target = 0;
    NetBytes data;
};

// One end of a game's network: a server (always peer 1) with its clients, or a client of one
// server. Messages are reliable and ordered per sender. Clients reach each other only through
// the server, which learns every sender from its own link, so no client can speak under another
// id. Nothing happens between calls: the owner calls poll() once a frame on the main loop, then
// takes the events.
//
// Subclasses supply the links (ENet, WebSocket, ...). Every link carries frames of one byte of
// kind followed by the kind's fields; this class speaks that small protocol (ids, joins and
// leaves, relayed data) the same way over every link.
class TransportPeer {
public:
    static constexpr int SERVER_ID = 1;
    static constexpr int TARGET_ALL = 0;
    static constexpr std::size_t DEFAULT_MAX_MESSAGE = 64 * 1024;

    virtual ~TransportPeer();
    TransportPeer(const TransportPeer&) = delete;
    TransportPeer& operator=(const TransportPeer&) = delete;

    bool is_server() const { return _server; }
    // 1 on the server; the id the server gave on a client, 0 until then.
    int unique_id() const { return _unique_id; }
    // The other peers this side knows of (a client knows the server and the other clients).
    std::vector<int> peer_ids() const;
    bool has_peer(int id) const;
    // Largest payload sent or taken; a bigger incoming one is dropped with a log line.
    std::size_t max_message_bytes() const { return _max_message; }

    // Moves the links on and queues what happened.
    void poll();
    bool pop_event(TransportEvent& out);

    // Reliable, ordered. TARGET_ALL reaches every other peer (from a client through relay() on
    // the server); otherwise the peer of that id. Payloads above the cap are refused (false).
    bool send(int target, std::span<const std::uint8_t> payload);
    // Server only: passes a MESSAGE event on to its target(s), never back to its sender, keeping
    // the sender's id. The owner decides whether a message deserves forwarding.
    void relay(const TransportEvent& message);
    // Server only: drops one client.
    void disconnect_peer(int id);
    // Ends every link at once; no events follow.
    void close();

protected:
    using LinkId = std::uint64_t;
    TransportPeer(bool server, std::size_t max_message);

    // The link layer the subclass provides.
    virtual void _poll_links() = 0;
    virtual void _link_send(LinkId link, const NetBytes& frame) = 0;
    virtual void _link_close(LinkId link) = 0;
    virtual void _close_all_links() = 0;

    // What the subclass reports from _poll_links().
    void _on_link_up(LinkId link);
    void _on_link_down(LinkId link);
    void _on_link_frame(LinkId link, std::span<const std::uint8_t> frame);
    // Client: the link could not be made at all.
    void _on_connect_failed();

    // How large a frame may be on a link: the payload cap plus the frame header.
    std::size_t _max_frame() const;

private:
    void _server_frame(LinkId link, int from, std::span<const std::uint8_t> frame);
    void _client_frame(std::span<const std::uint8_t> frame);
    void _push(TransportEvent::Type type, int peer);
    void _send_control(LinkId link, std::uint8_t kind, int id);
    void _send_data(LinkId link, int source, int target, std::span<const std::uint8_t> payload);

    bool _server;
    std::size_t _max_message;
    int _unique_id = 0;
    bool _closed = false;
    std::deque<TransportEvent> _events;
    // Server: link <-> peer id of each client. Client: the other clients it was told of.
    std::map<LinkId, int> _link_to_id;
    std::map<int, LinkId> _id_to_link;
    std::vector<int> _known_peers;
    int _next_id = 2;
    // Client state of its one link.
    bool _link_is_up = false;
    bool _accepted = false;
    LinkId _server_link = 0;
};

}  // namespace zorps
