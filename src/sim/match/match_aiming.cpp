/*
 * Keeps the selected weapon and the aim point in world space, and runs the click modes that mark a
 * place: strike, teleport and homing. Selecting a weapon cancels the modes that do not fit it and
 * begins the one that does, provided the player controls the active creature in the ACTIVE state.
 * Confirming a strike or a teleport fires at once, while confirming a homing mark arms the target
 * and leaves the shot for later. A confirmed teleport leaves its landing in
 * _pending_teleport_landing, which perform_teleport uses up before it starts the warp as a
 * coroutine.
 */
#include "sim/match/match_aiming.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "engine/core/det_math.hpp"
#include "engine/core/log.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/awaitables.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/map_themes.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/tools/scaffold_girder.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "sim/tools/scaffold_girder.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

void MatchAiming::_build_aim_reticle() {
    AimReticle* reticle = _mc.emplace_child<AimReticle>("AimReticle");
    _mc._reticle_node = reticle;
    const double water = _mc._terrain ? _mc._terrain->water_line_y : 620.0;
    // Starts in the middle of the map and 120 px above the water, so at y 500 for a water line of
    // 620, before the clamp.
    _aim_reticle_world = _clamp_aim(Vec2{0.5 * _mc.terrain_size.x, water - 120.0});
    reticle->set_position(_aim_reticle_world);
    reticle->hide();
}

Vec2 MatchAiming::_clamp_aim(Vec2 p) const {
    // Keeps the point 20 px inside the terrain. The terrain must measure at least 40 px each way,
    // because std::clamp requires a low bound that is not above the high one.
    return Vec2{std::clamp(p.x, 20.0, static_cast<double>(_mc.terrain_size.x) - 20.0),
                std::clamp(p.y, 20.0, static_cast<double>(_mc.terrain_size.y) - 20.0)};
}

Vec2 MatchAiming::_screen_to_world(Vec2 screen) const {
    if (SceneTree* st = _mc.tree()) return Viewport::of(*st).screen_to_world(screen);
    return screen;
}

Vec2 MatchAiming::_pointer_screen() const {
    if (SceneTree* st = _mc.tree()) return Viewport::of(*st).pointer_position();
    return {};
}

void MatchAiming::move_aim_reticle(Vec2 delta) {
    // The stored point is the truth and the reticle merely shows it, so aiming works without a
    // reticle node too.
    _aim_reticle_world = _clamp_aim(_aim_reticle_world + delta);
    if (AimReticle* r = _mc._reticle_node.get()) {
        r->set_position(_aim_reticle_world);
        r->show();
        r->queue_redraw();
    }
}

void MatchAiming::_on_weapon_selected(const std::string& weapon_id) {
    const Weapons* weapons = services::weapons(_mc);
    // While shots of a started burst remain, another weapon is refused and the selection goes back
    // to the burst's own. Picking that same weapon again passes through.
    if (_mc._firing.turn_shots_left() > 0 && !_mc._firing.turn_shot_weapon().empty() && weapon_id != _mc._firing.turn_shot_weapon()) {
        _selected_weapon_id = _mc._firing.turn_shot_weapon();
        const WeaponRecord rec = weapons ? weapons->get_weapon(_mc._firing.turn_shot_weapon()) : WeaponRecord{};
        char line[160];
        // snprintf cuts a long display name to fit the buffer and still ends the string.
        std::snprintf(line, sizeof line, "FINISH %s (%d LEFT)",
                      rec.display_name.empty() ? "SHOTS" : rec.display_name.c_str(), _mc._firing.turn_shots_left());
        _mc._flash(line, 0.9);
        return;
    }
    _selected_weapon_id = weapon_id;
    if (ZorpActor* z = _mc.active_creature()) {
        _remember_team_weapon(z->team_id(), weapon_id);
        z->hold_weapon(weapon_id);
        // A charge being built keeps its own display; otherwise the new weapon starts at the
        // resting one.
        if (!_mc._input.charging()) z->show_charge(ZorpActor::RESTING_CHARGE);
        z->queue_redraw();
    }
    _sync_weapon_tip(weapon_id);
    // Any tool in hand is put away before the branches below, since the scaffold branch may
    // activate a new one.
    _mc._world.release_tool(false);

    // When this is false, as in another side's turn, the choice is still stored but the last
    // branch runs and no mode begins.
    const bool marks_allowed = _mc._player_controls_active_zorp() && _mc._turn_machine &&
                               _mc._turn_machine->state == TurnMachine::State::ACTIVE;
    MatchFrameLoop& frame = _mc._frame_loop;
    // The other modes are cancelled before the new one begins. A cancel may give input back and
    // ask the camera to recenter, which would undo what the new mode has just set up.
    if (marks_allowed && is_strike_weapon(weapon_id)) {
        frame.clear_homing_targeting();
        cancel_teleport_targeting();
        begin_strike_targeting();
    } else if (marks_allowed && is_homing_weapon(weapon_id)) {
        cancel_strike_targeting();
        cancel_teleport_targeting();
        begin_homing_marking();
    } else if (marks_allowed && is_teleport_weapon(weapon_id)) {
        cancel_strike_targeting();
        frame.clear_homing_targeting();
        begin_teleport_targeting();
    } else if (marks_allowed && weapon_id == "scaffold") {
        cancel_strike_targeting();
        frame.clear_homing_targeting();
        cancel_teleport_targeting();
        _mc.begin_girder_placement();
    } else {
        cancel_strike_targeting();
        frame.clear_homing_targeting();
        cancel_teleport_targeting();
    }
}

