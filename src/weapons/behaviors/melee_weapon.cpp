/*
 * Resolves close combat at the moment of firing, by testing the creatures of one scene group
 * against a reach around the fist or the strike point. The weapon id picks the punch, the dive run
 * by the host or the close strike. fire() reports true for all three, so a swing that meets nobody
 * still counts as fired. Punch and strike measure to the same torso point and land their blows
 * through the same helper.
 */
#include "weapons/behaviors/melee_weapon.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/match/match_view.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

namespace {

constexpr int PUNCH_HOLES = 7;
constexpr double PUNCH_HOLE_RADIUS = 13.0;

void play(WeaponHost& host, const char* key, double pitch) {
    if (AudioBus* bus = services::audio_bus(host.world_host_node())) bus->play_sfx(key, pitch);
}

// Empty when the host node is in no tree, so an attack then finds nobody.
std::vector<ZorpActor*> creatures(WeaponHost& host) {
    const SceneTree* t = host.world_host_node().tree();
    return t ? t->nodes_in_group_as<ZorpActor>("zorps") : std::vector<ZorpActor*>{};
}

Vec2 torso_of(const ZorpActor& z) { return z.global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT}; }

// Damage (when there is any) with its credit, its notice to the turn machine and its number;
// the push in every case.
void hit(WeaponHost& host, ZorpActor& attacker, ZorpActor& target, double damage, Vec2 impulse) {
    if (damage > 0.0) {
        // The attacker is noted before the damage lands, so the credit is already in place if the
        // blow kills.
        host.note_attacker(&target, attacker.team_id(), &attacker);
        target.take_damage(damage, &attacker);
        if (TurnMachine* tm = host.world_turn_machine()) tm->apply_damage(&target, damage, &attacker);
        VFX::damage_number(&host.world_host_node(), target.global_position(), damage);
    }
    target.knockback(impulse);
}

}  // namespace

bool MeleeWeapon::fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) {
    if (weapon.id == "enzyme_punch") _fire_punch(zorp, match_controller);
    else if (weapon.id == "kamikaze_zorp") match_controller.begin_kamikaze_dive(zorp, weapon, aim_dir);
    else _close_strike(zorp, power, aim_dir, match_controller);
    return true;
}

double MeleeWeapon::strike_knockback(double power) const {
    if (weapon.id != "slap_stick") return 340.0;
    // A charge that is NaN or infinite counts as full.
    const double t = std::isfinite(power) ? std::clamp(power, 0.0, 1.0) : 1.0;
    // The factor runs from 0.55 to 1.25, which gives 308 at no charge, 504 at half and 700 at
    // full.
    return 560.0 * (0.55 + (1.25 - 0.55) * t);
}

void MeleeWeapon::_fire_punch(ZorpActor& zorp, WeaponHost& host) const {
    const double f = zorp.aim().facing < 0 ? -1.0 : 1.0;
    // Copied before the leap, so the holes and the reach are measured from where the firer stood.
    const Vec2 origin = zorp.global_position();
    const double damage = weapon.damage > 0.0 ? weapon.damage : PUNCH_DAMAGE;

    zorp.knockback({60.0 * f, -480.0});
    play(host, "jump", 1.15);
    play(host, "shoot", 0.8);
    play(host, "bark_fire", 1.0);

    // The centres climb from 10 to 100 px above the origin in steps of 15. With a radius of 13
    // neighbours overlap, so the holes join into one shaft.
    for (int i = 0; i < PUNCH_HOLES; ++i) {
        const Vec2 c = origin + Vec2{8.0 * f, -10.0 - 15.0 * i};
        if (PixelTerrain* t = host.world_terrain()) t->carve_circle(c, PUNCH_HOLE_RADIUS);
        VFX::landing_dust(&host.world_host_node(), c + Vec2{0.0, 4.0});
    }

    const Vec2 fist = origin + Vec2{14.0 * f, -36.0};
    bool any = false;
    for (ZorpActor* other : creatures(host)) {
        if (other == &zorp || !other->is_alive() || other->team_id() == zorp.team_id()) continue;
        const Vec2 off = torso_of(*other) - fist;
        // The box reaches to both sides of the fist, and the round limit trims its upper corners:
        // a torso 40 px across and 90 px up is about 98.5 px away and is missed.
        if (std::abs(off.x) > PUNCH_REACH_X || off.y < -PUNCH_REACH_UP || off.y > PUNCH_REACH_DOWN ||
            off.length() > PUNCH_REACH)
            continue;
        hit(host, zorp, *other, damage, {280.0 * f, -420.0});
        any = true;
    }

    if (MatchView* view = host.weapon_view()) view->flash_banner(any ? "FIRE PUNCH!" : PUNCH_MISS_BANNER, 0.75);
    if (CameraFX* cam = host.world_camera()) {
        cam->shake(10.0);
        cam->follow(&zorp, 1.1, CameraFX::FollowMode::FULL, true);
    }
}

void MeleeWeapon::_close_strike(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& host) const {
    const bool prod = weapon.id == "prod";
    // A zero or non-finite aim has no direction to normalize, so the facing stands in for it.
    const Vec2 d = aim_dir.is_finite() && aim_dir.length() > 1e-9 ? aim_dir.normalized()
                                                                  : Vec2{zorp.aim().facing < 0 ? -1.0 : 1.0, 0.0};
    const Vec2 origin = zorp.global_position();
    const Vec2 strike_at = origin + Vec2{0.0, -10.0} + d * 22.0;
    const double reach = weapon.id == "slap_stick" ? BAT_REACH : STRIKE_REACH;

    ZorpActor* struck = nullptr;
    for (ZorpActor* other : creatures(host)) {
        if (other == &zorp || !other->is_alive()) continue;
        if (!prod && other->team_id() == zorp.team_id()) continue;
        const Vec2 torso = torso_of(*other);
        if (torso.distance_to(strike_at) > reach) continue;
        // The dot product is the torso's distance along the aim. Aiming right, a torso 9 px to the
        // left gives -9 and is passed over, while one 8 px to the left still counts.
        if ((torso - origin).dot(d) < -BEHIND_SLACK) continue;
        struck = other;
        // One creature per strike: the first match in group order, not the nearest.
        break;
    }
    if (struck != nullptr) {
        // Zero damage makes the helper skip credit, turn notice and number, leaving only the push.
        if (prod) hit(host, zorp, *struck, 0.0, d * 420.0 + Vec2{0.0, -30.0});
        else hit(host, zorp, *struck, std::max(0.0, weapon.damage), d * strike_knockback(power) + Vec2{0.0, -80.0});
    }
    play(host, struck ? "hurt" : "ui_click", struck ? 1.1 : 0.85);
}

}  // namespace zorps
