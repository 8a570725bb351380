#include "engine/http/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/scene/node.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

// A real server on loopback, on a port of the system's choosing.
class LocalServer {
public:
    LocalServer() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Zorps", "yes");
            res.set_content("hi there", "text/plain");
        });
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            last_auth = req.get_header_value("Authorization");
            last_type = req.get_header_value("Content-Type");
            res.set_content(req.body, "application/json");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections wait in the backlog until the thread accepts.
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the loop runs would be lost and leave the thread in accept().
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string last_auth;
    std::string last_type;
};

// Polls until the flag is set or a few seconds pass.
template <typename F>
bool poll_until(HttpClient& client, F done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        client.poll();
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

TEST(HttpClient, GetGivesStatusHeadersAndBody) {
    LocalServer srv;
    HttpClient client;
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.url = srv.url("/hello");
    ASSERT_NE(client.start(req, [&](const HttpResponse& r) { got = r; }), 0u);
    ASSERT_TRUE(poll_until(client, [&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "hi there");
    EXPECT_EQ(got->header("x-zorps"), "yes");
    EXPECT_EQ(client.pending_count(), 0u);
}

// A proxy named by the environment is never used for this machine: the request reaches the
// loopback server directly and the proxy sees nothing.
TEST(HttpClient, LoopbackRequestsIgnoreTheEnvironmentsProxy) {
    LocalServer srv;
    LocalServer proxy;
    int proxied = 0;
    proxy.server.set_logger([&proxied](const httplib::Request&, const httplib::Response&) { ++proxied; });
    struct Env {
        const char* name;
        std::optional<std::string> old;
    };
    std::vector<Env> env;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(name);
        env.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        unsetenv(name);
    }
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port);
    setenv("http_proxy", proxy_url.c_str(), 1);
    setenv("all_proxy", proxy_url.c_str(), 1);

    HttpClient client;
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.url = srv.url("/hello");
    ASSERT_NE(client.start(req, [&](const HttpResponse& r) { got = r; }), 0u);
    const bool done = poll_until(client, [&] { return got.has_value(); });
    for (const Env& e : env) {
        if (e.old) setenv(e.name, e.old->c_str(), 1);
        else unsetenv(e.name);
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->body, "hi there");
    EXPECT_EQ(proxied, 0);
}

TEST(HttpClient, PostSendsBodyAndHeadersAndErrorStatusStillCompletes) {
    LocalServer srv;
    HttpClient client;
    std::optional<HttpResponse> echo, missing;
    HttpRequest post;
    post.method = "POST";
    post.url = srv.url("/echo");
    post.headers = {{"Content-Type", "application/json"}};
    post.auth_headers = {{"Authorization", "Bearer tok"}};
    post.body = std::string(3000, 'a');  // large enough that curl would otherwise wait for 100-continue
    client.start(post, [&](const HttpResponse& r) { echo = r; });
    HttpRequest get;
    get.url = srv.url("/missing");
    client.start(get, [&](const HttpResponse& r) { missing = r; });
    ASSERT_TRUE(poll_until(client, [&] { return echo && missing; }));
    EXPECT_EQ(echo->body, post.body);
    EXPECT_EQ(srv.last_auth, "Bearer tok");
    EXPECT_EQ(srv.last_type, "application/json");
    EXPECT_TRUE(missing->completed());
    EXPECT_FALSE(missing->ok());
    EXPECT_EQ(missing->status, 404);
}

TEST(HttpClient, TimesOut) {
    LocalServer srv;
    HttpClient client;
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.url = srv.url("/slow");
    req.timeout_sec = 0.2;
    client.start(req, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(poll_until(client, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->completed());
    EXPECT_TRUE(got->timed_out);
}

TEST(HttpClient, TooLongAnswerFails) {
    LocalServer srv;
    HttpClient client;
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.url = srv.url("/big");
    req.max_body_bytes = 100;
    client.start(req, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(poll_until(client, [&] { return got.has_value(); }));
    EXPECT_EQ(got->error, "answer too long");
}

TEST(HttpClient, CancelledTransferNeverCallsBack) {
    LocalServer srv;
    HttpClient client;
    bool called = false;
    HttpRequest req;
    req.url = srv.url("/hello");
    const auto id = client.start(req, [&](const HttpResponse&) { called = true; });
    EXPECT_TRUE(client.is_pending(id));
    client.cancel(id);
    EXPECT_FALSE(client.is_pending(id));
    poll_until(client, [] { return false; }, 200ms);
    EXPECT_FALSE(called);
}

TEST(HttpClient, CredentialsGoOnlyOverHttpsOrToLoopback) {
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"https://zorps.example/api", true},
        {"http://127.0.0.1:8787/api", true},
        {"http://127.4.5.6/api", true},
        {"http://localhost/api", true},
        {"http://[::1]:9/api", true},
        {"http://zorps.example/api", false},
        {"http://127.0.0.1.evil.example/api", false},
        {"http://10.0.0.1/api", false},
        {"ftp://127.0.0.1/api", false},
        {"not a url", false},
    };
    for (const Row& r : rows) EXPECT_EQ(http_url_may_carry_credentials(r.url), r.allowed) << r.url;

    HttpClient client;
    HttpRequest req;
    req.url = "http://zorps.example/api/login";
    req.auth_headers = {{"Authorization", "Bearer secret"}};
    std::string why;
    bool called = false;
    EXPECT_EQ(client.start(req, [&](const HttpResponse&) { called = true; }, &why), 0u);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(client.pending_count(), 0u);
    // Without credentials the same address may be asked (not contacted here).
    req.auth_headers.clear();
    req.url = "file:///etc/passwd";
    EXPECT_EQ(client.start(req, nullptr, &why), 0u);
    req.url = "http://127.0.0.1:1/x";
    req.headers = {{"X-Bad", "a\r\nInjected: 1"}};
    EXPECT_EQ(client.start(req, nullptr, &why), 0u);
    EXPECT_FALSE(called);
}

Task<void> fetch(HttpClient& client, std::string url, std::optional<HttpResponse>& out) {
    HttpRequest req;
    req.url = std::move(url);
    out = co_await client.request(std::move(req));
}

TEST(HttpClient, AwaitedInATaskOnTheTree) {
    LocalServer srv;
    SceneTree tree;
    auto* node = tree.root().add_child(std::make_unique<Node>("Asker"));
    std::optional<HttpResponse> got;
    node->start(fetch(tree.extension<HttpClient>(), srv.url("/hello"), got));
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!got && std::chrono::steady_clock::now() < end) {
        tree.step();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "hi there");
}

TEST(HttpClient, AwaitThatCannotStartResumesAtOnce) {
    SceneTree tree;
    auto* node = tree.root().add_child(std::make_unique<Node>("Asker"));
    std::optional<HttpResponse> got;
    node->start(fetch(tree.extension<HttpClient>(), "gopher://x", got));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->completed());
}

TEST(HttpClient, FreeingTheWaitingNodeCancelsTheTransfer) {
    LocalServer srv;
    SceneTree tree;
    auto* node = tree.root().add_child(std::make_unique<Node>("Asker"));
    std::optional<HttpResponse> got;
    node->start(fetch(tree.extension<HttpClient>(), srv.url("/slow"), got));
    EXPECT_EQ(tree.extension<HttpClient>().pending_count(), 1u);
    node->queue_free();
    tree.step();
    EXPECT_EQ(tree.extension<HttpClient>().pending_count(), 0u);
    EXPECT_FALSE(got);
}

}  // namespace
}  // namespace zorps
