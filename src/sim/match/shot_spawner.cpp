/*
 * Carries out the shots of a match: shells fired from a creature's muzzle, bombs dropped from the
 * sky, and hitscan shots that land at once. A shell's launch values are worked out first, then the
 * shell is built, added to the match, connected to its explosion handler and launched, and the
 * camera is locked onto it. A hitscan shot has no projectile: it finds its impact by a ray and a
 * march through the terrain, then carves, hurts and sets the action time in the same call. The
 * match owns the projectiles, and callbacks that may run later hold node references instead of
 * pointers.
 */
#include "sim/match/shot_spawner.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/fx/vfx/shot_tracer.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/projectile.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

constexpr Color TRACER_COLOR{1.0, 0.95, 0.55};

}  // namespace

// The handler runs long after this call, so it looks up match, shell and firer anew. Without the
// match or the shell it does nothing; a firer that is gone is passed on as null and the blast
// still counts.
void ShotSpawner::_connect_burst(Projectile& shell, MatchController& mc, ZorpActor* firer) {
    shell.exploded.connect(mc.handle(), [ref = NodeRef<MatchController>(&mc), owner = NodeRef<ZorpActor>(firer),
                                         shell_ref = NodeRef<Projectile>(&shell)](Vec2 at, double dmg, double r) {
        MatchController* m = ref.get();
        Projectile* p = shell_ref.get();
        if (m == nullptr || p == nullptr) return;
        // A bomblet reports no clusters, so that it can't split again.
        const int clusters = p->is_bomblet ? 0 : p->cluster_count;
        m->_on_projectile_exploded(at, dmg, r, owner.get(), clusters, p->weapon_id);
    });
}

ShotSpawner::Launch ShotSpawner::launch_for(const WeaponRecord& weapon, double charge, bool lobbed) const {
    return launch_for(services::weapons(_mc), weapon, charge, lobbed);
}

// Works on the given weapon table alone, without a match. A null table leaves the loft at 0 and
// the weapon's own gravity scale unchanged.
ShotSpawner::Launch ShotSpawner::launch_for(const Weapons* weapons, const WeaponRecord& weapon, double charge,
                                            bool lobbed) {
    Launch out;
    const bool lob = lobbed || weapon.behavior_type == "lobbed";
    out.fuse = weapon.fuse_seconds;
    if (lob) {
        // The mortar bursts on contact with no fuse. Other lobbed weapons keep a fuse of at least
        // 2.5 seconds, so 1.5 becomes 2.5 while 4 stays 4, and of those only the spore cluster
        // also bursts on impact.
        if (weapon.id == "culture_mortar") {
            out.explode_on_impact = true;
            out.fuse = 0.0;
        } else {
            out.explode_on_impact = weapon.id == "spore_cluster";
            out.fuse = std::max(out.fuse, 2.5);
        }
    }
    out.speed = weapon.projectile_speed * Weapons::charge_speed_mul(charge);
    // On top of the charge: a projectile speed of 500 at a charge factor of 1 leaves at 540.
    if (weapon.id == "spore_cluster") out.speed *= 1.08;
    out.loft = weapons != nullptr ? weapons->charge_projectile_loft(charge, lob, weapon.id) : 0.0;
    out.gravity_scale =
        weapon.gravity_scale * (weapons != nullptr ? weapons->charge_gravity_mul(charge, lob, weapon.id) : 1.0);
    return out;
}

namespace {

// Whatever length the caller's aim has, the shell leaves along its direction only.
Vec2 shell_direction(const ZorpActor& firer, Vec2 aim_dir) {
    // A zero aim has no direction to normalize, so the firer's own aim stands in.
    return aim_dir.length_squared() > 0.0 ? aim_dir.normalized() : firer.get_aim_dir();
}

}  // namespace

std::unique_ptr<Projectile> ShotSpawner::make_weapon_shell(const ZorpActor& firer, const WeaponRecord& weapon,
                                                           const Launch& launch, Vec2 aim_dir) {
    auto made = std::make_unique<Projectile>();
    made->wind_affected = weapon.wind_affected;
    made->fuse = launch.fuse;
    made->damage = weapon.damage;
    made->blast_radius = weapon.blast_radius;
    made->cluster_count = weapon.cluster_count;
    made->weapon_id = weapon.id;
    // The launch can switch bursting on impact on, but never off: a projectile that has it by
    // default keeps it.
    made->explode_on_impact = made->explode_on_impact || launch.explode_on_impact;
    made->gravity_scale = launch.gravity_scale;
    made->set_position(firer.get_muzzle_position() + shell_direction(firer, aim_dir) * SHELL_START);
    return made;
}

