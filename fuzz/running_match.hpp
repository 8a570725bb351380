#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "modes/async_snapshot.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "services/screens.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/match_services.hpp"

namespace zorps::fuzz {

// A match of two teams on a small world without game resources, through its start-up, on a
// headless tree of the match services: for readers that apply what another player sent to a
// match in play. The match as it stood after the start-up is kept as a checkpoint, so each input
// can start from it again.
struct RunningMatch {
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 200;

    ScopedFixedEntropy entropy{20261231};
    SceneTree tree;
    testing::MatchServices services;
    MatchController* mc = nullptr;
    nlohmann::json start_state;
    std::string start_terrain_b64;
    std::vector<std::uint8_t> start_pixels;

    // Where this peer stands: a local match, or an online one as its host or as a client.
    enum class Side { LOCAL, HOST, CLIENT };
    // The online side: the network service on scripted links, with the host as peer 1 and the
    // client as peer 2, each playing one team.
    Net* net = nullptr;
    std::shared_ptr<LinkScript> links = std::make_shared<LinkScript>();

    // Every match a target starts is on the small world.
    static void register_small_match() {
        Screens::register_screen(Game::SCENE_MATCH, [] {
            auto mc = std::make_unique<MatchController>();
            mc->terrain_size = {WIDTH, HEIGHT};
            return mc;
        });
    }

    // Null when the start-up did not finish.
    static std::unique_ptr<RunningMatch> start(Side side = Side::LOCAL) {
        const std::filesystem::path res = scratch_dir() / "res";
        std::filesystem::create_directories(res);
        set_resource_roots({res});
        register_small_match();
        auto m = std::make_unique<RunningMatch>();
        m->services = testing::MatchServices::add_to(m->tree, scratch_dir());
        Game* game = m->services.game;
        game->current_map_theme = "classic";
        if (side == Side::LOCAL) {
            m->services.set_up_local_match(2);
            game->go_to(Game::SCENE_MATCH);
        } else {
            m->_go_online(side == Side::HOST);
            game->start_online_match();
        }
        m->tree.step(1);  // the match scene comes in after the frame
        m->mc = dynamic_cast<MatchController*>(m->tree.current_scene());
        if (m->mc == nullptr) return nullptr;
        for (int i = 0; i < 2400 && !m->mc->startup_finished(); ++i) m->tree.step(1);
        if (!m->mc->startup_finished()) return nullptr;
        m->start_state = AsyncSnapshot::export_checkpoint(*m->mc);
        m->start_terrain_b64 = AsyncSnapshot::export_terrain_b64(*m->mc);
        if (const PixelTerrain* t = m->mc->terrain(); t != nullptr && t->has_image()) m->start_pixels = t->image()->bytes();
        return m;
    }

    // The match every input of a target plays on, made before the first input and started again
    // when it ended or `restart_every` inputs played on it, so nothing they left piles up.
    static RunningMatch& shared(int restart_every, Side side = Side::LOCAL) {
        static RunningMatch* match = nullptr;
        static int inputs = 0;
        if (match == nullptr || !match->usable() || ++inputs > restart_every) {
            delete match;
            match = start(side).release();
            inputs = 0;
            if (match == nullptr) __builtin_trap();  // the match itself did not start: nothing to fuzz
        }
        return *match;
    }

    // Whether the match is still the current scene, and not over.
    bool usable() const { return tree.current_scene() == mc && !mc->results_shown(); }

    // The team a peer plays, -1 for none.
    int team_of(int peer_id) const {
        if (net == nullptr) return -1;
        const auto it = net->peer_teams.find(peer_id);
        return it == net->peer_teams.end() ? -1 : it->second;
    }

    // Back to the state after the start-up: shots and fires in flight gone, the checkpoint and the
    // terrain of then applied as a visit applies them, one frame for what was freed to go.
    void reset() {
        for (const char* group : {"projectiles", "fuses", "fire_patches"})
            for (Node* n : tree.nodes_in_group(group)) n->queue_free();
        // The terrain only when it changed: a picture of the whole world is the slow part.
        const PixelTerrain* t = mc->terrain();
        const bool same = t != nullptr && t->has_image() && t->image()->bytes() == start_pixels;
        AsyncSnapshot::import_checkpoint(*mc, start_state, same ? std::string() : start_terrain_b64);
        AsyncSnapshot::restore_turn_machine(*mc, start_state, mc->mode_host().match_scheme());
        tree.step(1);
    }

private:
    // The network service as the lobby leaves it when both players are ready: the host has its
    // client's link and made the match's configuration; a client was taken in by the host's
    // transport and was sent it.
    void _go_online(bool host) {
        net = tree.root().add_child(std::make_unique<Net>());
        auto peer = std::make_unique<ScriptedLinks>(host, links, net_calls::MAX_FRAME_BYTES);
        if (host) {
            links->link_up(0);  // the client's link
        } else {
            // The host's transport greets a new link; its frames are the client's first ones.
            auto greeter_script = std::make_shared<LinkScript>();
            ScriptedLinks greeter(true, greeter_script, net_calls::MAX_FRAME_BYTES);
            greeter_script->link_up(0);
            greeter.poll();
            links->link_up(0);
            for (const auto& [link, frame] : greeter.sent) links->frame(0, frame);
        }
        net->peer = std::move(peer);
        net->is_server = host;
        while (!links->done() && net->peer) net->poll_transport();
        Net maker;
        maker.unix_time = [] { return std::int64_t{1767225600}; };
        maker.is_server = true;
        maker.ready_peers = {TransportPeer::SERVER_ID, TransportPeer::SERVER_ID + 1};
        maker.peer_names = {{TransportPeer::SERVER_ID, "Host"}, {TransportPeer::SERVER_ID + 1, "Guest"}};
        const nlohmann::json config = maker.build_match_config();
        net->peer_teams = maker.peer_teams;
        net->match_config = config;
        services.game->online_match_config = config;
    }
};

}  // namespace zorps::fuzz