void MatchAiming::_remember_team_weapon(int team_id, const std::string& weapon_id) {
    // Dropping empty ids and negative teams keeps an earlier remembered weapon from being
    // overwritten by nothing.
    if (team_id < 0 || weapon_id.empty()) return;
    _selected_weapon_by_team[team_id] = weapon_id;
}

std::string MatchAiming::_weapon_for_team(int team_id) {
    // A remembered weapon counts only while the team can still use it. After that the first usable
    // fallback is taken and remembered in its place.
    if (const auto it = _selected_weapon_by_team.find(team_id);
        it != _selected_weapon_by_team.end() && _mc._weapon_runtime.can_use(team_id, it->second))
        return it->second;
    for (const char* id : MatchController::FALLBACK_WEAPONS) {
        if (_mc._weapon_runtime.can_use(team_id, id)) {
            _remember_team_weapon(team_id, id);
            return id;
        }
    }
    // The last resort is returned without a check that the team can use it, and it is not
    // remembered.
    return "spore_bazooka";
}

void MatchAiming::_sync_weapon_tip(const std::string& weapon_id) {
    MatchView* hud = _mc.view();
    if (hud == nullptr) return;
    const Weapons* weapons = services::weapons(_mc);
    const WeaponRecord rec = weapons ? weapons->get_weapon(weapon_id) : WeaponRecord{};
    hud->set_weapon_tip(rec.notes, rec.display_name.empty() ? weapon_id : rec.display_name);
}

int MatchAiming::_ammo_for_panel(const std::string& weapon_id) const {
    if (const ZorpActor* z = _mc.active_creature()) return _mc._weapon_runtime.get_ammo(z->team_id(), weapon_id);
    // Between creatures the panel shows the first match team's ammo, or asks for team 0 when there
    // are no teams.
    return _mc._weapon_runtime.get_ammo(_mc._teams.match_teams().empty() ? 0 : _mc._teams.match_teams().front().id, weapon_id);
}

// --- the aim point -------------------------------------------------------------------------------

Vec2 MatchAiming::get_aim_world_position() {
    // Reading the point also moves the reticle onto it, so this is not a pure getter.
    if (AimReticle* r = _mc._reticle_node.get()) {
        r->set_position(_aim_reticle_world);
        r->queue_redraw();
    }
    return _aim_reticle_world;
}

void MatchAiming::show_aim_reticle(bool show_it, bool strike_style, bool homing_style) {
    AimReticle* r = _mc._reticle_node.get();
    if (r == nullptr) return;
    r->set_visible(show_it);
    // Homing wins if both styles are asked for. Hiding leaves the last style in place.
    if (show_it)
        r->set_style(homing_style ? AimReticle::Style::HOMING
                                  : (strike_style ? AimReticle::Style::STRIKE : AimReticle::Style::CROSS));
    r->set_position(_aim_reticle_world);
    r->queue_redraw();
}

