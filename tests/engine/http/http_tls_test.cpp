/*
 * Checks that an HTTPS request to a server with a self-signed certificate ends in an error and not
 * in a response. A fixture makes a throwaway key and certificate, runs openssl s_server as a child
 * process and waits until its port takes connections. The test then starts a request on the scene
 * tree's client and steps the tree until the callback sets a flag or a deadline passes. The
 * openssl command must be on the PATH, else the running() check fails the test.
 */
#include "engine/http/http_client.hpp"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/scene/scene_tree.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 lets the kernel pick an unused port; getsockname then reads the chosen number
// back.
int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// An HTTPS server on loopback whose certificate nobody signed: OpenSSL's own test server, as a
// real process.
class SelfSignedServer {
public:
    SelfSignedServer() {
        const std::string cert = (dir.path() / "cert.pem").string();
        const std::string key = (dir.path() / "key.pem").string();
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        // On failure pid stays -1, so running() is false and the destructor has nothing to stop.
        if (std::system(make.c_str()) != 0) return;
        port = free_port();
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        pid = ::fork();
        // execlp returns only if it failed; _exit then ends the child without running the exit
        // handlers it inherited from the test process.
        if (pid == 0) {
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The server needs a moment before it listens, so its port is tried every 10 ms for up to
        // 5 s.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!accepts(port) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    }
    ~SelfSignedServer() {
        // kill with pid -1 or 0 would signal a whole set of processes, not one child. After the
        // signal, waitpid reaps the child so that no zombie stays.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    bool running() const { return pid > 0 && accepts(port); }

    testing::TempDir dir{"zorps_tls"};
    pid_t pid = -1;
    int port = 0;
};

TEST(HttpClientTls, RefusesACertificateNobodyVouchesFor) {
    SelfSignedServer server;
    ASSERT_TRUE(server.running());
    SceneTree tree;
    HttpClient& client = tree.extension<HttpClient>();
    HttpRequest req;
    req.url = "https://127.0.0.1:" + std::to_string(server.port) + "/";
    req.auth_headers = {{"X-API-Token", "t"}};
    req.timeout_sec = 5.0;
    bool done = false;
    HttpResponse got;
    ASSERT_NE(client.start(req, [&](const HttpResponse& r) {
        got = r;
        done = true;
    }), 0u);
    // Longer than the request's own 5 s timeout, so a request that times out can still report that
    // through the callback.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < end) {
        tree.step(1);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(done);
    EXPECT_FALSE(got.completed());
    // The text must name the certificate: a refused connection or a timeout would also leave the
    // request incomplete, but would prove nothing about TLS.
    EXPECT_NE(got.error.find("certificate"), std::string::npos) << got.error;
    EXPECT_EQ(got.status, 0);
}

}  // namespace
}  // namespace zorps
