/*
 * Runs the web service as a program: it reads the arguments, prepares libsodium, blocks the stop
 * signals, opens the database, binds, and then serves on the main thread. A second thread waits
 * for SIGTERM or SIGINT and calls stop(), so shutdown runs as ordinary code and not inside a
 * signal handler. The exit status is 2 for bad arguments, 1 when starting or serving fails, and 0
 * otherwise.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

#include "webservice/sqlite_storage.hpp"
#include "webservice/web_crypto.hpp"
#include "webservice/web_service.hpp"

namespace {

constexpr const char* USAGE =
    "usage: zorps-webservice [--port N] [--db FILE] [--public-url URL] [--bind ADDRESS]\n"
    "  --port N          port to listen on (default 8787; 0 picks a free one)\n"
    "  --db FILE         SQLite database file (default zorps_webservice.db)\n"
    "  --public-url URL  address browsers use to reach this service, for sign-in pages\n"
    "                    (default http://ADDRESS:PORT)\n"
    "  --bind ADDRESS    address to listen on (default 127.0.0.1, this machine only)\n"
    "  --help            this text\n"
    "Endpoints are served under /zorps/api/. Stops cleanly on SIGTERM or SIGINT.\n";

// Leaves out untouched on failure. "80x" fails because end stops at the x, and "" because nothing
// was read; a number too big for long comes back as LONG_MAX or LONG_MIN and so falls outside the
// range.
bool parse_port(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using zorps::web::WebService;
    WebService::Options options;
    std::string db = "zorps_webservice.db";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last without its value matches no branch below and lands in the
        // final else.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--port" && has_value) {
            if (!parse_port(argv[++i], options.port)) {
                std::fprintf(stderr, "zorps-webservice: --port takes a number from 0 to 65535\n");
                return 2;
            }
        } else if (arg == "--db" && has_value) {
            db = argv[++i];
        } else if (arg == "--public-url" && has_value) {
            options.public_url = argv[++i];
            if (options.public_url.rfind("http://", 0) != 0 && options.public_url.rfind("https://", 0) != 0) {
                std::fprintf(stderr, "zorps-webservice: --public-url must start with http:// or https://\n");
                return 2;
            }
        } else if (arg == "--bind" && has_value) {
            options.host = argv[++i];
        } else {
            std::fprintf(stderr, "zorps-webservice: unknown or incomplete argument %s\n%s", arg.c_str(), USAGE);
            return 2;
        }
    }
    if (!zorps::web::crypto_ready()) {
        std::fprintf(stderr, "zorps-webservice: libsodium cannot start\n");
        return 1;
    }

    // Every thread started from here on inherits the blocked signals; one thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    // Must come before any thread starts: a thread with these signals unblocked could take one,
    // and the default action would end the process before stop() runs.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string why;
    auto storage = zorps::web::SqliteStorage::open(db, &why);
    if (!storage) {
        std::fprintf(stderr, "zorps-webservice: cannot open the database %s: %s\n", db.c_str(), why.c_str());
        return 1;
    }
    WebService service(*storage, options);
    if (service.bind() < 0) {
        std::fprintf(stderr, "zorps-webservice: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::printf("webservice: listening on %s\n", service.base_url().c_str());
    // Output to a pipe or file is buffered in blocks, so without this the line might not show
    // while the service runs.
    std::fflush(stdout);

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        std::printf("webservice: stopping on %s\n", sig == SIGTERM ? "SIGTERM" : "SIGINT");
        std::fflush(stdout);
        service.stop();
    });
    const bool served = service.run();
    // When serving ended by itself, the waiter still waits: wake it.
    if (!served) pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses service and stop_signals by reference, so it must end before main leaves.
    waiter.join();
    std::printf("webservice: stopped\n");
    std::fflush(stdout);
    return served ? 0 : 1;
}