void MatchAiming::_seed_mark_reticle() {
    ZorpActor* z = _mc.active_creature();
    // The mark starts where the camera looks, so it is in view; without a camera it starts at the
    // creature, and without either it stays where it was.
    if (const CameraFX* cam = _mc._camera.get()) {
        _aim_reticle_world = _clamp_aim(cam->global_position());
    } else if (z != nullptr) {
        _aim_reticle_world = _clamp_aim(z->global_position());
    }
    // Keeps a strike from starting over the creature that calls it. On a map 1000 px wide, a
    // creature at x 300 with the mark at 350 is closer than 120 px, so the mark moves to 520; a
    // creature at 700 would send it to 480.
    if ((_strike_targeting || is_strike_weapon()) && z != nullptr) {
        const double w = _mc.terrain_size.x;
        const double zx = z->global_position().x;
        if (std::abs(zx - _aim_reticle_world.x) < 120.0) {
            const double pushed = zx < 0.5 * w ? zx + 220.0 : zx - 220.0;
            _aim_reticle_world.x = std::clamp(pushed, 40.0, w - 40.0);
        }
    }
}

// --- weapon predicates --------------------------------------------------------------------------

namespace {

WeaponRecord weapon_record(const MatchController& mc, const std::string& id) {
    const Weapons* weapons = services::weapons(mc);
    // Without the weapon service the record is empty, so the predicates built on it answer false.
    return weapons != nullptr ? weapons->get_weapon(id) : WeaponRecord{};
}

}  // namespace

bool MatchAiming::is_strike_weapon(const std::string& weapon_id) const {
    // An empty id stands for the selected weapon, here and in the predicates below.
    return weapon_record(_mc, weapon_id.empty() ? _selected_weapon_id : weapon_id).behavior_type == "strike";
}

bool MatchAiming::is_homing_weapon(const std::string& weapon_id) const {
    return weapon_record(_mc, weapon_id.empty() ? _selected_weapon_id : weapon_id).homing;
}

bool MatchAiming::is_teleport_weapon(const std::string& weapon_id) const {
    return (weapon_id.empty() ? _selected_weapon_id : weapon_id) == "mitosis_warp";
}

bool MatchAiming::weapon_uses_charge(const std::string& weapon_id) const {
    const WeaponRecord rec = weapon_record(_mc, weapon_id.empty() ? _selected_weapon_id : weapon_id);
    if (rec.empty()) return false;
    // A homing weapon cannot charge until its target is armed; until then the press belongs to
    // marking.
    if (rec.homing && !_homing_armed) return false;
    if (rec.behavior_type == "projectile" || rec.behavior_type == "lobbed" || rec.behavior_type == "fire") return true;
    return rec.id == "slap_stick";
}

// --- girder and mark modes -----------------------------------------------------------------------

void MatchAiming::begin_girder_placement() {
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr || tm->state != TurnMachine::State::ACTIVE) return;
    // Unlike the click marks, girder placement is open to the computer's turn as well.
    if (!_mc._player_controls_active_zorp() && !_mc._is_ai_turn_active()) return;
    ZorpActor* z = _mc.active_creature();
    if (z == nullptr || !z->is_alive()) return;
    if (!_mc._weapon_runtime.can_use(z->team_id(), "scaffold")) {
        _mc._flash("NO GIRDERS LEFT", 0.9);
        return;
    }
    // Set directly and not through _on_weapon_selected, which itself asks for girder placement
    // when given this id.
    _selected_weapon_id = "scaffold";
    z->hold_weapon("scaffold");
    _mc.activate_tool(std::make_unique<ScaffoldGirder>(), *z, weapon_record(_mc, "scaffold"));
    // Follow is unlocked and edge scrolling turned on so that the player can look around for a
    // place beyond the creature.
    _mc._frame_loop.lock_camera_follow(false);
    if (CameraFX* cam = _mc._camera.get()) {
        cam->edge_scroll_enabled = true;
        cam->release_follow();
    }
}

void MatchAiming::_enter_mark_mode(double zoom, Vec2 pan) {
    // A charge under way is dropped first, so it cannot carry over into the mark.
    _mc._input._drop_charge();
    // A drag running when the mark starts would never see its release as a drag button's.
    _mc._frame_loop.let_camera_go();
    if (CameraFX* cam = _mc._camera.get()) {
        cam->edge_scroll_enabled = true;
        cam->release_follow();
        cam->set_zoom_target(zoom);
        if (pan != Vec2{}) cam->pan_by(pan);
    }
}

