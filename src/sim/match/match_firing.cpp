/*
 * Carries a shot from the selected weapon to what the turn does next. _fire_selected checks the
 * weapon, lets its behaviour fire, pays for it and calls _resolve_post_fire, which leaves the
 * firer in control, starts a retreat or locks the firer and lets the turn settle. A spray or a
 * dive runs on as a coroutine over many frames; its flag tells _resolve_post_fire to leave the
 * settling to the coroutine. _turn_shot_weapon and _turn_shots_left carry a several-shot sequence
 * from one call to the next. Creatures are held by NodeRef wherever a shot or a wait may free
 * them.
 */
#include "sim/match/match_firing.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/random.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"

namespace zorps {

namespace {

// Changes ASCII letters only: the bytes of a multibyte UTF-8 character are 0x80 or above and stay
// whole. The cast is needed because toupper is undefined for negative values.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string shot_banner(int fired, int count, bool tap) {
    char buf[64];
    std::snprintf(buf, sizeof buf, tap ? "SHOT %d / %d \u00b7 TAP FIRE" : "SHOT %d / %d", fired, count);
    return buf;
}

double deg(double d) { return d * std::numbers::pi / 180.0; }

bool state_is(const TurnMachine* tm, TurnMachine::State s) { return tm != nullptr && tm->state == s; }

}  // namespace

// An id not listed here gets the "fire" pose, so a new weapon needs an entry only when it should
// look different.
const char* MatchFiring::action_anim_for(const std::string& id) {
    if (id == "enzyme_punch") return "punch";
    if (id == "slap_stick" || id == "prod") return "bat";
    if (id == "culture_grenade" || id == "petrol_bomb" || id == "holy_hand_culture" || id == "spore_cluster" ||
        id == "dynamite" || id == "mine" || id == "ming_vase")
        return "throw";
    if (id == "enzyme_torch" || id == "flamethrower" || id == "ribosome_drill" || id == "scaffold") return "dig";
    if (id == "pilus_rope" || id == "elastic_pilus") return "rope";
    if (id == "kamikaze_zorp" || id == "mitosis_warp") return "jump";
    return "fire";
}

void MatchFiring::_play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id) {
    if (zorp != nullptr) zorp->play_action(action_anim_for(weapon_id), 0.4);
}

