/*
 * Previews a steel beam at _center and _angle_deg and paints it into the terrain when the player
 * confirms. _setup picks a starting place and angle, physics_process updates them from the pointer
 * and aim keys, and draw shows them tinted by refused. try_place makes its own checks, and a
 * failed try leaves the tool open for another. A successful one ends through _end_channel, while
 * cancel goes through _end_released; both first clear the targeting view that _setup switched on.
 */
#include "sim/tools/scaffold_girder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/tool_host.hpp"
#include "sim/match/match_view.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {

namespace {
constexpr Color STEEL_FILL{0.62, 0.68, 0.75, 0.45};
constexpr Color STEEL_EDGE{0.9, 0.95, 1.0, 0.95};
constexpr Color REFUSED_FILL{0.95, 0.3, 0.25, 0.4};
constexpr Color REFUSED_EDGE{1.0, 0.4, 0.35, 0.95};
constexpr double RIVETS[] = {-0.65, -0.25, 0.25, 0.65};
constexpr double RIVET_RADIUS = 2.4;
constexpr double OUTLINE_WIDTH = 2.5;
constexpr double POINTER_DEAD_ZONE = 8.0;
constexpr Vec2 DEFAULT_OFFSET{80.0, -36.0};
constexpr Vec2 SELF_RUN_OFFSET{90.0, -28.0};

double deg_to_rad(double deg) { return deg * std::numbers::pi / 180.0; }
}  // namespace

ScaffoldGirder::ScaffoldGirder() : ZorpTool("ScaffoldGirder") { set_z_index(DRAW_ORDER); }

// A raw 187.5 is 12.5 steps, which rounds to 13 and gives 195, then wraps to -165; -180 becomes
// 180.
double ScaffoldGirder::snap_angle(double raw_deg) {
    double a = std::round(raw_deg / ROT_STEP) * ROT_STEP;
    while (a > 180.0) a -= 360.0;
    while (a <= -180.0) a += 360.0;
    return a;
}

Vec2 ScaffoldGirder::clamp_to_reach(Vec2 world_point) const {
    const ZorpActor* z = zorp.get();
    if (z == nullptr) return world_point;
    const Vec2 from = z->global_position();
    const Vec2 v = world_point - from;
    const double d = v.length();
    return d > MAX_RANGE ? from + v / d * MAX_RANGE : world_point;
}

void ScaffoldGirder::_setup() {
    ZorpActor* z = zorp.get();
    if (z != nullptr) {
        z->reset_controls(true);
        // The aim is measured from the facing, so a left-facing creature's beam is mirrored.
        const double aim = z->aim().angle;
        // An aim of 20 starts flat, 50 stays 50 and 90 is cut to 75; facing left turns 50 into
        // -50. The start need not lie on a 15 degree step: from 50, the first press of aim down
        // goes to 65 and snaps to 60.
        const double start = std::abs(aim) < FLAT_AIM ? 0.0 : std::clamp(aim, -MAX_START_ANGLE, MAX_START_ANGLE);
        _angle_deg = z->aim().facing < 0 && start != 0.0 ? -start : start;
        _center = z->global_position() + Vec2{z->aim().facing * DEFAULT_OFFSET.x, DEFAULT_OFFSET.y};
    }
    _auto_ai = turn_runs_itself() ? SELF_RUN : 0.0;
    _banner("CLICK / FIRE TO PLACE · AIM ROTATES · ESC CANCEL", 1.5);
    if (ToolHost* host = controller())
        if (MatchView* view = host->tool_view()) view->set_strike_targeting(true, "Girder");
    queue_redraw();
}

void ScaffoldGirder::_targeting_off() const {
    if (ToolHost* host = controller())
        if (MatchView* view = host->tool_view()) view->set_strike_targeting(false);
}

namespace {
// The beam's corners around its centre, at its angle.
std::array<Vec2, 4> beam_corners(Vec2 c, double angle_deg) {
    const Vec2 axis = Vec2::from_angle(deg_to_rad(angle_deg));
    const Vec2 half_l = axis * (ScaffoldGirder::LENGTH * 0.5);
    const Vec2 half_t = Vec2{-axis.y, axis.x} * (ScaffoldGirder::THICKNESS * 0.5);
    // The corners run around the beam in order, which the polygon and its outline rely on; another
    // order would make the edges cross.
    return {c - half_l - half_t, c + half_l - half_t, c + half_l + half_t, c - half_l + half_t};
}
}  // namespace

// Checking the four corners is enough, because both the beam and the picture are convex. The range
// test is negated as a whole, which also refuses a NaN coordinate.
bool ScaffoldGirder::fits_whole() const {
    const PixelTerrain* t = terrain.get();
    if (t == nullptr || !t->has_image()) return false;
    const double w = t->width(), h = t->height();
    for (const Vec2 p : beam_corners(_center, _angle_deg))
        if (!(p.x >= 0.0 && p.x <= w && p.y >= 0.0 && p.y <= h)) return false;
    return true;
}

