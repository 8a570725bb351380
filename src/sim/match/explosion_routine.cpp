/*
 * Carries one explosion through the match in a fixed order: show it, note attackers, apply damage
 * and push, then spawn what follows and aim the camera. Shells, bomblets and explode_at all reach
 * on_projectile_exploded; a bomblet comes back to it through its exploded signal, with a cluster
 * count of zero so the chain ends there. Nodes needed across several steps are held as NodeRef and
 * read again, because an earlier step may free them. Draws that shape the match come from the
 * controller's _rng, while sound pitches use the cosmetic source.
 */
#include "sim/match/explosion_routine.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/damage_system.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/energy_ball.hpp"
#include "sim/world/below_world.hpp"
#include "sim/world/fire_patch.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"
#include "visual/soft_props.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

namespace {

// Matches by suffix, so both the bare "bomblet" passed by the burst handler and an id such as
// "spore_bazooka_bomblet" count; an empty id does not.
bool is_bomblet_id(const std::string& id) { return id.ends_with("bomblet"); }

}  // namespace

// A radius 45 blast shakes by 45 * 0.42 = 18.9, and from about radius 81 the cap of 34 holds. A
// radius 28 bomblet gives 6.16, which the floor raises to 8.
double ExplosionRoutine::shake_for(double radius, bool bomblet) {
    return bomblet ? std::clamp(radius * 0.22, 8.0, 34.0) : std::clamp(radius * 0.42, 14.0, 34.0);
}

double ExplosionRoutine::flash_for(double radius) { return std::clamp(radius / 70.0, 0.22, 0.55); }

void ExplosionRoutine::explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) {
    // A record built on the spot (the idol's) may leave the blast figures at zero.
    const double damage = weapon.damage > 0.0 ? weapon.damage : 50.0;
    const double radius = weapon.blast_radius > 0.0 ? weapon.blast_radius : 45.0;
    // A negative cluster count becomes zero, which spawns no bomblets.
    on_projectile_exploded(position, damage, radius, source, std::max(0, weapon.cluster_count), weapon.id);
}

void ExplosionRoutine::show_blast(Vec2 position, double radius, bool light) {
    MatchController& mc = _mc;
    // Pitches are drawn from the cosmetic source so that showing a blast does not advance the
    // match's own stream.
    RandomSource& rnd = cosmetic_random();
    if (AudioBus* audio = services::audio_bus(mc)) {
        audio->play_sfx("explode", light ? rnd.randf_range(0.88, 1.12) : rnd.randf_range(0.95, 1.12));
        if (!light) audio->duck_music(0.45, 0.35);
    }
    VFX::explode(&mc, position, radius, mc._terrain.get(), light);
    if (!light) VFX::screen_flash(&mc, flash_for(radius));
    if (CameraFX* cam = mc._camera.get()) {
        cam->shake(shake_for(radius, light));
        if (!light) cam->punch_zoom(1.28, 0.22);
    }
    if (WorldBackdrop* backdrop = mc._backdrop.get()) backdrop->kick_dust(position, radius);
    if (SoftProps* props = mc._soft_props.get()) props->on_blast(position, radius);
    // A client has only the picture of the server's blast: the camera looks at it all the same.
    if (!mc._decides_match()) _aim_camera_after(position, nullptr);
}