// False means that nothing was consumed and that a sequence begun by this call was undone. The
// selection may still have changed, because an open sequence puts its own weapon back.
bool MatchFiring::_fire_selected(ZorpActor* zorp, double charge) {
    MatchController& mc = _mc;
    if (zorp == nullptr) return false;
    // While shots of a sequence remain, its weapon is selected again, so changing weapons between
    // shots has no effect.
    if (_turn_shots_left > 0 && !_turn_shot_weapon.empty() && _turn_shot_weapon != mc._aiming.selected_weapon_id())
        mc._aiming.select_weapon(_turn_shot_weapon);
    const Weapons* weapons = services::weapons(mc);
    if (weapons == nullptr) return false;
    const WeaponRecord weapon = weapons->get_weapon(mc._aiming.selected_weapon_id());
    if (weapon.empty()) return false;
    // Later shots skip the can_use check: the first one has already paid for the sequence, and a
    // team that spent its last use on it must still get the rest.
    const bool mid_sequence = _turn_shots_left > 0 && mc._aiming.selected_weapon_id() == _turn_shot_weapon;
    const int team = zorp->team_id();
    if (!mid_sequence && !mc._weapon_runtime.can_use(team, weapon.id)) return false;

    const bool ends_turn = weapon.retreat_ends_turn;
    const int shot_count = std::max(1, weapon.shots);
    // A weapon whose shot ends the turn opens no sequence, whatever its shot count.
    const bool multi = !ends_turn && shot_count > 1;
    const bool starts_sequence = multi && (_turn_shot_weapon != weapon.id || _turn_shots_left <= 0);
    // The shot sees its own sequence while it fires (the hitscan's camera reads it), but a refused
    // first shot must leave no sequence behind.
    const int shots_before = _turn_shots_left;
    const std::string weapon_before = _turn_shot_weapon;
    if (starts_sequence) {
        _turn_shot_weapon = weapon.id;
        _turn_shots_left = shot_count;
    }
    mc._frame_loop.lock_follow();

    // Firing may kill or free the firer, so the code after the shot goes through this reference
    // and not through `zorp`.
    NodeRef<ZorpActor> zref(zorp);
    std::unique_ptr<WeaponBehavior> behavior = mc._weapon_runtime.get_behavior(weapon.id);
    // Goes out before the behaviour has accepted the shot, so a listener can hear of one that is
    // then refused; shot_fired follows only accepted shots.
    if (behavior != nullptr) mc.events.shot_starting.emit(zorp, weapon.id);
    const bool accepted = behavior != nullptr && behavior->fire(*zorp, charge, zorp->get_aim_dir(), mc);
    if (!accepted) {
        if (starts_sequence) {
            _turn_shots_left = shots_before;
            _turn_shot_weapon = weapon_before;
        }
        return false;
    }

    mc._remember_team_weapon(team, weapon.id);
    _play_weapon_action_anim(zref.get(), weapon.id);
    // A sequence costs one use: with three shots the first pays, and for the other two
    // starts_sequence is false.
    if (weapon.id != "scaffold" && (!multi || starts_sequence)) mc._weapon_runtime.consume(team, weapon.id);
    if (weapon.id != "scaffold") mc._play_sfx("shoot");
    mc._crate_drops._say_by_chance(zref.get(), "fire", CrateDrops::FIRE_SPEECH_CHANCE);
    _resolve_post_fire(weapon, multi, shot_count, ends_turn);
    // Raised after _resolve_post_fire, so listeners see the shot counter, the lock and the turn
    // state as the shot left them. A firer that is gone raises nothing.
    if (ZorpActor* z = zref.get()) mc.events.shot_fired.emit(z, weapon.id, charge);
    return true;
}

void MatchFiring::_lock_firer(ZorpActor* zorp) {
    if (zorp != nullptr) zorp->strip_walk_control();
}

// A running computer turn counts here as well as the steering's answer; the retreat in
// _resolve_post_fire asks the steering alone.
void MatchFiring::_input_on(ZorpActor* zorp) {
    if (zorp == nullptr) return;
    zorp->reset_controls(_mc._steering.hands_controls(zorp->team_id()) || _mc._is_ai_turn_active());
}

// The flag is set even when there is no active creature to lock.
void MatchFiring::_lock_active() {
    _firer_locked = true;
    _lock_firer(_mc.active_creature());
}

void MatchFiring::_settle() {
    if (TurnMachine* tm = _mc._turn_machine.get()) tm->begin_settle(TurnMachine::SETTLE_DEFAULT);
}

