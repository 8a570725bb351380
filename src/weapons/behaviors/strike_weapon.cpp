/*
 * Brings an attack down around the x of the host's aim point, which is read before the reticle is
 * hidden. The weapon id picks the quake, the idol or the meteors, and any other id becomes a bomb
 * run. Scatter is drawn from the host's world random source, so adding or reordering draws changes
 * what a given random state produces. Bombs and meteors are all spawned within the call, at
 * staggered heights, and the camera follows the last one made.
 */
#include "weapons/behaviors/strike_weapon.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/random.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/vaduraro_rodudo.hpp"
#include "sim/match/match_view.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

namespace {

constexpr double MAP_MARGIN = 40.0;
constexpr double IDOL_MARGIN = 60.0;
constexpr double METEOR_MARGIN = 80.0;
constexpr double TOO_CLOSE = 160.0;
constexpr double MOVE_AWAY = 220.0;

double rnd(WeaponHost& host, double a, double b) { return host.world_random().randf_range(a, b); }

// Clamp that never inverts: a world narrower than both margins keeps its middle.
double keep_inside(double x, double margin, double width) {
    // std::clamp needs its low bound at or below its high one. A width of 70 with a margin of 40
    // would give 40 and 30, so the middle, 35, is returned instead.
    if (width < 2.0 * margin) return width * 0.5;
    return std::clamp(x, margin, width - margin);
}

AudioBus* audio(WeaponHost& host) { return services::audio_bus(host.world_host_node()); }

void banner(WeaponHost& host, const char* text, double seconds) {
    if (MatchView* view = host.weapon_view()) view->flash_banner(text, seconds);
}

void follow_shot(WeaponHost& host, Node2D* node, double zoom) {
    // Null when no projectile of the strike could be spawned; the camera then stays as it was.
    if (node == nullptr) return;
    if (CameraFX* cam = host.world_camera()) cam->follow(node, zoom, CameraFX::FollowMode::SHOT, true);
}

}  // namespace

bool StrikeWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 /*aim_dir*/, WeaponHost& match_controller) {
    const double mark_x = match_controller.weapon_aim_point().x;
    match_controller.hide_aim_reticle();
    if (weapon.id == "seismic_quake") match_controller.start_earthquake(&zorp);
    else if (weapon.id == "concrete_culture_idol") _drop_idol(zorp, mark_x, match_controller);
    else if (weapon.id == "pandemic_rain") _meteor_storm(zorp, mark_x, match_controller);
    else _bomb_run(zorp, mark_x, match_controller);
    return true;
}

double StrikeWeapon::run_centre(double scattered_x, double firer_x, double world_width) {
    double c = keep_inside(scattered_x, MAP_MARGIN, world_width);
    // In a world 1000 wide with the firer at 300, a centre of 400 is only 100 away, so it moves to
    // 520. A firer exactly in the middle sends the run left.
    if (std::abs(c - firer_x) < TOO_CLOSE) {
        const double side = firer_x < world_width * 0.5 ? 1.0 : -1.0;
        c = keep_inside(firer_x + side * MOVE_AWAY, MAP_MARGIN, world_width);
    }
    return c;
}

void StrikeWeapon::_bomb_run(ZorpActor& zorp, double mark_x, WeaponHost& host) const {
    const BombRun run = weapon.id.find("carpet") != std::string::npos ? CARPET : AIR_STRIKE;
    const double w = host.weapon_world_size().x;
    const double centre = run_centre(mark_x + rnd(host, -run.scatter, run.scatter), zorp.global_position().x, w);
    if (AudioBus* bus = audio(host)) bus->play_sfx("ui_whoosh", 0.65);

    Projectile* last = nullptr;
    for (int i = 0; i < run.bombs; ++i) {
        // The offsets lie evenly about the centre: five bombs 40 apart start at -80, -40, 0, 40
        // and 80, each then shifted by up to 18. Only the centre was clamped, so outer bombs may
        // start beyond the margin.
        const double x = centre + (i - (run.bombs - 1) * 0.5) * run.spacing + rnd(host, -18.0, 18.0);
        // Each bomb has a base height 36 px above the one before, which spreads the impacts over
        // time.
        const Vec2 drop{x, -200.0 - 36.0 * i - rnd(host, 0.0, 60.0)};
        const Vec2 velocity{rnd(host, -40.0, 40.0), 480.0 + 12.0 * i};
        // A failed spawn keeps the earlier pointer, so the camera still gets a bomb to follow.
        if (Projectile* p = host.spawn_strike_projectile(&zorp, weapon, drop, velocity)) last = p;
    }
    follow_shot(host, last, 0.98);
    banner(host, "INCOMING!", 0.8);
    if (AudioBus* bus = audio(host)) bus->silence_after_strike(2.3);
}

void StrikeWeapon::_drop_idol(ZorpActor& zorp, double mark_x, WeaponHost& host) const {
    const double w = host.weapon_world_size().x;
    const double x = keep_inside(mark_x + rnd(host, -120.0, 120.0), IDOL_MARGIN, w);
    auto made = std::make_unique<VaduraroRodudo>();
    made->set_position({x, IDOL_DROP_Y});
    // The idol is positioned before it joins the tree and configured after, through the pointer
    // the host node hands back.
    VaduraroRodudo* idol = host.world_host_node().add_child(std::move(made));
    idol->configure(&host, &zorp, weapon);
    follow_shot(host, idol, 0.9);
    banner(host, "VADURARO RODUDO!", 1.2);
    if (AudioBus* bus = audio(host)) bus->play_sfx("crate_land", 0.6);
}

void StrikeWeapon::_meteor_storm(ZorpActor& zorp, double mark_x, WeaponHost& host) const {
    const double w = host.weapon_world_size().x;
    const double centre = keep_inside(mark_x + rnd(host, -160.0, 160.0), METEOR_MARGIN, w);
    Projectile* last = nullptr;
    for (int i = 0; i < METEORS; ++i) {
        // Braces evaluate their parts left to right, so the x draw comes before the height draw;
        // call parentheses would not promise that. Starts range from 140 to 605 px above y = 0.
        const Vec2 drop{centre + rnd(host, -280.0, 280.0), -140.0 - 35.0 * i - rnd(host, 0.0, 80.0)};
        const Vec2 velocity{rnd(host, -80.0, 80.0), 420.0 + rnd(host, 0.0, 200.0)};
        if (Projectile* p = host.spawn_strike_projectile(&zorp, weapon, drop, velocity)) last = p;
    }
    follow_shot(host, last, 0.96);
    banner(host, "METEOR STORM!", 1.1);
    if (AudioBus* bus = audio(host)) bus->silence_after_strike(2.8);
}

}  // namespace zorps