void ExplosionRoutine::on_projectile_exploded(Vec2 position, double damage, double radius, ZorpActor* source,
                                              int cluster_count, const std::string& weapon_id) {
    MatchController& mc = _mc;
    SceneTree* st = mc.tree();
    if (st == nullptr) return;
    NodeRef<ZorpActor> source_ref(source);
    // The followed shot is forgotten unless a projectile is still there to follow; the camera step
    // at the end may choose another.
    if (!mc._frame_loop.follow_projectile()) mc._frame_loop.follow_shot(nullptr);
    const bool bomblet = is_bomblet_id(weapon_id);

    show_blast(position, radius, bomblet);
    mc.events.blasted.emit(position, radius, bomblet);
    PixelTerrain* terrain = mc._terrain.get();

    // Attackers are noted before any damage, and over a wider circle than the blast: radius 45
    // reaches 45 * 2.05 = 92.25 px. A creature near the blast is therefore noted even if it takes
    // no hit.
    if (ZorpActor* src = source_ref.get()) {
        const int team = src->team_id();
        for (ZorpActor* z : mc._living_zorps())
            if (z->global_position().distance_to(position) <= radius * ATTACKER_REACH) mc.note_attacker(z, team, src);
    }

    const std::vector<HitRecord> hits =
        DamageSystem::apply_explosion(position, radius, damage, KNOCKBACK_SCALE, st->nodes_in_group("zorps"), terrain);

    for (ZorpMine* mine : st->nodes_in_group_as<ZorpMine>("mines"))
        if (!mine->is_queued_for_deletion()) mine->apply_blast(position, radius, KNOCKBACK_SCALE);
    for (SupplyCrate* crate : st->nodes_in_group_as<SupplyCrate>("crates"))
        if (!crate->is_queued_for_deletion()) crate->apply_blast(position, radius, KNOCKBACK_SCALE);

    TurnMachine* tm = mc._turn_machine.get();
    ZorpActor* thrown = nullptr;
    // Starts below zero so that a hit without any push can still be chosen; on equal pushes the
    // earlier hit stays.
    double thrown_strength = -1.0;
    for (const HitRecord& hit : hits) {
        ZorpActor* z = hit.zorp.get();
        if (z == nullptr) continue;
        ZorpActor* src = source_ref.get();
        // Damage a creature does to itself earns it no credit.
        if (src != nullptr && z != src) src->credit_damage_dealt(hit.damage);
        VFX::damage_number(&mc, z->global_position(), hit.damage);
        // Damage goes in before the is_alive checks below, so a creature killed by this hit
        // neither speaks nor becomes the camera's target.
        if (tm != nullptr) tm->apply_damage(z, hit.damage, src);
        if (z->is_alive()) mc._crate_drops._say_by_chance(z, "hurt", CrateDrops::BLAST_SPEECH_CHANCE);
        if (z->is_alive() && hit.knockback.length() > thrown_strength) {
            thrown_strength = hit.knockback.length();
            thrown = z;
        }
    }
    // Speech, bomblets and fire run before the camera is aimed, so the thrown creature is held by
    // reference until then.
    NodeRef<ZorpActor> thrown_ref(thrown);
    if (hits.empty() && source_ref)
        mc._crate_drops._say_by_chance(source_ref.get(), "miss", CrateDrops::BLAST_SPEECH_CHANCE);

    if (cluster_count > 0) spawn_cluster_bomblets(position, cluster_count, source_ref.get(), weapon_id);

    bool fire = weapon_id == "petrol_bomb";
    if (!fire && !weapon_id.empty()) {
        if (const Weapons* weapons = services::weapons(mc)) {
            if (const WeaponRecord* row = weapons->find(weapon_id)) fire = row->leaves_fire;
        }
    }
    if (fire) _spread_fire(position);

    // Aimed after the bomblets are launched, so that they are already in the tree when a
    // projectile to follow is looked for.
    _aim_camera_after(position, thrown_ref.get());

    // A blast while the turn is settling or in retreat starts the settle wait again. In other
    // states, ACTIVE included, the turn is left as it is.
    if (tm != nullptr &&
        (tm->state == TurnMachine::State::SETTLE || tm->state == TurnMachine::State::RETREAT))
        tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
}

void ExplosionRoutine::_spread_fire(Vec2 position) {
    RandomSource& rnd = _mc._rng;
    // One patch of 20 seconds at the centre, then three smaller ones of 16 to 22 seconds scattered
    // around it.
    spawn_fire_patch(position, 20.0, 26.0);
    for (int i = 0; i < 3; ++i) {
        // Braces evaluate left to right, so x is drawn before y. Parentheses would leave that
        // order open, and the same seed could then give different fires.
        const Vec2 offset{rnd.randf_range(-28.0, 28.0), rnd.randf_range(-8.0, 12.0)};
        const double seconds = 16.0 + rnd.randf_range(0.0, 6.0);
        spawn_fire_patch(position + offset, seconds, 18.0);
    }
}

void ExplosionRoutine::_aim_camera_after(Vec2 position, ZorpActor* thrown) {
    MatchController& mc = _mc;
    // Nothing to show under the world, and a camera hold there would keep a quiet world's turn.
    if (below_world(mc._terrain.get(), position)) return;
    mc._frame_loop.set_action_point(position);
    mc._frame_loop.set_action_focus(thrown);
    mc._frame_loop.extend_action_time(thrown != nullptr ? 2.4 : 1.45);
    mc._frame_loop.lock_follow();
    CameraFX* cam = mc._camera.get();
    // A projectile in flight wins over everything else, even a running death camera. Without one
    // the death camera is left alone, then the thrown creature is followed, then the place itself
    // is shown.
    if (Projectile* shell = mc._best_projectile_to_follow()) {
        mc._frame_loop.follow_shot(shell);
        if (cam != nullptr) cam->follow(shell, 0.98, CameraFX::FollowMode::SHOT, true);
        return;
    }
    if (cam == nullptr || mc._frame_loop.death_cam_left() > 0.0) return;
    if (thrown != nullptr) {
        cam->follow(thrown, 1.25, CameraFX::FollowMode::FULL, true);
    } else {
        cam->look_at_world(position, 1.02, true);
    }
}