void MatchAiming::begin_strike_targeting() {
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr || tm->state != TurnMachine::State::ACTIVE || !_mc._player_controls_active_zorp()) return;
    if (!is_strike_weapon()) return;
    _strike_targeting = true;
    // confirm_strike_targeting does nothing while this is above zero, so the click that picked the
    // weapon cannot also drop the strike.
    _strike_input_grace = 0.22;
    // The creature stands still during the mark; cancelling gives the controls back.
    if (ZorpActor* z = _mc.active_creature()) z->enable_input(false);
    _seed_mark_reticle();
    show_aim_reticle(true, true, false);
    _enter_mark_mode(0.7, Vec2{0.0, -120.0});
    const WeaponRecord rec = weapon_record(_mc, _selected_weapon_id);
    if (MatchView* hud = _mc.view())
        hud->set_strike_targeting(true, rec.display_name.empty() ? std::string("Air Strike") : rec.display_name);
    _mc._flash(_selected_weapon_id == "seismic_quake" ? "CLICK TO SHAKE" : "CLICK DROP ZONE", 1.3);
}

void MatchAiming::_leave_click_mark() {
    if (AimReticle* r = _mc._reticle_node.get()) r->hide();
    if (MatchView* hud = _mc.view()) hud->set_strike_targeting(false);
}

void MatchAiming::cancel_strike_targeting() {
    // _on_weapon_selected calls the cancels on ordinary picks too. Without this return, each such
    // pick would reset the creature's input and pull the camera back.
    if (!_strike_targeting) return;
    _strike_targeting = false;
    _strike_input_grace = 0.0;
    _leave_click_mark();
    // Input returns only while the turn is still ACTIVE, and only if the team's steering hands
    // controls to this machine's player. Otherwise a late cancel could free a creature after its
    // turn.
    if (ZorpActor* z = _mc.active_creature();
        z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
        z->enable_input(_mc._steering.hands_controls(z->team_id()));
    _mc._request_camera_recenter(false);
}

void MatchAiming::confirm_strike_targeting() {
    if (!_strike_targeting || _strike_input_grace > 0.0) return;
    ZorpActor* z = _mc.active_creature();
    if (z == nullptr || !z->is_alive()) {
        cancel_strike_targeting();
        return;
    }
    // Called for its side effect: it puts the reticle on the stored point.
    get_aim_world_position();
    // The mode is ended by hand here, not by cancel_strike_targeting, which would enable input and
    // recenter the camera just before the shot.
    _strike_targeting = false;
    _strike_input_grace = 0.0;
    _leave_click_mark();
    _mc._frame_loop.lock_camera_follow(true);
    _mc._play_sfx("bark_fire");
    // A marked shot has no charge to build, so it goes off at full strength.
    _mc._fire_selected(z, 1.0);
}

void MatchAiming::begin_teleport_targeting() {
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr || tm->state != TurnMachine::State::ACTIVE || !_mc._player_controls_active_zorp()) return;
    if (!is_teleport_weapon()) return;
    _teleport_targeting = true;
    _teleport_input_grace = 0.18;
    if (ZorpActor* z = _mc.active_creature()) z->enable_input(false);
    _seed_mark_reticle();
    show_aim_reticle(true, false, false);
    _enter_mark_mode(0.78, Vec2{});
    if (MatchView* hud = _mc.view()) hud->set_strike_targeting(true, "Teleport");
    _mc._flash("CLICK TO WARP \u2014 AIR FALLS", 1.35);
}

void MatchAiming::cancel_teleport_targeting() {
    if (!_teleport_targeting) return;
    _teleport_targeting = false;
    _teleport_input_grace = 0.0;
    // Forgets any landing still waiting, so that a later warp cannot use it.
    _pending_teleport_landing = NO_POINT;
    _leave_click_mark();
    if (ZorpActor* z = _mc.active_creature();
        z != nullptr && _mc._turn_machine && _mc._turn_machine->state == TurnMachine::State::ACTIVE)
        z->enable_input(_mc._steering.hands_controls(z->team_id()));
    _mc._request_camera_recenter(false);
}

