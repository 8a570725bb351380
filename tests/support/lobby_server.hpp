#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace zorps::test {

// The lobby endpoint on loopback, answering as each test sets it up.
class LobbyServer {
public:
    LobbyServer() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LobbyServer() {
        server.stop();
        thread.join();
    }
    std::string api_base() const { return "http://127.0.0.1:" + std::to_string(port) + "/zorps/api"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace zorps::test