// The first branch that fits decides, so their order is a rule: sequences, sprays and dives must
// be caught before the general ends_turn and hitscan branches, which would settle the turn too
// early. A weapon that fits no branch leaves the turn as it is.
void MatchFiring::_resolve_post_fire(const WeaponRecord& weapon, bool multi, int shot_count, bool ends_turn) {
    MatchController& mc = _mc;
    ZorpActor* active = mc.active_creature();
    CameraFX* cam = mc._camera.get();
    const std::string& type = weapon.behavior_type;

    // A channelled weapon keeps the firer in control and does not settle, since the firing goes on
    // while the button is held.
    if (weapon.channel) {
        _input_on(active);
        mc._flash("HOLD FIRE TO DIG", 1.1);
        return;
    }
    if (type == "walker") {
        _lock_active();
        mc._frame_loop.lock_follow();
        if (SceneTree* st = mc.tree()) {
            // The camera takes the first walker in group order that is not about to be deleted,
            // then the search stops.
            for (Node* n : st->nodes_in_group("walkers")) {
                auto* walker = dynamic_cast<Node2D*>(n);
                if (walker == nullptr || walker->is_queued_for_deletion()) continue;
                if (cam != nullptr) cam->follow(walker, 1.05, CameraFX::FollowMode::FULL, true);
                mc._frame_loop.set_action_point(walker->global_position());
                break;
            }
        }
        mc._flash("SPACE TO DETONATE", 1.6);
        _settle();
        return;
    }
    if (multi) {
        // With three shots the counter starts at 3: the first shot leaves 2 and shows "SHOT 1 /
        // 3", the third leaves 0 and goes on to the lock and settle below.
        _turn_shots_left = std::max(0, _turn_shots_left - 1);
        const int fired = shot_count - _turn_shots_left;
        const bool pistol = weapon.id == "pipette_pistol";
        mc._flash(shot_banner(fired, shot_count, false), 0.7);
        if (_turn_shots_left > 0) {
            mc._frame_loop.set_action_time(pistol ? 0.1 : 0.3);
            _input_on(active);
            if (cam != nullptr && active != nullptr) cam->follow(active, 1.08, CameraFX::FollowMode::FULL, true);
            mc._frame_loop.lock_follow();
            if (pistol) mc._flash(shot_banner(fired, shot_count, true), 0.55);
            return;
        }
        // Clearing the weapon frees the selection again and lets the next shot open a new
        // sequence.
        _turn_shot_weapon.clear();
        _turn_shots_left = 0;
        _lock_active();
        _settle();
        return;
    }
    // The volley is still running when this is reached, so only the lock is applied;
    // _run_hitscan_spray settles the turn after its last shot.
    if ((type == "hitscan" && ends_turn && weapon.shots > 1) || _hitscan_spraying) {
        _lock_active();
        return;
    }
    // The dive likewise settles the turn itself, after its blast.
    if (weapon.id == "kamikaze_zorp" || _kamikaze_diving) {
        _lock_active();
        return;
    }
    // The firer gets its controls back to run from what it dropped. A placed weapon with a 3.0
    // second fuse comes here; one with a fuse of 0 goes on to the branches below unless it is
    // marked drop_and_run.
    if (weapon.drop_and_run || (type == "placed" && weapon.fuse_seconds > 0.0)) {
        _firer_locked = false;
        if (active != nullptr) {
            active->reset_controls(mc._steering.hands_controls(active->team_id()));
            mc._frame_loop.lock_follow();
            if (cam != nullptr) cam->follow(active, 1.08, CameraFX::FollowMode::FULL, true);
        }
        if (TurnMachine* tm = mc._turn_machine.get()) tm->begin_retreat();
        return;
    }
    // While the tool is in use the firer keeps control and the turn stays open. A tool already
    // queued for deletion does not count.
    if (type == "utility" && mc._world.active_tool() != nullptr && !mc._world.active_tool()->is_queued_for_deletion()) {
        _firer_locked = false;
        _input_on(active);
        mc._frame_loop.lock_follow();
        if (cam != nullptr && active != nullptr) cam->follow(active, 1.05, CameraFX::FollowMode::FULL, true);
        return;
    }
    if (ends_turn) {
        // Taken before the lock, which may change the velocity. Up is negative: a punch rising at
        // -120 is raised to -200, one at -350 keeps its speed.
        const Vec2 saved = active != nullptr ? active->velocity : Vec2{};
        _lock_active();
        // The punch's leap keeps climbing at least this fast after the lock.
        if (weapon.id == "enzyme_punch" && active != nullptr) active->velocity = {saved.x, std::min(saved.y, -200.0)};
        _settle();
        return;
    }
    if (type == "hitscan") {
        _lock_active();
        _settle();
    }
}

