/*
 * Sprays fire along the creature's aim in short bursts, on the player's hold or on a timer when
 * the turn runs itself. physics_process first settles which of the two modes applies and whether
 * this tick sprays, then charges fuel and the burst cooldown before calling burst. A burst
 * scatters four flame points, stores them in _flames and sets _flame_glow; draw paints those same
 * points while the glow fades.
 */
#include "sim/tools/flamethrower_tool.hpp"

#include <algorithm>
#include <numbers>

#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/tool_host.hpp"

namespace zorps {

namespace {
constexpr Color FLAME_OUTER{1.0, 0.45, 0.12, 0.6};
constexpr Color FLAME_INNER{1.0, 0.85, 0.35, 0.8};
}  // namespace

FlamethrowerTool::FlamethrowerTool() : ZorpTool("FlamethrowerTool") {}

// Flames 0 to 3 lie 15.4 apart, at 45.5, 60.9, 76.3 and 91.7 from the muzzle.
double FlamethrowerTool::flame_distance(int i) { return 28.0 + 70.0 * (0.25 + 0.22 * i); }

void FlamethrowerTool::_setup() {
    if (ZorpActor* z = zorp.get()) {
        z->enable_input(true);
        z->set_free_aim(true);
    }
    _make_busy_marker("FlamethrowerBusy");
    _auto_ai = turn_runs_itself() ? SELF_RUN : 0.0;
    _banner("HOLD FIRE TO BURN", 1.1);
}

void FlamethrowerTool::_restore_creature(ZorpActor& creature) {
    creature.set_charging(false);
    creature.set_free_aim(false);
}

void FlamethrowerTool::finish() { _end_channel(); }

// Enemies are tested against each flame separately, so one burst can hit the same enemy more than
// once. With no spread, a torso at flame 1 is 15.4 from flames 0 and 2, inside the reach of 18,
// and can take three hits of 3.5.
void FlamethrowerTool::burst() {
    ZorpActor* firer = _live_zorp();
    if (firer == nullptr) return;
    const Vec2 d = firer->get_aim_dir();
    const Vec2 o = firer->get_muzzle_position();
    _sfx("shoot", _sfx_pitch(0.7, 0.95));
    ToolHost* host = controller();
    PixelTerrain* t = terrain.get();
    const SceneTree* st = tree();

    for (int i = 0; i < FLAMES; ++i) {
        const double spread = _rand_range(-SPREAD_DEG, SPREAD_DEG) * std::numbers::pi / 180.0;
        const Vec2 p = o + d.rotated(spread) * flame_distance(i);
        _flames[static_cast<std::size_t>(i)] = p;
        if (Node* fx_parent = parent()) VFX::landing_dust(fx_parent, p);
        if (_rand_range(0.0, 1.0) < CARVE_CHANCE && t != nullptr) t->carve_circle(p, CARVE_RADIUS);
        if (i == PATCH_FLAME && host != nullptr) host->tool_spawn_fire_patch(p, PATCH_SECONDS, PATCH_RADIUS);

        if (st == nullptr) continue;
        for (Node* n : st->nodes_in_group("zorps")) {
            auto* target = dynamic_cast<ZorpActor*>(n);
            if (target == nullptr || target == firer || !target->is_alive() || target->team_id() == firer->team_id())
                continue;
            const Vec2 torso = target->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
            if (torso.distance_to(p) > FLAME_REACH) continue;
            if (host != nullptr) host->tool_note_attacker(target, firer->team_id(), firer);
            target->take_damage(FLAME_DAMAGE, firer);
            target->knockback(d * 40.0 + Vec2{0.0, -20.0});
        }
    }
    _flame_glow = 1.0;
}

void FlamethrowerTool::physics_process(double dt) {
    if (is_finished()) return;
    ZorpActor* z = _live_zorp();
    if (z == nullptr) {
        finish();
        return;
    }
    // The host's hand-over clears charging after set-up; the charge pose stays while the tool lives.
    z->set_charging(true);
    _grace = std::max(0.0, _grace - dt);
    _spray_cd = std::max(0.0, _spray_cd - dt);
    _flame_glow = std::max(0.0, _flame_glow - dt * 6.0);
    queue_redraw();
    _mouse_aim(*z, z->global_position(), 8.0);

    _spraying = false;
    // The self-run ignores the grace, skip and the fire key. Its 1.6 s are shorter than the 2.4 s
    // of fuel, so the timer is what ends it.
    if (_auto_ai > 0.0) {
        _auto_ai -= dt;
        if (_auto_ai <= 0.0) {
            finish();
            return;
        }
        _spraying = true;
    } else if (_grace <= 0.0) {
        if (_intent().skip) {
            finish();
            return;
        }
        if (_intent().fire_held) {
            _spraying = true;
            // Letting go ends the tool only after a first spray, so the player may wait and aim
            // before pressing fire.
            _sprayed = true;
        } else if (_sprayed) {
            finish();
            return;
        }
    }
    if (!_spraying) return;

    _fuel -= dt;
    if (_fuel <= 0.0) {
        finish();
        return;
    }
    if (_spray_cd > 0.0) return;
    // The cooldown is reset, not added to, so the gap rounds up to whole ticks: at 60 ticks a
    // second, 0.07 s becomes five ticks.
    _spray_cd = BURST_INTERVAL;
    burst();
}

void FlamethrowerTool::draw(Canvas& canvas) {
    if (_flame_glow <= 0.0) return;
    const Vec2 origin = global_position();
    for (int i = 0; i < FLAMES; ++i) {
        // The points are kept in world space, so they stay put if the creature moves between
        // bursts.
        const Vec2 p = _flames[static_cast<std::size_t>(i)] - origin;
        const double r = 5.0 + 2.0 * i;
        canvas.draw_circle(p, r, FLAME_OUTER * Color{1.0, 1.0, 1.0, _flame_glow}, 14, true);
        canvas.draw_circle(p, r * 0.5, FLAME_INNER * Color{1.0, 1.0, 1.0, _flame_glow}, 10, true);
    }
}

}  // namespace zorps
