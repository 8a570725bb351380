// The network service as a host or a client of an online game, taking what its links bring: the
// first byte picks the side (even: the host, odd: a client), the rest is a script of links coming
// up and going down and the frames they carry (see LinkScript). The frames go through the
// transport's own protocol, then the service's reading of each remote call. Afterwards the host
// builds and starts a match from what it was told, as its lobby does.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"

namespace {

// One tree with the game's state for every input; each input gets a new network service.
zorps::SceneTree* the_tree() {
    using namespace zorps;
    static SceneTree* tree = [] {
        fuzz::scratch_dir();
        auto* t = new SceneTree();
        t->root().add_child(std::make_unique<Game>());
        return t;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    if (size < 1) return 0;
    SceneTree* tree = the_tree();
    const bool host = data[0] % 2 == 0;
    auto script = std::make_shared<fuzz::LinkScript>();
    script->bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);

    Net* net = tree->root().add_child(std::make_unique<Net>());
    net->peer = std::make_unique<fuzz::ScriptedLinks>(host, script, net_calls::MAX_FRAME_BYTES);
    net->is_server = host;
    if (host) net->peer_names[TransportPeer::SERVER_ID] = net->player_name;
    // One step a poll; the service may drop its transport on the way (the server gone).
    while (!script->done() && net->peer) net->poll_transport();

    if (host && net->peer) {
        for (const int id : net->peer->peer_ids()) (void)net->peer->has_peer(id);
        net->begin_match(net->build_match_config());
    }
    (void)net->local_team_id();
    (void)net->connected_peer_count();
    net->disconnect_match();
    tree->root().remove_child(net);
    if (Game* game = tree->root().get_node<Game>("Game")) game->clear_online_session();
    return 0;
}