void ExplosionRoutine::spawn_cluster_bomblets(Vec2 position, int count, ZorpActor* source,
                                              const std::string& weapon_id) {
    MatchController& mc = _mc;
    RandomSource& rnd = _mc._rng;
    // The clamp turns a count of zero into one bomblet, so a caller that wants none must not call.
    const int n = std::clamp(count, 1, MAX_BOMBLETS);
    NodeRef<ZorpActor> owner(source);
    Projectile* widest = nullptr;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / std::max(1, n - 1);
        // The fan runs from -2.45 to -0.7 radians, upward because y grows downward. Three bomblets
        // leave at -2.45, -1.575 and -0.7; a single one goes straight up.
        const double angle = n == 1 ? -std::numbers::pi / 2.0 : -2.45 + (-0.7 + 2.45) * t;
        // Each bomblet takes its draws from the match stream in the order speed, sideways drift,
        // bounce. Reordering them changes every later draw of the match.
        const double speed = rnd.randf_range(300.0, 480.0);
        const Vec2 v = Vec2{det_math::det_cos(angle), det_math::det_sin(angle)} * speed + Vec2{rnd.randf_range(-40.0, 40.0), 0.0};
        auto made = std::make_unique<Projectile>("Bomblet");
        made->is_bomblet = true;
        made->cluster_count = 0;
        made->weapon_id = weapon_id + "_bomblet";
        made->damage = 30.0;
        made->blast_radius = 28.0;
        made->wind_affected = false;
        made->gravity_scale = 0.92;
        made->fuse = 0.0;
        made->bounces_remaining = rnd.randf() < 0.5 ? 1 : 0;
        made->bounce_damping = 0.68;
        made->owner_zorp = owner;
        made->terrain = mc._terrain;
        made->wind_service = mc._wind;
        made->set_position(position + Vec2{0.0, -6.0});
        made->add_to_group("projectiles");
        Projectile* b = mc.add_child(std::move(made));
        // The burst may come after the controller or the thrower is gone, so both are captured as
        // references and not as pointers. Connecting before launch means no burst is missed.
        b->exploded.connect(mc.handle(), [ref = NodeRef<MatchController>(&mc), owner](Vec2 at, double dmg, double r) {
            if (MatchController* m = ref.get()) m->_on_projectile_exploded(at, dmg, r, owner.get(), 0, "bomblet");
        });
        b->launch(v);
        // The bomblet with the greatest sideways speed, left or right, becomes the one the camera
        // follows.
        if (widest == nullptr || std::abs(v.x) > std::abs(widest->velocity.x)) widest = b;
    }
    if (widest != nullptr) {
        mc._frame_loop.follow_shot(widest);
        if (CameraFX* cam = mc._camera.get()) cam->follow(widest, 0.96, CameraFX::FollowMode::SHOT, true);
    }
}

FirePatch* ExplosionRoutine::spawn_fire_patch(Vec2 world_pos, double burn_seconds, double patch_radius) {
    MatchController& mc = _mc;
    Vec2 place = world_pos;
    if (const PixelTerrain* t = mc._terrain.get()) {
        const double floor_y = t->floor_y_near(world_pos.x, world_pos.y);
        // The patch settles 4 px above the floor if that floor is more than 20 px above the water.
        // With water at 620, a floor at 590 puts it at 586; a floor at 610 leaves it at the given
        // point.
        if (floor_y < t->water_line_y - 20.0) place = {world_pos.x, floor_y - 4.0};
    }
    FirePatch* patch = mc.emplace_child<FirePatch>();
    patch->configure(place, mc._rng, burn_seconds, patch_radius);
    return patch;
}

EnergyBall* ExplosionRoutine::spawn_energy_ball(ZorpActor* placer, const WeaponRecord& definition) {
    MatchController& mc = _mc;
    auto made = std::make_unique<EnergyBall>();
    made->configure(placer, &mc, definition);
    EnergyBall* ball = mc.add_child(std::move(made));
    mc._frame_loop.follow_shot(nullptr);
    mc._frame_loop.extend_action_time(0.9);
    // Joining the tree may already finish the ball, and a finished one is not followed.
    if (CameraFX* cam = mc._camera.get(); cam != nullptr && !ball->is_finished())
        cam->follow(ball, 0.95, CameraFX::FollowMode::SHOT, true);
    return ball;
}

void ExplosionRoutine::on_mine_triggered(ZorpActor* by) {
    MatchController& mc = _mc;
    TurnMachine* tm = mc._turn_machine.get();
    if (tm == nullptr || by == nullptr || by->is_queued_for_deletion()) return;
    // A mine ends the turn just for the creature whose turn it is; one set off by another creature
    // leaves the turn running.
    if (tm->active_zorp.get() != by) return;
    if (tm->state != TurnMachine::State::ACTIVE && tm->state != TurnMachine::State::RETREAT) return;
    mc._firing.lock_firer();
    by->strip_walk_control();
    tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
}

}  // namespace zorps
