// A reply of the web service as the game's client takes it: a loopback server answers each call
// with the input (its first byte picks the status and the call, the rest is the body), and the
// reply goes through the client's HTTP transfer, its reading and the call's own handling
// (sign-in, who is signed in, the match list and a match).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/zorps_api.hpp"

namespace {

zorps::fuzz::ReplyServer* server = nullptr;
zorps::SceneTree* tree = nullptr;
zorps::ZorpsAPI* api = nullptr;

// The server and the client, made before the first input so their start is not timed with it.
void start() {
    using namespace zorps;
    if (api) return;
    server = new fuzz::ReplyServer();
    tree = new SceneTree();
    ZorpsAPI::Options options;
    options.auth_file = fuzz::scratch_dir() / ZorpsAPI::AUTH_FILE;
    options.api_base = "http://127.0.0.1:" + std::to_string(server->port()) + "/zorps/api";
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
    server->answer(STATUSES[data[0] % 8], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const int call = (data[0] >> 3) % 6;
    const ApiCall pending = call == 0   ? api->login("fuzz@example.invalid", "password")
                            : call == 1 ? api->refresh_me()
                            : call == 2 ? api->list_matches()
                            : call == 3 ? api->get_match("uid")
                            : call == 4 ? api->poll_google_session("code")
                                        : api->join_match("CODE");
    fuzz::step_until(*tree, [&] { return pending.done(); });
    const ApiResult& r = pending.result();
    (void)r.ok();
    (void)api->is_logged_in();
    return 0;
}
