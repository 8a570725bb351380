#include "ai/shot_rehearsal.hpp"

#include <memory>

#include "engine/physics/static_body_2d.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/shot_spawner.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/projectile.hpp"

namespace zorps {

ShotRehearsal::ShotRehearsal(const PixelTerrain& terrain, const Weapons* weapons, double wind_force,
                             const Figure& firer, const std::vector<Figure>& others)
    : _terrain(terrain), _weapons(weapons) {
    _stage = _tree.set_current_scene(std::make_unique<Node>("Rehearsal"));
    if (const StaticBody2D* body = terrain.collision_body()) {
        auto copy = std::make_unique<StaticBody2D>("TerrainBody");
        copy->set_collision_layer(body->collision_layer());
        copy->set_collision_mask(0);
        copy->set_position(body->global_position());
        copy->set_boxes(body->boxes());
        _stage->add_child(std::move(copy))->grid();
    }
    _wind = _stage->add_child(std::make_unique<WindService>());
    _wind->set_wind_force(wind_force);
    _firer = _stand_in(firer);
    for (const Figure& f : others) _stand_in(f);
}

ShotRehearsal::~ShotRehearsal() = default;

ZorpActor* ShotRehearsal::_stand_in(const Figure& f) {
    auto z = ZorpActor::make_body_only();
    z->set_identity({.team_id = f.team_id});
    z->set_position(f.position);
    // A stand-in only stands where its creature stands.
    z->set_physics_process(false);
    z->set_process(false);
    return _stage->add_child(std::move(z));
}

ShotRehearsal::Burst ShotRehearsal::fly(const WeaponRecord& weapon, double charge, double aim_angle, int facing,
                                        Vec2 homing_mark) {
    ++_flights;
    _firer->aim_at(aim_angle);
    _firer->face(facing);
    const Vec2 dir = _firer->get_aim_dir();
    const ShotSpawner::Launch launch = ShotSpawner::launch_for(_weapons, weapon, charge, false);
    std::unique_ptr<Projectile> made = ShotSpawner::make_weapon_shell(*_firer, weapon, launch, dir);
    made->wind_service = _wind;
    // The shell only reads the terrain.
    made->terrain = const_cast<PixelTerrain*>(&_terrain);
    made->owner_zorp = _firer;
    Projectile* shell = _stage->add_child(std::move(made));
    Burst out;
    // Connected before the launch so that no burst can be missed. The handler writes into the
    // local `out` by reference.
    shell->exploded.connect([&out](Vec2 at, double, double) {
        out.burst = true;
        out.at = at;
    });
    shell->launch(ShotSpawner::launch_velocity(*_firer, launch, dir));
    if (weapon.homing)
        shell->enable_homing(homing_mark, weapon.homing_turn, weapon.homing_fuel, weapon.homing_delay,
                             weapon.homing_ramp);
    // The shell may be freed during a step, so after the loop it is reached through this reference
    // and not the raw pointer.
    const NodeRef<Projectile> ref(shell);
    while (!out.burst && out.ticks < MAX_TICKS) {
        _tree.step(1);
        ++out.ticks;
    }
    _ticks += out.ticks;
    // If the shell vanished without bursting, `at` keeps its default value.
    if (!out.burst) {
        if (Projectile* p = ref.get()) {
            out.at = p->global_position();
            p->queue_free();
        }
        // This extra step lets the queued removal take effect before another flight uses the
        // stage; it is not counted in either tick total.
        _tree.step(1);
    }
    return out;
}

}  // namespace zorps
