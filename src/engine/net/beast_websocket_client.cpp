// The WebSocket client on Boost.Beast, ws:// plain or wss:// through OpenSSL with the server's
// certificate and host name checked. Polled from the main loop like the server.
#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>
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
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(10);

// Stream is websocket::stream over a tcp_stream, or over an ssl_stream of one.
template <typename Stream>
class ClientSession : public std::enable_shared_from_this<ClientSession<Stream>> {
public:
    // The session reports to its owner through these. Its handlers ask stopping first and return
    // at once when it is true, so nothing is reported once the owner has begun to close.
    struct Hooks {
        std::function<bool()> stopping;
        std::function<void()> up, down, failed;
        std::function<void(std::span<const std::uint8_t>)> frame;
    };

    template <typename... StreamArgs>
    ClientSession(asio::io_context& ioc, WebSocketUrl url, std::size_t max_frame, Hooks hooks, StreamArgs&&... args)
        : _resolver(ioc), _ws(ioc, std::forward<StreamArgs>(args)...), _url(std::move(url)), _hooks(std::move(hooks)) {
        // A larger incoming message ends the read with message_too_big, which _read logs before it
        // reports the link as down.
        _ws.read_message_max(max_frame);
        _ws.binary(true);
    }

    // False when the TLS layer could not be told the host name.
    bool prepare() {
        // Has to run before start, because the TLS handshake uses both settings.
        if constexpr (is_tls) {
            // The name is sent in the handshake so that a server hosting several names can pick
            // the right certificate. It checks nothing by itself; the callback below compares the
            // certificate with the host.
            if (!SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), _url.host.c_str())) return false;
            _ws.next_layer().set_verify_callback(ssl::host_name_verification(_url.host));
        }
        return true;
    }

    // Starts a chain in which each completed step launches the next: resolve, connect, TLS
    // handshake for a secure stream, WebSocket handshake, then the read loop. Every handler holds
    // a shared_ptr to the session, so it stays alive while an operation is pending, even after the
    // client drops its own pointer. The session must therefore already be owned by a shared_ptr.
    void start() {
        auto self = this->shared_from_this();
        _resolver.async_resolve(_url.host, std::to_string(_url.port),
                                [self](beast::error_code ec, tcp::resolver::results_type results) {
                                    if (self->_hooks.stopping()) return;
                                    if (ec) return self->_fail("could not resolve " + self->_url.host);
                                    self->_connect(results);
                                });
    }

    void send(const NetBytes& frame) {
        // Frames sent before the handshake is done or after the link is lost are dropped, not
        // queued.
        if (!_open) return;
        _out.push_back(frame);
        _write_next();
    }

    // Closes the TCP socket directly, without a WebSocket closing handshake. Pending operations
    // then complete with an error, and their handlers let go of the session.
    void close() {
        _open = false;
        beast::error_code ignored;
        _resolver.cancel();
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

private:
    static constexpr bool is_tls = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

    void _fail(const std::string& why) {
        engine_log(LogLevel::Warning, "net", "WebSocket connection failed: " + why);
        _hooks.failed();
    }

    void _connect(const tcp::resolver::results_type& results) {
        auto self = this->shared_from_this();
        // The deadline is set once and covers both the TCP connect and the TLS handshake; name
        // resolution comes before it.
        beast::get_lowest_layer(_ws).expires_after(CONNECT_TIMEOUT);
        beast::get_lowest_layer(_ws).async_connect(results, [self](beast::error_code ec, const tcp::endpoint&) {
            if (self->_hooks.stopping()) return;
            if (ec) return self->_fail("could not connect: " + ec.message());
            if constexpr (is_tls) {
                self->_ws.next_layer().async_handshake(ssl::stream_base::client, [self](beast::error_code ec2) {
                    if (self->_hooks.stopping()) return;
                    if (ec2) return self->_fail("TLS handshake: " + ec2.message());
                    self->_handshake();
                });
            } else {
                self->_handshake();
            }
        });
    }

    void _handshake() {
        auto self = this->shared_from_this();
        // From here the WebSocket layer keeps its own timeouts. The TCP deadline has to be
        // switched off first, or it would still expire and cut a working connection.
        beast::get_lowest_layer(_ws).expires_never();
        _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // This becomes the Host header, port included: localhost and 9000 give "localhost:9000".
        const std::string host = _url.host + ":" + std::to_string(_url.port);
        _ws.async_handshake(host, _url.target, [self](beast::error_code ec) {
            if (self->_hooks.stopping()) return;
            if (ec) return self->_fail("WebSocket handshake: " + ec.message());
            // Set before up is called, so a frame sent from inside that hook is accepted.
            self->_open = true;
            self->_hooks.up();
            self->_read();
        });
    }

    void _read() {
        auto self = this->shared_from_this();
        _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
            if (self->_hooks.stopping()) return;
            if (ec) {
                if (ec == websocket::error::message_too_big)
                    engine_log(LogLevel::Warning, "net", "left a WebSocket server that sent a frame over the cap");
                self->_open = false;
                self->_hooks.down();
                return;
            }
            const auto data = self->_buffer.cdata();
            // The span points into _buffer and is valid only during the hook, because the bytes
            // are consumed right after it. A receiver that needs them longer has to copy them.
            self->_hooks.frame({static_cast<const std::uint8_t*>(data.data()), data.size()});
            self->_buffer.consume(self->_buffer.size());
            // The hook may have closed the session, in which case no new read is started.
            if (self->_open) self->_read();
        });
    }

    // A WebSocket stream allows one write at a time, so _writing holds later frames in _out until
    // the current one completes. Each completion starts the next, which also keeps the frames in
    // order.
    void _write_next() {
        if (_writing || _out.empty()) return;
        _writing = true;
        auto self = this->shared_from_this();
        // The write reads straight from the front element, so it is popped only on completion.
        // Appending to a deque leaves existing elements in place, so send may add frames
        // meanwhile.
        _ws.async_write(asio::buffer(_out.front()), [self](beast::error_code ec, std::size_t) {
            if (self->_hooks.stopping()) return;
            self->_writing = false;
            if (!self->_out.empty()) self->_out.pop_front();
            if (ec) {
                if (self->_open) {
                    self->_open = false;
                    // Closing the socket makes the pending read fail, and that handler calls down,
                    // so the loss is reported from one place.
                    self->close();
                }
                return;
            }
            self->_write_next();
        });
    }

    tcp::resolver _resolver;
    Stream _ws;
    WebSocketUrl _url;
    Hooks _hooks;
    beast::flat_buffer _buffer;
    std::deque<NetBytes> _out;
    bool _writing = false;
    bool _open = false;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Joins one session, plain or TLS, to the TransportPeer interface. Network handlers run only