bool ScaffoldGirder::refused() const {
    const ZorpActor* z = zorp.get();
    return z == nullptr || z->global_position().distance_to(_center) > MAX_RANGE || !fits_whole();
}

bool ScaffoldGirder::try_place() {
    if (_placed || is_finished()) return false;
    ZorpActor* z = _live_zorp();
    PixelTerrain* t = terrain.get();
    if (z == nullptr || t == nullptr) return false;
    if (z->global_position().distance_to(_center) > MAX_RANGE + RANGE_SLACK) {
        _banner("TOO FAR", 0.8);
        return false;
    }
    if (!fits_whole() || !t->fill_girder(_center, LENGTH, THICKNESS, deg_to_rad(_angle_deg))) {
        _banner("CAN'T PLACE HERE", 0.8);
        return false;
    }
    // The beam is in the terrain from here on, so the ammo is spent only after a successful fill,
    // and _placed blocks a second one.
    _placed = true;
    ToolHost* host = controller();
    if (host != nullptr) {
        if (WeaponRuntime* runtime = host->tool_weapon_runtime()) runtime->consume(z->team_id(), WEAPON_ID);
        host->tool_refresh_ammo();
        if (CameraFX* cam = host->tool_camera()) cam->shake(6.0);
    }
    _sfx("crate", _sfx_pitch(0.85, 1.05));
    _banner("GIRDER SET", 0.7);
    _targeting_off();
    _end_channel();
    return true;
}

void ScaffoldGirder::cancel() {
    if (is_finished()) return;
    _targeting_off();
    _banner("GIRDER CANCELLED", 0.7);
    _end_released(false);
}

bool ScaffoldGirder::_accepts_pointer() const {
    return !_placed && !is_finished() && _grace <= 0.0 && _auto_ai <= 0.0 && _live_zorp() != nullptr;
}

void ScaffoldGirder::physics_process(double dt) {
    if (is_finished()) return;
    ZorpActor* z = _live_zorp();
    if (z == nullptr || !terrain) {
        cancel();
        return;
    }
    _grace = std::max(0.0, _grace - dt);
    queue_redraw();

    if (_auto_ai > 0.0) {
        _auto_ai -= dt;
        // The beam is re-centred on the creature until the timer runs out: facing right at (200,
        // 300) puts it at (290, 272).
        _center = z->global_position() + Vec2{z->aim().facing * SELF_RUN_OFFSET.x, SELF_RUN_OFFSET.y};
        _angle_deg = 0.0;
        if (_auto_ai <= 0.0) try_place();
        return;
    }

    const PlayerIntent& in = _intent();
    // A click on the map places at the clicked point; the other button or the cancel key cancels.
    if (_accepts_pointer()) {
        // A click sets its own centre and returns, so the fire and skip checks below can't act on
        // the same tick.
        if (in.mark && in.aim_point_set) {
            _center = clamp_to_reach(in.aim_point);
            queue_redraw();
            try_place();
            return;
        }
        if (in.unmark || in.cancel) {
            cancel();
            return;
        }
    }
    // A pointer within 8 units of the creature is ignored and the last centre stays.
    if (in.aim_point_set && in.aim_point.distance_to(z->global_position()) > POINTER_DEAD_ZONE)
        _center = clamp_to_reach(in.aim_point);
    if (in.aim_up_pressed) _angle_deg = snap_angle(_angle_deg - ROT_STEP);
    else if (in.aim_down_pressed) _angle_deg = snap_angle(_angle_deg + ROT_STEP);

    // Moving and turning the beam work during the grace, but placing and cancelling by key wait
    // for its end.
    if (_grace > 0.0) return;
    if (in.fire_pressed) try_place();
    else if (in.skip) cancel();
}

void ScaffoldGirder::draw(Canvas& canvas) {
    const ZorpActor* z = zorp.get();
    if (_placed || z == nullptr) return;
    const bool no = refused();
    const Vec2 c = _center - global_position();
    const Vec2 half_l = Vec2::from_angle(deg_to_rad(_angle_deg)) * (LENGTH * 0.5);
    const std::array<Vec2, 4> beam = beam_corners(c, _angle_deg);
    const std::vector<Vec2> corners(beam.begin(), beam.end());
    canvas.draw_polygon(corners, no ? REFUSED_FILL : STEEL_FILL);
    std::vector<Vec2> outline = corners;
    // The first corner is repeated to close the line.
    outline.push_back(corners.front());
    canvas.draw_polyline(outline, no ? REFUSED_EDGE : STEEL_EDGE, OUTLINE_WIDTH, true);
    // The rivets sit at shares of the half length of 84: 21 and 54.6 on either side of the centre.
    for (const double f : RIVETS) canvas.draw_circle(c + half_l * f, RIVET_RADIUS, STEEL_EDGE, 10, true);
}

}  // namespace zorps
