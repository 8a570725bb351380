// WebSocket in the page, through Emscripten's WebSocket API (the browser's own WebSocket): a
// client only, since a page cannot listen. What the browser reports between frames is kept and
// handed to the transport from _poll_links, on the main loop.
#include <emscripten/websocket.h>

#include <deque>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_peers.hpp"

namespace zorps {

namespace {

// One outgoing connection presented to the transport as a single link. Browser callbacks append to
// _happened and _poll_links consumes it in arrival order, so the transport's handlers run from the
// poll and not from inside a browser callback.
class BrowserWebSocketClient final : public TransportPeer {
public:
    BrowserWebSocketClient(std::size_t max_message) : TransportPeer(false, max_message) {}
    // The browser callbacks hold a raw pointer to this object, so the socket has to be deleted
    // before the object goes away.
    ~BrowserWebSocketClient() override { _close_all_links(); }

    // True means that the socket was created, not that it is connected; the outcome arrives later
    // as OPEN or CLOSED.
    bool open(const std::string& url) {
        EmscriptenWebSocketCreateAttributes attr;
        emscripten_websocket_init_create_attributes(&attr);
        attr.url = url.c_str();
        attr.protocols = nullptr;
        const EMSCRIPTEN_WEBSOCKET_T ws = emscripten_websocket_new(&attr);
        if (ws <= 0) return false;
        _socket = ws;
        emscripten_websocket_set_onopen_callback(ws, this, [](int, const EmscriptenWebSocketOpenEvent*, void* u) {
            static_cast<BrowserWebSocketClient*>(u)->_happened.push_back({Happening::OPEN, {}});
            return EM_TRUE;
        });
        emscripten_websocket_set_onmessage_callback(ws, this, [](int, const EmscriptenWebSocketMessageEvent* e, void* u) {
            auto* self = static_cast<BrowserWebSocketClient*>(u);
            // Frames are binary; a text message is no frame of ours and is dropped.
            if (!e->isText) self->_happened.push_back({Happening::FRAME, NetBytes(e->data, e->data + e->numBytes)});
            return EM_TRUE;
        });
        emscripten_websocket_set_onclose_callback(ws, this, [](int, const EmscriptenWebSocketCloseEvent*, void* u) {
            static_cast<BrowserWebSocketClient*>(u)->_happened.push_back({Happening::CLOSED, {}});
            return EM_TRUE;
        });
        // An error is queued as CLOSED too, so a failure and an ordinary close take the same path
        // through the poll.
        emscripten_websocket_set_onerror_callback(ws, this, [](int, const EmscriptenWebSocketErrorEvent*, void* u) {
            static_cast<BrowserWebSocketClient*>(u)->_happened.push_back({Happening::CLOSED, {}});
            return EM_TRUE;
        });
        return true;
    }

private:
    static constexpr LinkId LINK = 1;
    struct Happening {
        enum Kind { OPEN, FRAME, CLOSED } kind;
        NetBytes frame;
    };

    void _poll_links() override {
        while (!_happened.empty()) {
            // Taken off the queue before it is handled, so the queue no longer holds it when a
            // transport handler runs.
            Happening h = std::move(_happened.front());
            _happened.pop_front();
            if (h.kind == Happening::OPEN) {
                _up = true;
                _on_link_up(LINK);
            } else if (h.kind == Happening::FRAME) {
                // Checked ahead of the link state; an oversized frame is logged and skipped while
                // the connection stays open.
                if (h.frame.size() > _max_frame()) {
                    engine_log(LogLevel::Warning, "net", "dropped an oversized WebSocket frame");
                    continue;
                }
                if (_up) _on_link_frame(LINK, h.frame);
            } else {
                // The old state picks the report: CLOSED after OPEN is a lost link, CLOSED without
                // OPEN is a failed connect. State and socket are reset first, so a send made from
                // either handler does nothing.
                const bool was_up = _up;
                _up = false;
                _close_all_links();
                if (was_up) _on_link_down(LINK);
                else _on_connect_failed();
                // An error followed by a close queues CLOSED twice; clearing the rest keeps the
                // ending from being reported a second time.
                _happened.clear();
                return;
            }
        }
    }

    void _link_send(LinkId, const NetBytes& frame) override {
        // Frames sent before the poll has handled OPEN, or after the socket was closed, are
        // dropped without an error.
        if (_socket > 0 && _up)
            emscripten_websocket_send_binary(_socket, const_cast<std::uint8_t*>(frame.data()),
                                             static_cast<std::uint32_t>(frame.size()));
    }
    void _link_close(LinkId) override { _close_all_links(); }
    void _close_all_links() override {
        // Makes repeated closing harmless: the poll, the transport and the destructor can all end
        // up here.
        if (_socket <= 0) return;
        emscripten_websocket_close(_socket, 1000, "bye");
        emscripten_websocket_delete(_socket);  // also drops the callbacks, which point here
        _socket = 0;
    }

    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    // Set when the poll handles OPEN, which can be later than the moment the browser opened the
    // socket.
    bool _up = false;
    std::deque<Happening> _happened;
};

}  // namespace

std::unique_ptr<TransportPeer> create_websocket_server(int, int, const std::string&, int& error, std::size_t) {
    // A page cannot listen for connections.
    error = static_cast<int>(NetError::UNAVAILABLE);
    return nullptr;
}

// A null result comes with the reason in error: INVALID_PARAMETER for an address that does not
// parse, CANT_CREATE when the browser gives no socket. Success sets error to 0, though the
// connection may still fail later during polling.
std::unique_ptr<TransportPeer> create_websocket_client(const std::string& url, int& error,
                                                       const WebSocketClientOptions& /*options: the browser
                                                                                        checks certificates*/,
                                                       std::size_t max_message) {
    if (!parse_websocket_url(url)) {
        error = static_cast<int>(NetError::INVALID_PARAMETER);
        return nullptr;
    }
    auto peer = std::make_unique<BrowserWebSocketClient>(max_message);
    if (!peer->open(url)) {
        error = static_cast<int>(NetError::CANT_CREATE);
        return nullptr;
    }
    error = 0;
    return peer;
}

}  // namespace zorps
