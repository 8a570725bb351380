/*
 * Speaks the frame protocol above whatever links a subclass supplies. During poll() the subclass
 * reports link changes and frames, which become events in one queue that the owner empties with
 * pop_event(). A server gives each link a peer id and keeps two maps in step, link to id and id to
 * link; a client waits for its id and then tracks the others from join and leave frames. A message
 * between clients stops on the server as an event until the owner passes it to relay(). After
 * close() the object stays silent for good.
 */
#include "engine/net/transport_peer.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace zorps {

namespace {

constexpr std::uint8_t KIND_DATA = 'D';    // i32 source, i32 target, payload
constexpr std::uint8_t KIND_ID = 'I';      // i32 the client's own id
constexpr std::uint8_t KIND_JOINED = '+';  // i32 id of another client
constexpr std::uint8_t KIND_LEFT = '-';    // i32 id of another client
// One kind byte and two 4-byte fields: 1 + 4 + 4. A control frame has a single field, so 1 + 4 =
// 5.
constexpr std::size_t DATA_HEADER = 9;
constexpr std::size_t CONTROL_SIZE = 5;

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00. The shifts
// work on the unsigned value, so negative numbers survive the round trip.
void put_i32(NetBytes& out, int v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
// Checks no bounds: the caller must have made sure that at + 4 bytes exist.
int get_i32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<int>(u);
}

void warn(const std::string& text) { engine_log(LogLevel::Warning, "net", text); }

}  // namespace

TransportPeer::TransportPeer(bool server, std::size_t max_message)
    : _server(server), _max_message(max_message), _unique_id(server ? SERVER_ID : 0) {}

TransportPeer::~TransportPeer() = default;

std::size_t TransportPeer::_max_frame() const { return _max_message + DATA_HEADER; }

std::vector<int> TransportPeer::peer_ids() const {
    if (_server) {
        std::vector<int> ids;
        for (const auto& [id, link] : _id_to_link) ids.push_back(id);
        return ids;
    }
    std::vector<int> ids;
    // The server is listed only once it has given us an id; an open link alone is not enough.
    if (_accepted) ids.push_back(SERVER_ID);
    ids.insert(ids.end(), _known_peers.begin(), _known_peers.end());
    return ids;
}