void MatchFiring::begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) {
    // The sequence waits on the tree's clock: outside a running match there is none to wait on.
    if (_hitscan_spraying || _mc.tree() == nullptr) return;
    // Set before the coroutine starts and before fire() returns, because _resolve_post_fire reads
    // it directly afterwards. It also turns away a second spray.
    _hitscan_spraying = true;
    _firer_locked = true;
    _lock_firer(&zorp);
    _mc.start(_run_hitscan_spray(NodeRef<ZorpActor>(&zorp), weapon, aim_dir));
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first wait.
Task<void> MatchFiring::_run_hitscan_spray(NodeRef<ZorpActor> zref, WeaponRecord weapon, Vec2 aim_dir) {
    MatchController& mc = _mc;
    SceneTree& st = *mc.tree();
    RandomSource& rnd = mc._rng;
    // Stands in "fuses" for as long as the volley runs, and so enters the match digest too. Each
    // way out of the loop leads to its queue_free below.
    Node* marker = mc.emplace_child<Node>("HitscanSprayBusy");
    marker->add_to_group("fuses");
    NodeRef<Node> marker_ref(marker);

    const int count = std::max(1, weapon.shots);
    // An interval of 0 becomes 0.04 and one of 0.5 becomes 0.12, so ten shots take between 0.4 and
    // 1.2 seconds.
    const double interval = std::clamp(weapon.spray_interval, 0.04, 0.12);
    const double spread = weapon.spray_spread;
    const double recoil = weapon.spray_recoil;
    ZorpActor* z = zref.get();
    const double base_aim = z != nullptr ? z->aim().angle : 0.0;
    const Vec2 base_dir = aim_dir.length_squared() > 0.0 ? aim_dir.normalized() : Vec2{1.0, 0.0};
    if (z != nullptr) z->set_charging(true);
    mc._flash(weapon.display_name.empty() ? std::string("SPRAY") : upper(weapon.display_name), 0.7);

    for (int i = 0; i < count; ++i) {
        z = zref.get();
        // Checked again before each shot, because the creature may have died or been freed, or the
        // match ended, during the wait.
        if (z == nullptr || !z->is_alive() || state_is(mc._turn_machine.get(), TurnMachine::State::MATCH_OVER)) break;
        // The climb grows a little faster than the shot number. With ten shots and a recoil of 2,
        // the first climbs 0 and the sixth (i = 5) 5 * 2 * 0.925 = 9.25 degrees.
        const double climb = i * recoil * (0.65 + (static_cast<double>(i) / count) * 0.55);
        // Each shot takes two draws from `rnd`, this wobble and then the spread. Adding or
        // reordering draws changes the later shots of the same seed. The aim must be set before
        // get_aim_dir reads it.
        z->aim_at(base_aim - climb + rnd.randf_range(-0.8, 0.8));
        z->queue_redraw();
        Vec2 dir = z->get_aim_dir();
        if (dir.length_squared() <= 0.0) dir = base_dir;
        dir = dir.rotated(deg(rnd.randf_range(-spread, spread)));
        mc.fire_hitscan(z, dir, weapon, true);
        // The pitch comes from the cosmetic stream, so the sound takes no draw from the one that
        // scatters the shots.
        if (i % 2 == 0) mc._play_sfx("shoot", cosmetic_random().randf_range(0.92, 1.12));
        CameraFX* cam = mc._camera.get();
        if (i % 4 == 0 && cam != nullptr) cam->shake(2.2);
        mc._frame_loop.lock_follow();
        // Looked up anew because the shot just fired may have freed the firer.
        if (cam != nullptr && zref) cam->follow(zref.get(), 1.1, CameraFX::FollowMode::FULL, false);
        co_await wait_seconds(st, interval, true);
    }

    if (ZorpActor* after = zref.get()) {
        after->set_charging(false);
        // The aim stays partly raised after the volley: with ten shots and a recoil of 2 it ends 7
        // degrees off where it began.
        after->aim_at(base_aim - count * recoil * 0.35);
    }
    // Cleared before the early return below; left set, it would block later sprays.
    _hitscan_spraying = false;
    if (Node* m = marker_ref.get()) m->queue_free();
    TurnMachine* tm = mc._turn_machine.get();
    if (tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER) co_return;
    _firer_locked = true;
    _lock_firer(zref.get());
    // Settles only when the turn is still firing or already settling; a turn that has moved on to
    // another state is left alone.
    if (tm->state == TurnMachine::State::ACTIVE || tm->state == TurnMachine::State::SETTLE) _settle();
}

void MatchFiring::begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) {
    if (_kamikaze_diving || _mc.tree() == nullptr) return;
    // As with the spray, the flag must stand before fire() returns, so that _resolve_post_fire
    // leaves the settling to the dive.
    _kamikaze_diving = true;
    _firer_locked = true;
    _lock_firer(&zorp);
    _mc.start(_run_kamikaze_dive(NodeRef<ZorpActor>(&zorp), weapon, aim_dir));
}

