/*
 * Builds a complete service in the constructor and returns once it is serving, when bind() fails,
 * or after five seconds of waiting, so a test checks running() first. The service thread and the
 * caller share the storage and the atomic clock; the destructor ends the thread before either of
 * them goes.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "webservice/sqlite_storage.hpp"
#include "webservice/web_crypto.hpp"
#include "webservice/web_service.hpp"

namespace zorps::web {

// The web service on 127.0.0.1 at a free port, on a thread of its own, with a throw-away database;
// for tests and benchmarks. Its clock can be moved on by hand.
class LocalWebService {
public:
    LocalWebService() {
        crypto_ready();
        _storage = SqliteStorage::open(":memory:");
        WebService::Options options;
        options.port = 0;
        options.log_requests = false;
        options.keep_alive_sec = 1;
        // Called from the service while advance() may write from the test's thread, hence the
        // atomic. With _now at 1000, advance(60) makes the next call return 1060.
        options.clock = [this] { return _now.load(); };
        _service = std::make_unique<WebService>(*_storage, options);
        if (_service->bind() < 0) return;
        _thread = std::thread([this] { _service->run(); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!_service->is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalWebService() {
        _service->stop();
        // No thread was started when bind() failed.
        if (_thread.joinable()) _thread.join();
    }
    LocalWebService(const LocalWebService&) = delete;
    LocalWebService& operator=(const LocalWebService&) = delete;

    bool running() const { return _service->is_running(); }
    int port() const { return _service->port(); }
    std::string base() const { return _service->base_url(); }
    Storage& storage() { return *_storage; }
    std::int64_t now() const { return _now; }
    void advance(std::int64_t seconds) { _now += seconds; }

private:
    std::atomic<std::int64_t> _now{static_cast<std::int64_t>(std::time(nullptr))};
    // Declared before _service, which is built on it, so that it is destroyed after it.
    std::unique_ptr<SqliteStorage> _storage;
    std::unique_ptr<WebService> _service;
    std::thread _thread;
};

}  // namespace zorps::web
