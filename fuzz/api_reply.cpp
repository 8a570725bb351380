// A reply of the web service as the game's client takes it: a loopback server answers each call
// with the input (its first byte picks the status and the call, the rest is the body), and the
// reply goes through the client's HTTP transfer, its reading and the call's own handling
// (sign-in, who is signed in, the match list and a match).
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/zorps_api.hpp"

namespace {

struct ReplyServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    int status = 200;
    std::string body;

    ReplyServer() {
        server.set_keep_alive_max_count(1000000);
        server.set_tcp_nodelay(true);  // no waiting on delayed acknowledgements between replies
        const auto answer = [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = status;
            res.set_content(body, "application/json");
        };
        server.Get(".*", answer);
        server.Post(".*", answer);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

ReplyServer* server = nullptr;
zorps::SceneTree* tree = nullptr;
zorps::ZorpsAPI* api = nullptr;

// The server and the client, made before the first input so their start is not timed with it.
void start() {
    using namespace zorps;
    if (api) return;
    server = new ReplyServer();
    tree = new SceneTree();
    ZorpsAPI::Options options;
    options.auth_file = fuzz::scratch_dir() / ZorpsAPI::AUTH_FILE;
    options.api_base = "http://127.0.0.1:" + std::to_string(server->port) + "/zorps/api";
    api = tree->root().add_child(std::make_unique<ZorpsAPI>(options));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    if (size < 1) return 0;
    start();
    constexpr int STATUSES[] = {200, 201, 400, 401, 403, 404, 409, 500};
    {
        std::lock_guard lock(server->mutex);
        server->status = STATUSES[data[0] % 8];
        server->body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    const int call = (data[0] >> 3) % 6;
    const ApiCall pending = call == 0   ? api->login("fuzz@example.invalid", "password")
                            : call == 1 ? api->refresh_me()
                            : call == 2 ? api->list_matches()
                            : call == 3 ? api->get_match("uid")
                            : call == 4 ? api->poll_google_session("code")
                                        : api->join_match("CODE");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (!pending.done() && std::chrono::steady_clock::now() < end) {
        tree->step(1);
        if (!pending.done()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const ApiResult& r = pending.result();
    (void)r.ok();
    (void)api->is_logged_in();
    return 0;
}