Vec2 ShotSpawner::launch_velocity(const ZorpActor& firer, const Launch& launch, Vec2 aim_dir) {
    // The loft is added after the speed is applied, straight along the vertical axis, where
    // negative is up: aiming level right at speed 600 with a loft of -50 gives (600, -50).
    return shell_direction(firer, aim_dir) * launch.speed + Vec2{0.0, launch.loft};
}

Projectile* ShotSpawner::spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge,
                                                 Vec2 aim_dir, bool lobbed) {
    MatchController& mc = _mc;
    const Launch launch = launch_for(weapon, charge, lobbed);
    // The shell gets its wind, terrain and owner before it enters the match, and its burst is
    // connected before launch, so no explosion can go unheard.
    std::unique_ptr<Projectile> made = make_weapon_shell(firer, weapon, launch, aim_dir);
    made->add_to_group("projectiles");
    made->wind_service = mc._wind;
    made->terrain = mc._terrain;
    made->owner_zorp = &firer;
    Projectile* shell = mc.add_child(std::move(made));
    _connect_burst(*shell, mc, &firer);
    shell->launch(launch_velocity(firer, launch, aim_dir));

    if (weapon.homing) {
        // An armed homing mark wins; without one the shell seeks the place the reticle points at
        // now.
        const Vec2 mark = mc._aiming.homing_armed() ? mc._aiming.homing_target() : mc._aiming.aim_reticle_world();
        shell->enable_homing(mark, weapon.homing_turn, weapon.homing_fuel, weapon.homing_delay, weapon.homing_ramp);
        // Comes after the mark has been read, since this disarms it.
        _clear_homing_marks();
    }
    // The shot is followed and then the follow is locked; edge scrolling is switched off too, so
    // the pointer doesn't pull the camera away from the shell.
    mc._frame_loop.follow_shot(shell);
    mc._frame_loop.lock_follow();
    if (CameraFX* cam = mc._camera.get()) {
        cam->edge_scroll_enabled = false;
        cam->follow(shell, 0.98, CameraFX::FollowMode::SHOT, true);
        cam->shake(3.0);
    }
    return shell;
}

void ShotSpawner::_clear_homing_marks() {
    MatchController& mc = _mc;
    const bool was_on = mc._aiming.disarm_homing();
    // With no mark armed, the reticle and the targeting box are left as they are, since something
    // else may be using them.
    if (!was_on) return;
    if (AimReticle* r = mc._reticle_node.get()) r->hide();
    if (MatchView* hud = mc.view()) hud->set_strike_targeting(false);
}

Projectile* ShotSpawner::spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                                 Vec2 initial_velocity) {
    MatchController& mc = _mc;
    auto made = std::make_unique<Projectile>("SkyBomb");
    made->add_to_group("projectiles");
    made->wind_service = mc._wind;
    made->terrain = mc._terrain;
    made->owner_zorp = firer;
    made->wind_affected = weapon.wind_affected;
    made->damage = weapon.damage;
    made->blast_radius = weapon.blast_radius;
    made->gravity_scale = weapon.gravity_scale;
    made->weapon_id = weapon.id;
    // A strike bomb bursts on impact and not by fuse, and it doesn't split even when the weapon
    // has clusters; the handler below passes 0 as well.
    made->fuse = 0.0;
    made->cluster_count = 0;
    made->explode_on_impact = true;
    made->from_sky = true;
    Vec2 drop = sky_point;
    if (firer != nullptr) {
        const double fx = firer->global_position().x;
        // A drop too close to the firer is pushed out to the minimum gap, towards the wider side
        // of the map: on a map 2000 wide, a firer at 300 gets the bomb on the right, one at 1700
        // on the left. The firer's height plays no part, and a strike without a firer drops where
        // it was asked to.
        if (std::abs(drop.x - fx) < STRIKE_MIN_GAP) {
            const double width = static_cast<double>(mc.terrain_size.x);
            drop.x = fx < width * 0.5 ? fx + STRIKE_MIN_GAP : fx - STRIKE_MIN_GAP;
            // The upper bound is never below 40, as clamp needs its bounds in order even on a map
            // narrower than 80.
            drop.x = std::clamp(drop.x, 40.0, std::max(40.0, width - 40.0));
        }
    }
    made->set_position(drop);
    Projectile* bomb = mc.add_child(std::move(made));
    bomb->exploded.connect(mc.handle(), [ref = NodeRef<MatchController>(&mc), owner = NodeRef<ZorpActor>(firer),
                                         id = weapon.id](Vec2 at, double dmg, double r) {
        if (MatchController* m = ref.get()) m->_on_projectile_exploded(at, dmg, r, owner.get(), 0, id);
    });
    bomb->launch(initial_velocity);
    // The pose and velocity are set once more in a deferred call, by which time the bomb may be
    // gone, hence the reference. Both values are copied, as the locals no longer exist then.
    if (SceneTree* st = mc.tree())
        st->call_deferred(*bomb, [b = NodeRef<Projectile>(bomb), drop, initial_velocity] {
            if (Projectile* p = b.get()) p->reassert_sky_pose(drop, initial_velocity);
        });
    mc._frame_loop.follow_shot(bomb);
    mc._frame_loop.lock_follow();
    if (CameraFX* cam = mc._camera.get()) {
        cam->edge_scroll_enabled = false;
        cam->follow(bomb, 0.98, CameraFX::FollowMode::SHOT, true);
    }
    return bomb;
}