bool TransportPeer::has_peer(int id) const {
    const std::vector<int> ids = peer_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void TransportPeer::poll() {
    if (_closed) return;
    _poll_links();
}

bool TransportPeer::pop_event(TransportEvent& out) {
    if (_events.empty()) return false;
    out = std::move(_events.front());
    _events.pop_front();
    return true;
}

void TransportPeer::_push(TransportEvent::Type type, int peer) {
    TransportEvent e;
    e.type = type;
    e.peer = peer;
    _events.push_back(std::move(e));
}

void TransportPeer::_send_control(LinkId link, std::uint8_t kind, int id) {
    NetBytes frame{kind};
    put_i32(frame, id);
    _link_send(link, frame);
}

// Two payload bytes from peer 2 to peer 3 make an 11-byte frame: the kind, 02 00 00 00, 03 00 00
// 00, then the payload.
void TransportPeer::_send_data(LinkId link, int source, int target, std::span<const std::uint8_t> payload) {
    NetBytes frame;
    frame.reserve(DATA_HEADER + payload.size());
    frame.push_back(KIND_DATA);
    put_i32(frame, source);
    put_i32(frame, target);
    frame.insert(frame.end(), payload.begin(), payload.end());
    _link_send(link, frame);
}

// True means the message was handed to the link layer, not that it arrived. A client gets true
// even for an id nobody has, as the server is the one that drops it; a server gets true for
// TARGET_ALL with no clients.
bool TransportPeer::send(int target, std::span<const std::uint8_t> payload) {
    if (_closed) return false;
    if (payload.size() > _max_message) {
        warn("message of " + std::to_string(payload.size()) + " bytes is over the cap, not sent");
        return false;
    }
    if (!_server) {
        if (!_accepted || target == _unique_id) return false;
        _send_data(_server_link, _unique_id, target, payload);
        return true;
    }
    if (target == TARGET_ALL) {
        for (const auto& [id, link] : _id_to_link) _send_data(link, SERVER_ID, TARGET_ALL, payload);
        return true;
    }
    const auto it = _id_to_link.find(target);
    if (it == _id_to_link.end()) return false;
    _send_data(it->second, SERVER_ID, target, payload);
    return true;
}

void TransportPeer::relay(const TransportEvent& message) {
    if (!_server || _closed || message.type != TransportEvent::Type::MESSAGE) return;
    if (message.target == TARGET_ALL) {
        // The sender's id goes out as the source, so receivers see who spoke and not the server
        // that forwarded it.
        for (const auto& [id, link] : _id_to_link)
            if (id != message.peer) _send_data(link, message.peer, TARGET_ALL, message.data);
        return;
    }
    if (message.target == message.peer || message.target == SERVER_ID) return;
    const auto it = _id_to_link.find(message.target);
    if (it != _id_to_link.end()) _send_data(it->second, message.peer, message.target, message.data);
}

void TransportPeer::disconnect_peer(int id) {
    if (!_server) return;
    const auto it = _id_to_link.find(id);
    if (it == _id_to_link.end()) return;
    // Copied because _on_link_down erases the entry `it` points to. It is called here since
    // _link_close itself reports nothing.
    const LinkId link = it->second;
    _link_close(link);
    _on_link_down(link);
}

void TransportPeer::close() {
    if (_closed) return;
    // Set before the links are closed, so anything the subclass reports while closing is ignored.
    _closed = true;
    _close_all_links();
    _events.clear();
    _link_to_id.clear();
    _id_to_link.clear();
    _known_peers.clear();
    _accepted = false;
    _link_is_up = false;
}

void TransportPeer::_on_link_up(LinkId link) {
    if (_closed) return;
    if (!_server) {
        // The server speaks first, with our id; until then nothing is reported.
        _link_is_up = true;
        _server_link = link;
        return;
    }
    // Ids count up from 2 and are not handed out again after a client leaves.
    const int id = _next_id++;
    // The id has to go first, as a client ignores joins until it has one. With 2 and 3 connected,
    // newcomer 4 receives its id and joins for 2 and 3, while 2 and 3 each receive a join for 4.
    // The maps are filled after the loop, so 4 is not told of itself.
    _send_control(link, KIND_ID, id);
    for (const auto& [other, other_link] : _id_to_link) {
        _send_control(link, KIND_JOINED, other);
        _send_control(other_link, KIND_JOINED, id);
    }
    _link_to_id[link] = id;
    _id_to_link[id] = link;
    _push(TransportEvent::Type::PEER_CONNECTED, id);
}

void TransportPeer::_on_link_down(LinkId link) {
    if (_closed) return;
    if (!_server) {
        const bool was_accepted = _accepted;
        _accepted = false;
        _link_is_up = false;
        _known_peers.clear();
        // Losing the link before the id arrived counts as a failed attempt, even if the link
        // itself had come up.
        _push(was_accepted ? TransportEvent::Type::SERVER_LOST : TransportEvent::Type::CONNECTION_FAILED, SERVER_ID);
        return;
    }
    const auto it = _link_to_id.find(link);
    // An unknown link was already reported, so a repeated report produces no second event.
    if (it == _link_to_id.end()) return;
    const int id = it->second;
    _link_to_id.erase(it);
    // Erased before the loop, so no leave frame is sent to the client that has just gone.
    _id_to_link.erase(id);
    for (const auto& [other, other_link] : _id_to_link) _send_control(other_link, KIND_LEFT, id);
    _push(TransportEvent::Type::PEER_DISCONNECTED, id);
}

void TransportPeer::_on_connect_failed() {
    if (_closed || _server) return;
    _link_is_up = false;
    _accepted = false;
    _push(TransportEvent::Type::CONNECTION_FAILED, SERVER_ID);
}

void TransportPeer::_on_link_frame(LinkId link, std::span<const std::uint8_t> frame) {
    if (_closed || frame.empty()) return;
    if (frame.size() > _max_frame()) {
        warn("dropped a frame of " + std::to_string(frame.size()) + " bytes, over the cap");
        return;
    }
    if (!_server) {
        _client_frame(frame);
        return;
    }
    const auto it = _link_to_id.find(link);
    if (it != _link_to_id.end()) _server_frame(link, it->second, frame);
}

void TransportPeer::_server_frame(LinkId /*link*/, int from, std::span<const std::uint8_t> frame) {
    // Clients may send data frames only. Reading frame[0] relies on _on_link_frame having turned
    // empty frames away.
    if (frame[0] != KIND_DATA || frame.size() < DATA_HEADER) {
        warn("dropped a malformed frame from peer " + std::to_string(from));
        return;
    }
    // The sender is the link's own id, whatever the frame claims.
    const int target = get_i32(frame, 5);
    // A target that is another client still becomes an event here, for the owner to relay.
    // Messages to oneself or to an id that is not connected are dropped without a log line.
    if (target == from || (target != TARGET_ALL && target != SERVER_ID && !_id_to_link.contains(target))) return;
    TransportEvent e;
    e.type = TransportEvent::Type::MESSAGE;
    e.peer = from;
    e.target = target;
    e.data.assign(frame.begin() + DATA_HEADER, frame.end());
    _events.push_back(std::move(e));
}

void TransportPeer::_client_frame(std::span<const std::uint8_t> frame) {
    const std::uint8_t kind = frame[0];
    if (kind == KIND_DATA && frame.size() >= DATA_HEADER) {
        if (!_accepted) return;
        TransportEvent e;
        e.type = TransportEvent::Type::MESSAGE;
        // The source is read from the frame because all traffic comes over the one server link,
        // and the server writes the true sender there.
        e.peer = get_i32(frame, 1);
        e.target = get_i32(frame, 5);
        e.data.assign(frame.begin() + DATA_HEADER, frame.end());
        _events.push_back(std::move(e));
        return;
    }
    // A data frame too short for its header lands here too. One of exactly 5 bytes passes this
    // test and is dropped as an unknown kind at the end.
    if (frame.size() != CONTROL_SIZE) {
        warn("dropped a malformed frame from the server");
        return;
    }
    const int id = get_i32(frame, 1);
    if (kind == KIND_ID) {
        // Only the first id counts; a later one cannot rename this client.
        if (_accepted || id <= SERVER_ID) return;
        _unique_id = id;
        _accepted = true;
        // The server is announced as a peer before CONNECTED. The state is set before both, so an
        // owner handling either event already finds its id and the server in peer_ids().
        _push(TransportEvent::Type::PEER_CONNECTED, SERVER_ID);
        _push(TransportEvent::Type::CONNECTED, SERVER_ID);
    } else if (kind == KIND_JOINED) {
        if (!_accepted || id <= SERVER_ID || id == _unique_id) return;
        // A repeated join is ignored, as is a leave for an unknown id below, so the two events
        // stay paired for each peer.
        if (std::find(_known_peers.begin(), _known_peers.end(), id) != _known_peers.end()) return;
        _known_peers.push_back(id);
        _push(TransportEvent::Type::PEER_CONNECTED, id);
    } else if (kind == KIND_LEFT) {
        const auto it = std::find(_known_peers.begin(), _known_peers.end(), id);
        if (it == _known_peers.end()) return;
        _known_peers.erase(it);
        _push(TransportEvent::Type::PEER_DISCONNECTED, id);
    } else {
        warn("dropped a frame of unknown kind from the server");
    }
}

}  // namespace zorps