// inside _poll_links or while closing, so the hooks are called on the thread that does either.
class BeastWebSocketClient final : public TransportPeer {
public:
    explicit BeastWebSocketClient(std::size_t max_message) : TransportPeer(false, max_message) {}
    ~BeastWebSocketClient() override { close(); }

    // OK means only that the attempt has begun. A later failure to resolve, connect or shake hands
    // arrives through _on_connect_failed during polling.
    int connect(const WebSocketUrl& url, const WebSocketClientOptions& options) {
        // The hooks capture a bare this, so no handler may run them once the client is gone;
        // _close_all_links drains the handlers for that reason.
        typename ClientSession<PlainStream>::Hooks hooks{
            [this] { return _stopping; },
            [this] { _on_link_up(LINK); },
            [this] {
                _on_link_down(LINK);
            },
            [this] { _on_connect_failed(); },
            [this](std::span<const std::uint8_t> frame) { _on_link_frame(LINK, frame); },
        };
        if (!url.secure) {
            _plain = std::make_shared<ClientSession<PlainStream>>(_ioc, url, _max_frame(), hooks);
            _plain->start();
            return net_error_code(NetError::OK);
        }
        beast::error_code ec;
        _ssl.set_default_verify_paths(ec);
        // The file adds to the system's default certificates and does not replace them.
        if (!options.ca_file.empty()) _ssl.load_verify_file(options.ca_file, ec);
        if (ec) return net_error_code(NetError::CANT_CREATE);
        // Set before the session is made, because a TLS stream takes its verify mode from the
        // context on creation. Without it a failed certificate check would not stop the handshake.
        _ssl.set_verify_mode(ssl::verify_peer);
        // Hooks is nested in the session template, so the two stream types have unrelated Hooks
        // types and the functions are passed over one by one.
        _tls = std::make_shared<ClientSession<TlsStream>>(_ioc, url, _max_frame(),
                                                          typename ClientSession<TlsStream>::Hooks{
                                                              hooks.stopping, hooks.up, hooks.down, hooks.failed,
                                                              hooks.frame},
                                                          _ssl);
        if (!_tls->prepare()) return net_error_code(NetError::CANT_CREATE);
        _tls->start();
        return net_error_code(NetError::OK);
    }

private:
    static constexpr LinkId LINK = 1;

    void _poll_links() override { poll_io_context(_ioc); }
    void _link_send(LinkId, const NetBytes& frame) override {
        // connect creates just one of the two sessions, so at most one of these sends.
        if (_plain) _plain->send(frame);
        if (_tls) _tls->send(frame);
    }
    void _link_close(LinkId) override { _close_all_links(); }
    void _close_all_links() override {
        // Has to come before the closes, so that the aborted handlers see it and report neither a
        // failure nor a lost link. It is not set back, so a client serves a single connection.
        _stopping = true;
        if (_plain) _plain->close();
        if (_tls) _tls->close();
        // Runs the aborted handlers while the client still exists, since they call its stopping
        // hook.
        drain_io_context(_ioc);
        _plain.reset();
        _tls.reset();
    }

    asio::io_context _ioc;  // first, so it outlives the sessions
    ssl::context _ssl{ssl::context::tls_client};
    std::shared_ptr<ClientSession<PlainStream>> _plain;
    std::shared_ptr<ClientSession<TlsStream>> _tls;
    bool _stopping = false;
};

}  // namespace

// On success error is zero and the client is still connecting; it has to be polled to get further.
// On failure the result is null and error says why.
std::unique_ptr<TransportPeer> create_websocket_client(const std::string& url, int& error,
                                                       const WebSocketClientOptions& options, std::size_t max_message) {
    const std::optional<WebSocketUrl> parsed = parse_websocket_url(url);
    if (!parsed) {
        error = net_error_code(NetError::INVALID_PARAMETER);
        return nullptr;
    }
    auto client = std::make_unique<BeastWebSocketClient>(max_message);
    error = client->connect(*parsed, options);
    if (error != 0) return nullptr;
    return client;
}

}  // namespace zorps