void MatchAiming::confirm_teleport_targeting() {
    if (!_teleport_targeting || _teleport_input_grace > 0.0) return;
    ZorpActor* z = _mc.active_creature();
    if (z == nullptr || !z->is_alive()) {
        cancel_teleport_targeting();
        return;
    }
    const Vec2 landing = find_teleport_landing(_aim_reticle_world, z);
    // A bad spot leaves the mode running, so the player can click again at no cost.
    if (!landing.is_finite()) {
        _mc._flash("INVALID \u2014 NEED OPEN SPACE", 1.0);
        _mc._play_sfx("ui_click", 0.7);
        return;
    }
    _aim_reticle_world = landing;
    // The checked landing is handed over for perform_teleport to use, so the warp goes to the
    // place approved here and need not search again.
    _pending_teleport_landing = landing;
    _teleport_targeting = false;
    _teleport_input_grace = 0.0;
    _leave_click_mark();
    _mc._frame_loop.lock_camera_follow(true);
    _mc._play_sfx("bark_fire");
    _mc._fire_selected(z, 1.0);
}

void MatchAiming::begin_homing_marking() {
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr || tm->state != TurnMachine::State::ACTIVE || !_mc._player_controls_active_zorp()) return;
    if (!is_homing_weapon()) return;
    _homing_marking = true;
    // Starting a new mark disarms the old target, and weapon_uses_charge then answers false until
    // the next confirm.
    _homing_armed = false;
    _homing_input_grace = 0.18;
    _enter_mark_mode(0.78, Vec2{});
    if (ZorpActor* z = _mc.active_creature()) {
        z->reset_controls(true);
    }
    if (MatchView* hud = _mc.view()) hud->set_strike_targeting(true, "Homing Missile");
    _mc._flash("CLICK TARGET", 1.3);
    _seed_mark_reticle();
    show_aim_reticle(true, false, true);
}

void MatchAiming::confirm_homing_mark() {
    // Also accepted outside the marking mode while a homing weapon is selected, so an armed target
    // can be moved by another click.
    if (!_homing_marking && !is_homing_weapon()) return;
    if (_homing_input_grace > 0.0) return;
    // Arms the target without firing; the player still aims and charges the shot.
    _mc._frame_loop.arm_homing_target(get_aim_world_position());
    _mc._play_sfx("ui_click", 1.05);
    _mc._flash("TARGET LOCKED \u00b7 AIM & FIRE", 1.2);
}

// --- the warp ------------------------------------------------------------------------------------

bool MatchAiming::_teleport_space_ok(Vec2 stand, const ZorpActor* ignore_zorp) const {
    const PixelTerrain* t = _mc._terrain.get();
    if (t == nullptr || !stand.is_finite()) return false;
    // The stand must be at least 24 px above the water: with a line at 620, y 596 passes and 597
    // fails.
    if (stand.y > t->water_line_y - 24.0) return false;
    // Probes the standing point, two points above it, and one to each side at 8 px up, so a body
    // does not end up inside a wall or under a thin ledge.
    for (const Vec2 p : {Vec2{0.0, 0.0}, Vec2{0.0, -10.0}, Vec2{0.0, -22.0}, Vec2{-5.0, -8.0}, Vec2{5.0, -8.0}})
        if (t->is_solid(stand + p)) return false;
    if (!t->has_headroom(stand + Vec2{0.0, -2.0}, 28)) return false;
    // Other living creatures must be at least 20 px away. The warping one is left out, or its own
    // body would block a short hop.
    for (const ZorpActor* z : _mc._living_zorps())
        if (z != ignore_zorp && z->global_position().distance_to(stand) < 20.0) return false;
    return true;
}

