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
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/match_services.hpp"

namespace zorps::fuzz {

// A local match of two teams on a small world without game resources, through its start-up, on
// a headless tree of the match services: for readers that apply what another player sent to a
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

    // Null when the start-up did not finish.
    static std::unique_ptr<RunningMatch> start() {
        const std::filesystem::path res = scratch_dir() / "res";
        std::filesystem::create_directories(res);
        set_resource_roots({res});
        auto m = std::make_unique<RunningMatch>();
        m->services = testing::MatchServices::add_to(m->tree, scratch_dir());
        MatchController::register_screen();
        m->services.set_up_local_match(2);
        m->services.game->current_map_theme = "classic";
        auto made = std::make_unique<MatchController>();
        made->terrain_size = {WIDTH, HEIGHT};
        m->mc = static_cast<MatchController*>(m->tree.set_current_scene(std::move(made)));
        for (int i = 0; i < 2400 && !m->mc->startup_finished(); ++i) m->tree.step(1);
        if (!m->mc->startup_finished()) return nullptr;
        m->start_state = AsyncSnapshot::export_checkpoint(*m->mc);
        m->start_terrain_b64 = AsyncSnapshot::export_terrain_b64(*m->mc);
        if (const PixelTerrain* t = m->mc->terrain(); t != nullptr && t->has_image()) m->start_pixels = t->image()->bytes();
        return m;
    }

    // The match every input of a target plays on, made before the first input and started again
    // when it ended or `restart_every` inputs played on it, so nothing they left piles up.
    static RunningMatch& shared(int restart_every) {
        static RunningMatch* match = nullptr;
        static int inputs = 0;
        if (match == nullptr || !match->usable() || ++inputs > restart_every) {
            delete match;
            match = start().release();
            inputs = 0;
            if (match == nullptr) __builtin_trap();  // the match itself did not start: nothing to fuzz
        }
        return *match;
    }

    // Whether the match is still the current scene, and not over.
    bool usable() const { return tree.current_scene() == mc && !mc->results_shown(); }

    // Back to the state after the start-up: shots and fires in flight gone, the checkpoint and the
    // terrain of then applied as a visit applies them, one frame for what was freed to go.
    void reset() {
        for (const char* group : {"projectiles", "fuses", "fire_patches"})
            for (Node* n : tree.nodes_in_group(group)) n->queue_free();
        // The terrain only when it changed: a picture of the whole world is the slow part.
        const PixelTerrain* t = mc->terrain();
        const bool same = t != nullptr && t->has_image() && t->image()->bytes() == start_pixels;
        AsyncSnapshot::import_checkpoint(*mc, start_state, same ? std::string() : start_terrain_b64);
        AsyncSnapshot::restore_turn_machine(*mc, start_state, mc->_resolved_scheme());
        tree.step(1);
    }
};

}  // namespace zorps::fuzz