// Moves the creature by hand in a straight line, one step per physics frame, carving as it goes.
// The dive stops at its full length, the map's edge, the water, the diver's death or the match's
// end; unless the match is over, the blast follows.
Task<void> MatchFiring::_run_kamikaze_dive(NodeRef<ZorpActor> zref, WeaponRecord weapon, Vec2 aim_dir) {
    MatchController& mc = _mc;
    SceneTree& st = *mc.tree();
    Node* marker = mc.emplace_child<Node>("KamikazeDiveBusy");
    marker->add_to_group("fuses");
    NodeRef<Node> marker_ref(marker);

    ZorpActor* z = zref.get();
    const double facing = z != nullptr ? static_cast<double>(z->aim().facing) : 1.0;
    Vec2 dir = aim_dir.length_squared() > 0.0 ? aim_dir.normalized() : Vec2{facing, 0.0};
    // A near-vertical dive gets a slight lean towards the side faced, so face() below has a clear
    // side to read: (0, 1) facing right becomes about (0.05, 0.999).
    if (std::abs(dir.x) < 0.05) dir = Vec2{facing * 0.05, dir.y}.normalized();
    if (z != nullptr) {
        z->face(dir.x >= 0.0 ? 1 : -1);
        z->enter_mode(ZorpActor::Mode::KAMIKAZE);
        // With drowning and collisions off, only the loop below decides where the dive ends.
        // Whatever is switched off here must be restored after the loop.
        z->allow_drowning(false);
        z->set_collision_layer(0);
        z->set_collision_mask(0);
        z->velocity = {};
    }
    mc._frame_loop.lock_follow();
    mc._frame_loop.set_action_focus(z);
    mc._flash("KAMIKAZE!", 0.9);
    mc._play_sfx("jump", 1.35);
    mc._play_sfx("bark_fire");

    PixelTerrain* terrain = mc._terrain.get();
    Vec2 last_carve = z != nullptr ? z->global_position() + Vec2{0.0, -8.0} : Vec2{};
    if (terrain != nullptr && z != nullptr) terrain->carve_circle(last_carve, DIVE_CARVE_RADIUS);
    Vec2 carve_from = z != nullptr ? z->global_position() : Vec2{};
    double covered = 0.0;
    int carve_steps = 0;
    const double w = static_cast<double>(terrain != nullptr && terrain->has_image() ? terrain->width()
                                                                                    : mc.terrain_size.x);
    const double h = static_cast<double>(terrain != nullptr && terrain->has_image() ? terrain->height()
                                                                                    : mc.terrain_size.y);
    while (covered < DIVE_PATH) {
        z = zref.get();
        if (z == nullptr || !z->is_alive() || state_is(mc._turn_machine.get(), TurnMachine::State::MATCH_OVER)) break;
        const double dt = SceneTree::PHYSICS_DT;
        // The step uses the fixed physics time, so the path does not depend on the drawing rate.
        const Vec2 step = dir * (DIVE_SPEED * dt);
        const Vec2 p = z->global_position() + step;
        z->set_global_position(p);
        covered += step.length();
        const bool out = p.x < 12.0 || p.x > w - 12.0 || p.y < 12.0 || p.y > h - 8.0;
        const double water = terrain != nullptr ? terrain->water_line_y : mc.terrain_size.y;
        const bool in_water = p.y > water - 6.0;
        // The tunnel is cut by distance covered since the last cut and not once per frame, which
        // spaces the holes evenly.
        if (p.distance_to(carve_from) >= DIVE_CARVE_STEP) {
            carve_from = p;
            ++carve_steps;
            last_carve = p + Vec2{0.0, -6.0};
            if (terrain != nullptr) terrain->carve_circle(last_carve, DIVE_CARVE_RADIUS);
            VFX::landing_dust(&mc, p + Vec2{0.0, 4.0});
            if (carve_steps % 3 == 0 && mc._camera) mc._camera->shake(2.4);
        }
        mc._frame_loop.set_action_point(p);
        mc._frame_loop.extend_action_time(0.35);
        if (mc._camera) mc._camera->follow(z, 1.05, CameraFX::FollowMode::FULL, false);
        // Tested after the move, so the blast goes off where the diver crossed the limit.
        if (out || in_water) break;
        co_await next_physics_frame(st);
    }

    z = zref.get();
    // If the diver has been freed, the blast falls back to the last point carved.
    const Vec2 blast = z != nullptr ? z->global_position() + Vec2{0.0, -8.0} : last_carve;
    // Comes before the early return for a finished match; otherwise a surviving diver would stay
    // without collisions.
    if (z != nullptr) {
        z->leave_mode(ZorpActor::Mode::KAMIKAZE);
        z->set_collision_layer(ZorpActor::COLLISION_LAYER);
        z->set_collision_mask(ZorpActor::COLLISION_MASK);
        z->allow_drowning(true);
    }
    _kamikaze_diving = false;
    if (Node* m = marker_ref.get()) m->queue_free();
    TurnMachine* tm = mc._turn_machine.get();
    if (tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER) co_return;

    WeaponRecord record = weapon;
    // Minimums, not fixed values: a damage of 60 is raised to 90, while 120 stays.
    record.damage = std::max(record.damage, 90.0);
    record.blast_radius = std::max(record.blast_radius, 72.0);
    if (CameraFX* cam = mc._camera.get()) {
        cam->shake(18.0);
        if (z != nullptr) {
            cam->follow(z, 1.2, CameraFX::FollowMode::FULL, true);
        } else {
            cam->look_at_world(blast, 1.15, true);
        }
    }
    mc._flash("BOOM!", 0.7);
    mc.explode_at(blast, record, zref.get());
    // A diver that outlives its own blast is killed here, by one more than the health it has left.
    // The note must come first, because the death is handled inside take_damage and looks for the
    // last attacker there.
    if (ZorpActor* diver = zref.get(); diver != nullptr && diver->is_alive()) {
        mc.note_attacker(diver, diver->team_id());
        diver->take_damage(diver->health() + 1.0);
    }
    _firer_locked = true;
    tm = mc._turn_machine.get();
    if (tm != nullptr && (tm->state == TurnMachine::State::ACTIVE || tm->state == TurnMachine::State::SETTLE))
        _settle();
}