Vec2 MatchAiming::find_teleport_landing(Vec2 click, const ZorpActor* ignore_zorp) const {
    if (!_mc._terrain || !click.is_finite()) return NO_POINT;
    const Vec2 dest = _clamp_aim(click);
    // An open spot is taken exactly as clicked, even in mid-air, since no ground below is
    // required.
    if (_teleport_space_ok(dest, ignore_zorp)) return dest;
    constexpr int RINGS = 23;
    constexpr int DIRECTIONS = 8;
    Vec2 best = NO_POINT;
    double best_score = std::numeric_limits<double>::infinity();
    // Searches outward in rings 4 px apart, eight directions each, out to 92 px.
    for (int ring = 1; ring <= RINGS; ++ring) {
        const double radius = 4.0 * ring;
        for (int i = 0; i < DIRECTIONS; ++i) {
            const double a = 2.0 * std::numbers::pi * i / DIRECTIONS;
            const Vec2 c = _clamp_aim(dest + Vec2{det_math::det_cos(a), det_math::det_sin(a)} * radius);
            if (!_teleport_space_ok(c, ignore_zorp)) continue;
            // Scored by the real distance and not by the ring's radius, because the clamp at the
            // map's edge can pull a point closer.
            const double score = c.distance_to(dest);
            if (score < best_score) {
                best_score = score;
                best = c;
            }
        }
        // A spot within 24 px is near enough to stop after its ring: one at 20 px ends the search,
        // while one at 40 px lets the remaining rings run.
        if (best_score <= 24.0) break;
    }
    // If nothing was found the score is still infinite, so this test covers that case too. Ring 22
    // at 88 px is accepted, while ring 23 at 92 px counts only where the clamp shortened it.
    return best_score > 90.0 ? NO_POINT : best;
}

bool MatchAiming::perform_teleport(ZorpActor& zorp) {
    Vec2 landing = _pending_teleport_landing;
    // Cleared as soon as it is read, so one confirm serves one warp.
    _pending_teleport_landing = NO_POINT;
    // Without a confirmed landing the aim point is searched, and then a point 40 px lower.
    if (!landing.is_finite()) landing = find_teleport_landing(_aim_reticle_world, &zorp);
    if (!landing.is_finite()) landing = find_teleport_landing(_aim_reticle_world + Vec2{0.0, 40.0}, &zorp);
    if (!landing.is_finite()) return false;
    // The sequence runs on after this returns, so true means that the warp has begun, not that the
    // creature has landed.
    _mc.start(_run_teleport_sequence(NodeRef<ZorpActor>(&zorp), zorp.global_position(), landing));
    return true;
}

Task<void> MatchAiming::_run_teleport_sequence(NodeRef<ZorpActor> zorp, Vec2 from, Vec2 landing) {
    SceneTree* st = _mc.tree();
    ZorpActor* z = zorp.get();
    if (st == nullptr || z == nullptr) co_return;
    // The creature is hidden, stopped and cut off from input before the first wait, so it does not
    // move or act while it is between places.
    z->enter_mode(ZorpActor::Mode::WARP);
    z->hide();
    z->velocity = {};
    z->enable_input(false);
    VFX::teleport_poof(&_mc, from);
    _mc._play_sfx("ui_whoosh", 1.15);
    _mc._play_sfx("jump", 1.35);
    MatchFrameLoop& cam = _mc._frame_loop;
    cam.hold_action_camera_at(z, landing, 2.2);
    if (CameraFX* c = _mc._camera.get()) {
        c->shake(5.0);
        c->look_at_world(from, 1.12, true);
    }
    _mc._flash("WARPING…", 0.55);

    // A creature freed on the way ends the warp; a dead one is shown again where it was.
    const auto still_warping = [&zorp]() {
        ZorpActor* w = zorp.get();
        if (w == nullptr) return false;
        if (w->is_alive()) return true;
        w->leave_mode(ZorpActor::Mode::WARP);
        w->show();
        return false;
    };
    // The camera rests on the departure point for 0.32 seconds, then has 0.08 more to turn to the
    // landing. The creature may die or be freed during either wait, so both are followed by a
    // check.
    co_await wait_seconds(*st, 0.32, true);
    if (!still_warping()) co_return;
    if (CameraFX* c = _mc._camera.get()) c->look_at_world(landing, 1.18, true);
    co_await wait_seconds(*st, 0.08, true);
    if (!still_warping()) co_return;

    // Read again because the pointer taken before the waits may be stale; the check just above
    // ensures that it is not null.
    z = zorp.get();
    z->finish_warp_at(landing);
    VFX::teleport_poof(&_mc, landing);
    _mc._play_sfx("jump", 1.5);
    // The camera takes the creature's position after finish_warp_at, so it points at where the
    // creature really stands.
    cam.hold_action_camera_at(nullptr, z->global_position(), 1.6);
    if (CameraFX* c = _mc._camera.get()) {
        c->shake(7.0);
        c->follow(z, 1.18, CameraFX::FollowMode::FULL, true);
    }
    _mc._flash("WARPED!", 0.75);
}

}  // namespace zorps
