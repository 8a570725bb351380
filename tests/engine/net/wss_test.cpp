// The wss client checks the server's certificate: a self-signed one is refused unless the client
// was told to trust it.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/net/websocket_peers.hpp"

namespace zorps {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Type = TransportEvent::Type;

// A key and a certificate for 127.0.0.1 that no authority signed.
struct SelfSigned {
    // Each later step needs the ones before it: the key goes in before signing, and the signed
    // certificate is what reaches the file.
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The validity window runs from a minute ago to an hour ahead, so the certificate is
        // already valid at the first handshake.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, so the certificate can stand as its own authority
        // once a client loads it through ca_file.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The name check compares the host in the URL with this entry. It holds an IP address and
        // no DNS name, so "localhost" does not match although it reaches the same server.
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, san, -1);
        // X509_add_ext stores a copy, so this one still has to be freed here.
        X509_EXTENSION_free(san);
        // The signature covers every field set above, so signing has to come last.
        X509_sign(cert, key, EVP_sha256());
        // The process id keeps test processes that run at the same time from overwriting each
        // other's file.
        pem = std::filesystem::temp_directory_path() / ("zorps_wss_" + std::to_string(::getpid()) + ".pem");
        FILE* f = std::fopen(pem.c_str(), "wb");
        // Only the certificate is written. The key stays in memory and reaches TlsServer by
        // pointer.
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
        std::filesystem::remove(pem);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::filesystem::path pem;
};

// One TLS WebSocket server on loopback for one client: it gives the client id 2, as a relay does.
class TlsServer {
public:
    // The socket is bound and listening before the thread starts, so port is valid when the
    // constructor returns and a client may connect before serve() gets to accept.
    explicit TlsServer(const SelfSigned& id) : _ssl(asio::ssl::context::tls_server), _acceptor(_ioc) {
        SSL_CTX_use_certificate(_ssl.native_handle(), id.cert);
        SSL_CTX_use_PrivateKey(_ssl.native_handle(), id.key);
        _acceptor.open(tcp::v4());
        // Port 0 lets the system pick a free one, which local_endpoint() then reports.
        _acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        _acceptor.listen();
        port = _acceptor.local_endpoint().port();
        _thread = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        beast::error_code ignored;
        _acceptor.close(ignored);
        // serve() uses _ioc, _ssl and _acceptor from its own thread, so it has to end before those
        // members are destroyed.
        _thread.join();
    }
    int port = 0;
    bool tls_failed = false;

private:
    // Runs blocking on _thread: TCP accept, TLS handshake, WebSocket upgrade, greeting, then one
    // read that holds the connection open. An error in the first three ends the thread early.
    void serve() {
        beast::error_code ec;
        tcp::socket socket(_ioc);
        _acceptor.accept(socket, ec);
        if (ec) return;
        beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(std::move(socket), _ssl);
        beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(5));
        ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
        if (ec) {
            tls_failed = true;
            return;
        }
        ws.accept(ec);
        if (ec) return;
        ws.binary(true);
        // One tag byte, then the id 2 in four bytes, lowest byte first.
        const std::uint8_t your_id[] = {'I', 2, 0, 0, 0};
        ws.write(asio::buffer(your_id), ec);
        beast::flat_buffer buffer;
        ws.read(buffer, ec);  // until the client goes
    }

    // Declared before _acceptor because members are built in declaration order and the acceptor is
    // constructed from it.
    asio::io_context _ioc;
    asio::ssl::context _ssl;
    tcp::acceptor _acceptor;
    std::thread _thread;
};

// Polls about once a millisecond until something other than PEER_CONNECTED arrives, or for five
// seconds. The inner loop drains the queue, so one round can return several events; a timeout
// returns none.
std::vector<TransportEvent> run_client(const std::string& url, const WebSocketClientOptions& options) {
    // Starts at -1 so the check passes only if the call sets it to 0. Even the refused cases
    // expect 0 here, because the refusal comes later as a CONNECTION_FAILED event.
    int error = -1;
    auto client = create_websocket_client(url, error, options);
    EXPECT_EQ(error, 0);
    std::vector<TransportEvent> events;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client && events.empty() && std::chrono::steady_clock::now() < end) {
        client->poll();
        TransportEvent e;
        while (client->pop_event(e))
            if (e.type != Type::PEER_CONNECTED) events.push_back(std::move(e));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return events;
}

TEST(SecureWebSocket, OnlyATrustedCertificateForTheHostConnects) {
    const struct {
        const char* what;
        bool trust;
        const char* host;
        Type outcome;
    } cases[] = {
        {"self-signed, not trusted", false, "127.0.0.1", Type::CONNECTION_FAILED},
        {"trusted", true, "127.0.0.1", Type::CONNECTED},
        {"trusted, but for another name", true, "localhost", Type::CONNECTION_FAILED},  // it names 127.0.0.1 only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own certificate and server, as a server takes a single client. The
        // server is destroyed first, before the certificate and its file.
        SelfSigned id;
        TlsServer server(id);
        WebSocketClientOptions options;
        if (c.trust) options.ca_file = id.pem.string();
        const auto events =
            run_client("wss://" + std::string(c.host) + ":" + std::to_string(server.port) + "/zorps/ws", options);
        // Stops the test on a timeout, where events is empty and events[0] would not exist.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, c.outcome);
    }
}

}  // namespace
}  // namespace zorps
