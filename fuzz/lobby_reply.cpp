// A reply of the web service's lobby endpoint as the network service takes it: a loopback server
// answers with the input (its first byte picks the status and whether the service lists the rooms
// or publishes one and then lists them; the rest is the body), read as the lobby screen's room
// list, then the room the service remembers is updated as a player joins.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/http/http_client.hpp"
#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/net.hpp"

namespace {

zorps::fuzz::ReplyServer* server = nullptr;
zorps::SceneTree* tree = nullptr;
zorps::Net* net = nullptr;

void start() {
    using namespace zorps;
    if (net) return;
    fuzz::scratch_dir();
    server = new fuzz::ReplyServer();
    tree = new SceneTree();
    net = tree->root().add_child(std::make_unique<Net>());
    net->api_base = "http://127.0.0.1:" + std::to_string(server->port()) + "/zorps/api";
}

// Until no lobby request is in flight.
void settle() {
    const zorps::HttpClient& http = tree->extension<zorps::HttpClient>();
    zorps::fuzz::step_until(*tree, [&] { return http.pending_count() == 0; });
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
    constexpr int STATUSES[] = {200, 201, 400, 404, 500, 502};
    server->answer(STATUSES[data[0] % 6], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    net->room_id.clear();
    if ((data[0] / 6) % 2 == 0)
        net->refresh_lobby();
    else
        net->publish_room("Fuzz room", "127.0.0.1", 24680);
    settle();
    for (const RoomRecord& room : net->rooms_cache) {
        (void)room.to_publish_json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        (void)room.has_id();
    }
    net->update_room_players(2);
    settle();
    return 0;
}
