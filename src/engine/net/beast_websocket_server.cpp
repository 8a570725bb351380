// The WebSocket server on Boost.Beast, polled from the main loop: every handler runs inside
// poll(), on the caller's thread.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <map>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/net/beast_polling.hpp"
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_peers.hpp"

namespace zorps {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Each accepted TCP connection becomes a Session under its own LinkId, goes through the WebSocket
// handshake, then keeps one read pending while _write_next works through its outgoing queue. The
// base class hears of this through _on_link_up, _on_link_frame and _on_link_down. Handlers hold a
// shared_ptr to their Session, so one erased from _sessions lives on until its last handler is
// done.
class BeastWebSocketServer final : public TransportPeer {
public:
    BeastWebSocketServer(std::size_t max_message, int max_clients)
        : TransportPeer(true, max_message), _acceptor(_ioc), _max_clients(max_clients) {}
    // close() has to run here: it reaches _close_all_links by a virtual call, which no longer
    // lands in this class once the base destructor is running.
    ~BeastWebSocketServer() override { close(); }

    int listen(int port, const std::string& bind_address) {
        beast::error_code ec;
        const asio::ip::address address =
            bind_address.empty() ? asio::ip::address(asio::ip::address_v4::any()) : asio::ip::make_address(bind_address, ec);
        if (ec) return net_error_code(NetError::CANT_RESOLVE);
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        _acceptor.open(endpoint.protocol(), ec);
        if (ec) return net_error_code(NetError::CANT_CREATE);
        _acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        // bind() overwrites ec, so a refused reuse_address does not stop the server from starting.
        _acceptor.bind(endpoint, ec);
        if (ec) return net_error_code(ec == asio::error::address_in_use ? NetError::ALREADY_IN_USE : NetError::CANT_CREATE);
        _acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return net_error_code(NetError::CANT_CREATE);
        _accept_next();
        return net_error_code(NetError::OK);
    }

private:
    struct Session {
        explicit Session(tcp::socket socket) : ws(std::move(socket)) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        std::deque<NetBytes> out;
        bool writing = false;
        bool open = false;
    };

    void _accept_next() {
        _acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            // Closing the acceptor aborts the pending accept, and that handler must not start
            // another. Any other error skips the session but still re-arms, so one failed accept
            // does not end listening.
            if (_stopping) return;
            if (!ec) _start_session(std::move(socket));
            if (_acceptor.is_open()) _accept_next();
        });
    }

    void _start_session(tcp::socket socket) {
        // Sessions still in their handshake count too: with a limit of 2, two unfinished
        // handshakes already turn a third client away.
        if (static_cast<int>(_sessions.size()) >= _max_clients) {
            engine_log(LogLevel::Warning, "net",
                       "refused a WebSocket client: " + std::to_string(_max_clients) + " are connected already");
            beast::error_code ignored;
            socket.close(ignored);
            return;
        }
        // Link numbers are not reused, so a late handler of a dropped session finds nothing under
        // its number instead of a newer client.
        const LinkId link = _next_link++;
        auto session = std::make_shared<Session>(std::move(socket));
        _sessions[link] = session;
        session->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        session->ws.read_message_max(_max_frame());
        session->ws.binary(true);
        session->ws.async_accept([this, link, session](beast::error_code ec) {
            if (_stopping) return;
            if (ec) {
                _sessions.erase(link);
                return;
            }
            // Must be set before _on_link_up, which sends the client its id at once: _link_send
            // discards frames for a session that is not open.
            session->open = true;
            _on_link_up(link);
            _read(link, session);
        });
    }

    void _read(LinkId link, const std::shared_ptr<Session>& session) {
        session->ws.async_read(session->buffer, [this, link, session](beast::error_code ec, std::size_t) {
            if (_stopping) return;
            if (ec) {
                if (ec == websocket::error::message_too_big)
                    engine_log(LogLevel::Warning, "net", "closed a WebSocket client that sent a frame over the cap");
                _drop(link);
                return;
            }
            const auto data = session->buffer.cdata();
            _on_link_frame(link, {static_cast<const std::uint8_t*>(data.data()), data.size()});
            // The span handed on points into this buffer, so the bytes are released only after the
            // base class has copied the payload. Bytes left here would end up in front of the next
            // message.
            session->buffer.consume(session->buffer.size());
            if (_sessions.contains(link)) _read(link, session);
        });
    }

    // Finding no entry is normal: a failed read and a failed write can both come here, and only
    // the first reports the loss.
    void _drop(LinkId link) {
        const auto it = _sessions.find(link);
        if (it == _sessions.end()) return;
        const bool was_open = it->second->open;
        beast::error_code ignored;
        beast::get_lowest_layer(it->second->ws).socket().close(ignored);
        _sessions.erase(it);
        if (was_open) _on_link_down(link);
    }

    // Beast allows one outstanding async_write per stream, so `writing` holds later frames back
    // until the handler calls this again. The front frame stays queued during its write because
    // the buffer only points at its bytes, and push_back on a deque does not move existing
    // elements.
    void _write_next(LinkId link, const std::shared_ptr<Session>& session) {
        if (session->writing || session->out.empty()) return;
        session->writing = true;
        session->ws.async_write(asio::buffer(session->out.front()), [this, link, session](beast::error_code ec, std::size_t) {
            if (_stopping) return;
            session->writing = false;
            if (!session->out.empty()) session->out.pop_front();
            if (ec) {
                _drop(link);
                return;
            }
            _write_next(link, session);
        });
    }

    void _poll_links() override { poll_io_context(_ioc); }

    void _link_send(LinkId link, const NetBytes& frame) override {
        const auto it = _sessions.find(link);
        if (it == _sessions.end() || !it->second->open) return;
        it->second->out.push_back(frame);
        _write_next(link, it->second);
    }

    // Reports no link down, since disconnect_peer does that itself. The aborted read later calls
    // _drop, which finds the link gone and returns.
    void _link_close(LinkId link) override {
        const auto it = _sessions.find(link);
        if (it == _sessions.end()) return;
        beast::error_code ignored;
        beast::get_lowest_layer(it->second->ws).socket().close(ignored);
        _sessions.erase(it);
    }

    void _close_all_links() override {
        _stopping = true;
        beast::error_code ignored;
        _acceptor.close(ignored);
        for (auto& [link, session] : _sessions) beast::get_lowest_layer(session->ws).socket().close(ignored);
        // The aborted handlers run now, while this object is whole, and see _stopping.
        drain_io_context(_ioc);
        _sessions.clear();
    }

    asio::io_context _ioc;  // first, so it outlives every socket below
    tcp::acceptor _acceptor;
    std::map<LinkId, std::shared_ptr<Session>> _sessions;
    LinkId _next_link = 1;
    int _max_clients;
    bool _stopping = false;
};

}  // namespace

std::unique_ptr<TransportPeer> create_websocket_server(int port, int max_clients, const std::string& bind_address,
                                                       int& error, std::size_t max_message) {
    error = net_error_code(NetError::OK);
    // The range check also covers listen(), which narrows the port to 16 bits: 65537 would
    // otherwise become port 1.
    if (port < 1 || port > 65535 || max_clients < 1) {
        error = net_error_code(NetError::INVALID_PARAMETER);
        return nullptr;
    }
    auto server = std::make_unique<BeastWebSocketServer>(max_message, max_clients);
    error = server->listen(port, bind_address);
    if (error != 0) return nullptr;
    return server;
}

}  // namespace zorps
