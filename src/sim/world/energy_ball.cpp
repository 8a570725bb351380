/*
 * Flies a bolt from configure() to a single end, with _hit as the latch that stops further ticks.
 * Each tick moves the ball, then tests creatures, then terrain, then the remaining life, so a
 * creature wins over a wall reached in the same tick. A hit runs _strike() before _finish(), while
 * a wall or a spent life goes straight to _finish(). Creature and terrain tests need a live
 * controller; without one the ball just flies until its life runs out.
 */
#include "sim/world/energy_ball.hpp"

#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/world/world_host.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

EnergyBall::EnergyBall(std::string name) : Node2D(std::move(name)) {}

void EnergyBall::configure(ZorpActor* placer, WorldHost* match_controller, const WeaponRecord& definition) {
    source = placer;
    _host = match_controller;
    _host_node = match_controller != nullptr ? &match_controller->world_host_node() : nullptr;
    // A record with zero or negative damage falls back to 30.
    damage = definition.damage > 0.0 ? definition.damage : 30.0;
    set_z_index(DRAW_LAYER);
    if (placer == nullptr) {
        _hit = true;
        queue_free();
        return;
    }
    // Facing and team are copied at launch, so the ball keeps its course and its side even when
    // the firer later turns or is gone.
    facing = placer->aim().facing;
    _source_team = placer->team_id();
    set_global_position(placer->get_muzzle_position() + Vec2{16.0 * facing, -6.0});
    add_to_group("fuses");
    add_to_group("projectiles");
}

void EnergyBall::physics_process(double dt) {
    if (_hit) return;
    // At the default speed and life the flight covers about 520 × 0.38 = 198 px.
    life -= dt;
    Vec2 p = global_position();
    p.x += facing * speed * dt;
    p.y += 0.4 * det_math::det_sin(40.0 * life);
    set_global_position(p);
    queue_redraw();
    WorldHost* mc = controller();
    if (mc != nullptr) {
        if (CameraFX* cam = mc->world_camera()) cam->follow(this, 0.9, CameraFX::FollowMode::SHOT);
        SceneTree* st = tree();
        for (ZorpActor* z : st != nullptr ? st->nodes_in_group_as<ZorpActor>("zorps") : std::vector<ZorpActor*>{}) {
            // The team test also spares allies when the source reference is empty. Among several
            // enemies in reach, the first in group order is struck, not the nearest.
            if (!z->is_alive() || z == source.get() || z->team_id() == _source_team) continue;
            const Vec2 torso = z->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
            if (torso.distance_to(p) > HIT_RADIUS) continue;
            _strike(*z);
            _finish();
            return;
        }
    }
    const PixelTerrain* t = mc != nullptr ? mc->world_terrain() : nullptr;
    if (t != nullptr && t->is_solid(p)) {
        if (AudioBus* audio = services::audio_bus(*this)) audio->play_sfx("ui_click", 1.1);
        _finish();
        return;
    }
    if (life <= 0.0) _finish();
}

// Needs a non-null controller, which the caller has checked. The attacker is noted before the
// damage, so the credit already stands if the blow kills.
void EnergyBall::_strike(ZorpActor& target) {
    WorldHost* mc = controller();
    ZorpActor* src = source.get();
    NodeRef<ZorpActor> hit(&target);
    mc->note_attacker(&target, _source_team, src);
    target.take_damage(damage, src);
    if (TurnMachine* tm = mc->world_turn_machine()) tm->apply_damage(&target, damage, src);
    VFX::damage_number(&mc->world_host_node(), target.global_position(), damage);
    // The reference is asked again after the damage, so a target that no longer exists gets no
    // push. The push follows the flight: facing -1 gives -480 sideways, and -120 is upward.
    if (ZorpActor* z = hit.get()) z->knockback({480.0 * facing, -120.0});
    if (AudioBus* audio = services::audio_bus(*this)) {
        audio->play_sfx("hurt", 1.05);
        audio->play_sfx("explode", 1.3);
    }
    VFX::explode(&mc->world_host_node(), global_position(), 16.0, nullptr, true);
}

void EnergyBall::_finish() {
    _hit = true;
    remove_from_group("fuses");
    queue_free();
}

void EnergyBall::draw(Canvas& canvas) {
    canvas.draw_circle({}, 9.0, Color{0.45, 0.85, 1.0, 0.95});
    canvas.draw_circle({-2.0, -2.0}, 3.5, Color{1.0, 1.0, 1.0, 0.9});
    canvas.draw_ring({}, 12.0, Color{0.3, 0.7, 1.0, 0.55}, 18, 2.0);
}

}  // namespace zorps