// The turn checks come before the selection, so a call out of turn changes nothing. If a sequence
// is still open, _fire_selected puts its weapon back in place of `weapon_id`.
bool MatchFiring::fire_ai_weapon(ZorpActor* zorp, const std::string& weapon_id, double charge) {
    MatchController& mc = _mc;
    TurnMachine* tm = mc._turn_machine.get();
    if (zorp == nullptr || tm == nullptr || tm->state != TurnMachine::State::ACTIVE) return false;
    if (tm->active_zorp.get() != zorp) return false;
    mc._aiming.select_weapon(weapon_id);
    mc._remember_team_weapon(zorp->team_id(), weapon_id);
    return _fire_selected(zorp, charge);
}

void MatchFiring::_on_terrain_carved(Vec2 centre, double radius) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return;
    // Distances are measured to an object's centre, so the margin takes in mines and crates that
    // stand just outside the hole but may have lost ground at its edge.
    const double reach = radius + CARVE_HOOK_MARGIN;
    for (ZorpMine* mine : st->nodes_in_group_as<ZorpMine>("mines"))
        if (mine->global_position().distance_to(centre) <= reach) mine->check_support();
    for (SupplyCrate* crate : st->nodes_in_group_as<SupplyCrate>("crates"))
        if (crate->global_position().distance_to(centre) <= reach) crate->check_support();
    // Living creatures are all checked, however far from the hole they stand.
    for (ZorpActor* z : _mc._living_zorps()) z->unstick_from_terrain();
}

}  // namespace zorps
