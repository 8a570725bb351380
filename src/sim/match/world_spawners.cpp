/*
 * Swaps the turn's one live tool and runs the earthquake as a coroutine stepped on physics frames.
 * Both meet the rest of the match in the turn machine: a released or finished tool locks the firer
 * and starts a settle while the turn is ACTIVE, and the quake asks for a settle when its shaking
 * ends. The tool and the quake's marker are held as NodeRefs and tested before use, since either
 * node can be gone by then.
 */
#include "sim/match/world_spawners.hpp"

#include <memory>

#include "engine/core/random.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/tools/zorp_tool.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

// A null tool returns before the live one is touched, so the current tool stays in place.
ZorpTool* WorldSpawners::activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon) {
    if (tool == nullptr) return nullptr;
    if (Node* live = _active_tool.get()) live->queue_free();
    ZorpTool* added = _mc.add_child(std::move(tool));
    _active_tool = added;
    added->setup(&zorp, _mc._terrain.get(), &_mc, weapon);
    const TurnMachine* tm = _mc._turn_machine.get();
    if (tm != nullptr && tm->state == TurnMachine::State::ACTIVE) {
        zorp.reset_controls(_mc._steering.hands_controls(zorp.team_id()) || _mc._is_ai_turn_active());
    }
    return added;
}

void WorldSpawners::release_tool(bool end_turn) {
    if (Node* live = _active_tool.get()) live->queue_free();
    _active_tool.reset();
    if (AimReticle* r = _mc._reticle_node.get()) r->hide();
    if (!end_turn) return;
    const TurnMachine* tm = _mc._turn_machine.get();
    if (tm != nullptr && tm->state == TurnMachine::State::ACTIVE) _lock_and_settle();
}

void WorldSpawners::on_channel_tool_finished() {
    _active_tool.reset();
    const TurnMachine* tm = _mc._turn_machine.get();
    if (tm != nullptr && tm->state == TurnMachine::State::ACTIVE) _lock_and_settle();
}

void WorldSpawners::_lock_and_settle() {
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    _mc._firing.hold_firer();
    _mc._lock_firer(_mc.active_creature());
    // SETTLE_DEFAULT is 1.05, but the machine counts a request for at most SETTLE_REQUEST_MAX, so
    // this asks for 1.0 s of quiet.
    tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
}

// --- the earthquake ----------------------------------------------------------------------------

void WorldSpawners::start_earthquake(ZorpActor* source) {
    // The marker joins "fuses" before the coroutine starts, so the world already counts as busy
    // when this returns.
    auto marker = std::make_unique<Node>("EarthquakeBusy");
    marker->add_to_group("fuses");
    _quake_marker = _mc.add_child(std::move(marker));
    _mc._flash("EARTHQUAKE!", 1.4);
    _mc._play_sfx("explode", 0.55);
    if (AudioBus* bus = services::audio_bus(_mc)) bus->duck_music(0.45, 2.2);
    _mc.start(_run_earthquake(NodeRef<ZorpActor>(source)));
}

Task<void> WorldSpawners::_run_earthquake(NodeRef<ZorpActor> source) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) co_return;
    double bias = _mc._rng.randf() < 0.5 ? 1.0 : -1.0;
    double elapsed = 0.0;
    double pulse_left = 0.0;
    double dt = 0.0;  // the first step comes with the call
    const auto over = [this] {
        const TurnMachine* tm = _mc._turn_machine.get();
        return tm != nullptr && tm->state == TurnMachine::State::MATCH_OVER;
    };
    while (elapsed < QUAKE_SECONDS && !over()) {
        // With dt still 0 the first pass finds pulse_left at 0, so the first shove comes at once
        // and at full strength.
        pulse_left -= dt;
        if (pulse_left <= 0.0) {
            pulse_left = QUAKE_PULSE;
            // Falls in a straight line from 1.0 to 0.35: halfway, at 1.3 s, it is 0.675. The
            // window below runs from 1.17 s to 1.43 s, and each pulse inside it flips the bias.
            const double strength = 1.0 + (0.35 - 1.0) * (elapsed / QUAKE_SECONDS);
            // The ground rocks back and forth through the middle of the quake.
            if (elapsed >= 0.45 * QUAKE_SECONDS && elapsed <= 0.55 * QUAKE_SECONDS) bias = -bias;
            _quake_shove_world(bias, strength);
            if (CameraFX* cam = _mc._camera.get()) {
                cam->shake(10.0 + 16.0 * strength);
                cam->punch_zoom(1.04 + 0.06 * strength, 0.08);
            }
            // The pitch comes from the cosmetic stream, so the sound takes no draw from the
            // match's own generator.
            if (st->physics_frame_count() % 12 == 0)
                _mc._play_sfx("crate_land", cosmetic_random().randf_range(0.55, 0.75));
        }
        elapsed += dt;
        co_await next_physics_frame(*st);
        dt = SceneTree::PHYSICS_DT;
    }

    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->stop_sfx_key("explode");
        bus->stop_sfx_key("crate_land");
    }
    if (Node* marker = _quake_marker.get()) {
        // Leaving the group by hand ends the busy state now, before the settle below, without
        // waiting for the queued free.
        marker->remove_from_group("fuses");
        marker->queue_free();
    }
    _quake_marker.reset();
    _mc._frame_loop.hold_action_camera(source.get(), 1.1);
    if (TurnMachine* tm = _mc._turn_machine.get();
        tm != nullptr && (tm->state == TurnMachine::State::ACTIVE || tm->state == TurnMachine::State::SETTLE))
        tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
}

void WorldSpawners::_quake_shove_world(double bias, double strength) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return;
    RandomSource& rng = _mc._rng;
    for (ZorpActor* z : _mc._living_zorps()) {
        // Frozen creatures are skipped before the three draws, so they use up no random numbers.
        if (z->state() == ZorpActor::State::FROZEN) continue;
        const double x = (bias * rng.randf_range(140.0, 260.0) + rng.randf_range(-70.0, 70.0)) * strength;
        const double y = -rng.randf_range(40.0, 120.0) * strength;
        z->knockback({x, y});
    }
    // Each blast centre sits 40 px to the side away from the shove and 8 px higher: with bias +1
    // it lies to the left of the mine or crate.
    const Vec2 lean{bias * 40.0, 8.0};
    for (ZorpMine* m : st->nodes_in_group_as<ZorpMine>("mines"))
        m->apply_blast(m->global_position() - lean, 48.0 * strength, 10.0 * strength);
    for (SupplyCrate* c : st->nodes_in_group_as<SupplyCrate>("crates"))
        c->apply_blast(c->global_position() - lean, 52.0 * strength, 11.0 * strength);
}

}  // namespace zorps