double ShotSpawner::hitscan_reach(const std::string& weapon_id) {
    if (weapon_id == "serum_shotgun") return 960.0;
    if (weapon_id == "pipette_pistol") return 720.0;
    return 560.0;
}

// Returns the first solid point along the line, or NO_POINT, which callers recognize by an x that
// isn't finite. dir must have length 1 for reach to be a distance.
Vec2 ShotSpawner::hitscan_terrain_point(const PixelTerrain* terrain, Vec2 origin, Vec2 dir, double reach) {
    if (terrain == nullptr) return NO_POINT;
    // The samples start at the origin and stop one step short of the full reach: with a step of 4
    // and a reach of 560 there are 140, the last at 556.
    const int steps = static_cast<int>(std::floor(reach / TERRAIN_MARCH));
    for (int i = 0; i < steps; ++i) {
        const Vec2 p = origin + dir * (TERRAIN_MARCH * i);
        if (terrain->is_solid(p)) return p;
    }
    return NO_POINT;
}

void ShotSpawner::fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet) {
    MatchController& mc = _mc;
    SceneTree* st = mc.tree();
    if (firer == nullptr || st == nullptr) return;
    NodeRef<ZorpActor> firer_ref(firer);
    // A zero aim fires level, the way the creature faces.
    const Vec2 dir = aim_dir.length_squared() > 0.0 ? aim_dir.normalized() : Vec2{static_cast<double>(firer->aim().facing), 0.0};
    PixelTerrain* terrain = mc._terrain.get();
    const Vec2 muzzle = firer->get_muzzle_position();
    Vec2 origin = muzzle;
    if (terrain != nullptr) {
        // Looks for the first open point from 8 to 32.5 ahead of the muzzle, so that a creature
        // standing against a slope doesn't hit the ground at its feet. If all eight are solid, the
        // ray starts at the muzzle itself.
        for (int k = 0; k < 8; ++k) {
            const Vec2 p = muzzle + dir * (8.0 + 3.5 * k);
            if (!terrain->is_solid(p)) {
                origin = p;
                break;
            }
        }
    } else {
        origin = muzzle + dir * 18.0;
    }
    const bool pistol = weapon.id == "pipette_pistol";
    const double reach = hitscan_reach(weapon.id);

    RayQuery query;
    query.from = origin;
    query.to = origin + dir * reach;
    query.collision_mask = 1u | 2u;
    // The ray starts close to the firer's own body, which must not stop it.
    query.exclude.push_back(firer);
    std::optional<RayHit> hit;
    if (PhysicsWorld* world = st->find_extension<PhysicsWorld>()) hit = world->intersect_ray(query);
    Vec2 impact = hit ? hit->position : query.to;
    bool terrain_point_hit = false;
    // The terrain is marched only when the ray met nothing, so a physics hit always decides the
    // impact. If both miss, the impact is the far end of the reach.
    if (!hit && terrain != nullptr) {
        const Vec2 p = hitscan_terrain_point(terrain, origin, dir, reach);
        if (std::isfinite(p.x)) {
            impact = p;
            terrain_point_hit = true;
        }
    }

    const double width = spray_pellet ? 1.8 : (pistol ? 2.2 : 2.4);
    Color tint = TRACER_COLOR;
    tint.a = spray_pellet ? 0.75 : 0.9;
    mc.emplace_child<vfx::ShotTracer>(origin, impact, width, tint, spray_pellet ? 0.1 : 0.18);

    // For a blast radius of 20 a pellet carves 17 and a single shot 20. When a creature was hit,
    // the hole is cut 6 behind the impact at 0.72 of that, so 12.24 or 14.4.
    const double carve = weapon.blast_radius * (spray_pellet ? 0.85 : 1.0);
    ZorpActor* target = hit ? dynamic_cast<ZorpActor*>(hit->collider) : nullptr;
    const bool something = hit.has_value() || terrain_point_hit || (terrain != nullptr && terrain->is_solid(impact));
    const std::uint64_t frame = st->physics_frame_count();
    if (terrain != nullptr && something) {
        if (target == nullptr) {
            terrain->carve_circle(impact, carve);
            if (spray_pellet) {
                // Pellets show debris only on some physics frames, which thins the effects of a
                // spray; the carving itself happens for each one.
                if (frame % 3 == 0) VFX::debris_scatter(&mc, impact, carve * 0.9, terrain);
            } else {
                VFX::debris_scatter(&mc, impact, carve * 1.4, terrain);
                if (!pistol) VFX::explode(&mc, impact, carve * 0.85, terrain);
            }
        } else {
            terrain->carve_circle(impact + dir * 6.0, carve * 0.72);
            if (!spray_pellet || frame % 2 == 0)
                VFX::debris_scatter(&mc, impact, carve * (spray_pellet ? 0.7 : 1.0), terrain);
        }
    }
    mc._frame_loop.set_action_point(impact);
    // A weapon whose retreat ends the turn counts as single-shot here, however many shots it
    // lists.
    const bool multi = !weapon.retreat_ends_turn && weapon.shots > 1;
    const bool sequence_goes_on = multi && mc._firing.turn_shots_left() > 1;
    if (!spray_pellet) {
        if (CameraFX* cam = mc._camera.get()) {
            // Between the shots of a pistol sequence the camera isn't sent to each impact, though
            // it still shakes.
            if (!(pistol && sequence_goes_on)) cam->look_at_world(impact, 1.05, true);
            cam->shake(std::clamp(carve * 0.28, 3.0, 10.0));
        }
    }

    // A body in the line of fire still stops the shot, but the dead take nothing from it.
    if (target != nullptr && target->is_alive()) {
        ZorpActor* src = firer_ref.get();
        const double damage = weapon.damage;
        NodeRef<ZorpActor> target_ref(target);
        mc.note_attacker(target, src != nullptr ? src->team_id() : -1, src);
        target->take_damage(damage, src);
        if (!spray_pellet || frame % 2 == 0) VFX::damage_number(&mc, target->global_position(), damage);
        const double push = spray_pellet ? 180.0 : (pistol ? 220.0 : 320.0);
        const double lift = spray_pellet ? 50.0 : 80.0;
        target->knockback(dir * push + Vec2{0.0, -lift});
        if (TurnMachine* tm = mc._turn_machine.get()) tm->apply_damage(target, damage, src);
        // The focus and the hurt line go through the reference taken before the damage, so a
        // creature that no longer exists gets neither, and a dead one gets the focus but says
        // nothing.
        if (target_ref) mc._frame_loop.set_action_focus(target);
        if (ZorpActor* hurt = target_ref.get(); hurt != nullptr && hurt->is_alive())
            mc._crate_drops._say_by_chance(hurt, "hurt", CrateDrops::HITSCAN_HURT_SPEECH_CHANCE);
    }

    // The order of the cases matters: a pellet takes the first even when its weapon has several
    // shots. Within a sequence the time is set outright and kept short, with a longer 0.55 after
    // the last shot.
    if (spray_pellet) {
        mc._frame_loop.extend_action_time(0.2);
    } else if (sequence_goes_on) {
        mc._frame_loop.set_action_time(pistol ? 0.12 : 0.3);
    } else if (multi) {
        mc._frame_loop.set_action_time(0.55);
    } else {
        mc._frame_loop.extend_action_time(0.85);
    }
}

// Picks the live projectile with the highest score, or null when none is live.
Projectile* ShotSpawner::best_projectile_to_follow() const {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return nullptr;
    Projectile* best = nullptr;
    double best_score = 0.0;
    for (Projectile* p : st->nodes_in_group_as<Projectile>("projectiles")) {
        if (!p->is_live()) continue;
        // Sideways speed counts most. At a velocity of (300, 400) the base is 105 + 60 = 165: a
        // bazooka shell gets 190, a bomblet whose weapon earns no bonus 225, and the same bazooka
        // shell 235 if it is already followed, so the camera doesn't jump between near equals.
        double score = 0.35 * std::abs(p->velocity.x) + 0.12 * p->velocity.length();
        if (p->is_bomblet) score += 60.0;
        if (_mc._frame_loop.follow_projectile().get() == p) score += 45.0;
        const std::string& id = p->weapon_id;
        if (id.find("bazooka") != std::string::npos || id.find("mortar") != std::string::npos ||
            id.find("homing") != std::string::npos)
            score += 25.0;
        // On a tie the earlier one in the group stays.
        if (best == nullptr || score > best_score) {
            best = p;
            best_score = score;
        }
    }
    return best;
}

}  // namespace zorps
