/*
 * Runs a computer turn as one coroutine: think, perhaps fetch a crate, pick an enemy, perhaps
 * walk, plan, aim and fire. `take_turn` stores the host and starts `_play`, which wraps
 * `_run_turn` and cleans up after it. The creature can die or the turn can end during any wait, so
 * the steps fetch the creature again and check `_can_act` before going on. The pad, the host and
 * `_running` are shared by the whole turn, which is why a second turn is refused while one runs.
 */
#include "ai/zorp_ai.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "ai/ai_difficulty.hpp"
#include "ai/ai_match_host.hpp"
#include "ai/ballistic_solver.hpp"
#include "ai/match_ai_link.hpp"
#include "ai/rehearsed_aim.hpp"
#include "ai/shot_planner.hpp"
#include "ai/target_choice.hpp"
#include "ai/zorp_walker.hpp"
#include "engine/core/det_math.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {
namespace {

// Changes ASCII letters only; bytes of multi-byte UTF-8 characters pass through untouched, so a
// name with accents stays valid text.
std::string upper(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool gone(const ZorpActor* z) { return z == nullptr || !z->is_alive(); }

// The longest the opponent waits for its creature to stand before it plans.
constexpr double FOOTING_WAIT = 2.5;

}  // namespace

// The order matters: the turn is asked about only once the creature is known to exist and the host
// to be alive.
bool AiMatchHost::can_act(const ZorpActor* zorp) const {
    return zorp != nullptr && alive() && turn_is_active_for(*zorp) && zorp->is_alive();
}

ZorpAI::ZorpAI() : Node("ZorpAI") {}

// Defined here because destroying `_host` needs the full type of `AiMatchHost`, which the header
// only declares.
ZorpAI::~ZorpAI() = default;

void ZorpAI::register_opponent() {
    // The new node becomes a child of the match controller, and `play_turn` relies on that when it
    // looks up its parent.
    MadeFace<MatchOpponent>::set_maker([](MatchController& mc) -> MatchOpponent* { return mc.emplace_child<ZorpAI>(); });
}

ZorpAI* ZorpAI::of(const MatchController& match) { return dynamic_cast<ZorpAI*>(match.opponent()); }

// Under any other kind of parent the cast gives null and the call is ignored.
void ZorpAI::play_turn(ZorpActor& zorp, int level) { take_turn(dynamic_cast<MatchController*>(parent()), &zorp, level); }

void ZorpAI::take_turn(MatchController* match_controller, ZorpActor* zorp, int difficulty) {
    if (match_controller == nullptr || _running) return;
    take_turn(std::make_unique<MatchAiLink>(*match_controller), zorp, difficulty);
}

void ZorpAI::take_turn(std::unique_ptr<AiMatchHost> host, ZorpActor* zorp, int difficulty) {
    if (_running || host == nullptr || zorp == nullptr || !is_inside_tree()) return;
    // Set before the start because `_play` clears it at the end; set afterwards, it could stay
    // true for a turn that finished at once.
    _running = true;
    _host = std::move(host);
    start(_play(NodeRef<ZorpActor>(zorp), AiDifficulty::clamp_level(difficulty)));
}

Task<void> ZorpAI::_play(NodeRef<ZorpActor> zorp, int level) {
    // Every early exit of `_run_turn` comes back here, so its bare returns need no cleanup of
    // their own. The host is kept until the next turn replaces it.
    co_await _run_turn(zorp, level);
    _clear_ai_drive(zorp.get());
    _running = false;
}

Task<void> ZorpAI::_wait(double seconds) {
    SceneTree& t = *tree();
    co_await wait_seconds(t, seconds, true);
    while (!is_processing()) co_await next_physics_frame(t);
}

bool ZorpAI::_can_act(const ZorpActor* zorp) const { return _host != nullptr && _host->can_act(zorp); }

void ZorpAI::_begin_ai_drive(ZorpActor& zorp) {
    zorp.enable_input(true);
    pad.clear();
}

void ZorpAI::_clear_ai_drive(ZorpActor* zorp) {
    // The pad is emptied even when the creature is gone, so no held direction or jump carries
    // over.
    pad.clear();
    if (zorp == nullptr) return;
    zorp->enable_input(false);
}

void ZorpAI::_face(ZorpActor& zorp, Vec2 delta) {
    // A target straight above or below counts as being to the right.
    const int f = delta.x >= 0.0 ? 1 : -1;
    zorp.face(f);
    pad.face = f;
}

void ZorpAI::_focus_camera(ZorpActor* zorp, bool snap) {
    if (zorp == nullptr || _host == nullptr || !_host->alive()) return;
    _host->focus_camera(*zorp, snap);
}

void ZorpAI::_ai_banner(ZorpActor* zorp, const std::string& text, double seconds) {
    if (zorp == nullptr || _host == nullptr || !_host->alive()) return;
    _host->flash_banner(text, seconds, zorp->team_color().lightened(0.4));
}

double ZorpAI::_angle_to(Vec2 from, Vec2 to, double dy_scale) {
    const Vec2 d = to - from;
    // The side is left to the facing: a target at (-100, 50) and one at (100, 50) both give about
    // 26.6 degrees, positive being downward. With a `dy_scale` of 0.35 the same target gives about
    // 9.9.
    return det_math::det_atan2(dy_scale * d.y, std::abs(d.x)) * 180.0 / std::numbers::pi;
}

Task<void> ZorpAI::_ease_aim(NodeRef<ZorpActor> zorp, double target_angle, double duration) {
    SceneTree& t = *tree();
    ZorpActor* z = zorp.get();
    if (z == nullptr) co_return;
    const double start = z->aim().angle;
    double elapsed = 0.0;
    for (bool first = true;; first = false) {
        z = zorp.get();
        if (!_can_act(z)) co_return;
        // The first pass adds no time, so the swing begins exactly at `start`. A duration of zero
        // or less sets the target angle in that pass and returns.
        if (!first) elapsed += SceneTree::PHYSICS_DT;
        double u = duration > 0.0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
        // Smoothstep, slow at both ends: a quarter of the way through the time, `u` is 0.156, so a
        // swing from 0 to 40 degrees stands at 6.25.
        u = u * u * (3.0 - 2.0 * u);
        z->aim_at(start + (target_angle - start) * u);
        z->queue_redraw();
        if (elapsed >= duration) co_return;
        co_await next_physics_frame(t);
    }
}

Task<void> ZorpAI::_run_turn(NodeRef<ZorpActor> zorp, int level) {
    SceneTree& t = *tree();
    AiMatchHost& host = *_host;
    const auto lerp = [level](double a, double b) { return AiDifficulty::lerp(a, b, level); };
    // Every choice draws from the match's gameplay stream.
    RandomSource& rng = host.ai_random();
    // The number and order of these draws are part of the turn's result: adding, dropping or
    // moving one shifts all that follow.
    const auto U = [&rng](double a, double b) { return rng.randf_range(a, b); };
    ZorpActor* z = zorp.get();
    // Re-reads the creature after every wait: the guard of each step.
    const auto act = [&] {
        z = zorp.get();
        return _can_act(z);
    };
    if (!act()) co_return;

    const TargetChoice choice(host.terrain());
    ZorpWalker walker(t, host, rng, pad);

    _begin_ai_drive(*z);
    _focus_camera(z, true);
    _ai_banner(z, "THINKING\u2026", 1.2);
    co_await _wait(lerp(1.25, 0.35) + U(0.0, lerp(0.30, 0.05)));
    if (!act()) co_return;

    // A crate worth the walk.
    {
        // `crate` points into this local copy of the list, so the list has to live as long as the
        // pointer is used. The goal is copied out before the first wait and does not follow a
        // crate that moves.
        const std::vector<TargetChoice::Crate> crates = host.crates();
        const std::vector<ZorpActor*> zorps = t.nodes_in_group_as<ZorpActor>("zorps");
        const std::optional<std::size_t> pick = choice._pick_crate(*z, crates, level, rng);
        const TargetChoice::Crate* crate = pick ? &crates[*pick] : nullptr;
        if (crate != nullptr && choice._should_seek_crate(*z, crate, zorps, level, rng)) {
            const Vec2 goal = crate->position;
            _ai_banner(z, "CRATE RUN", 0.85);
            _face(*z, goal - z->global_position());
            _focus_camera(z);
            co_await _wait(0.25 + U(0.0, 0.15));
            if (!act()) co_return;
            co_await walker._walk_to_point(zorp, goal, level, 2.4 + 0.35 * level, 26.0);
            // The walk can return without halting when the creature vanishes in mid-step, so the
            // pad's axis is cleared here in any case.
            walker._halt_move(zorp.get());
            if (!act()) co_return;
            _focus_camera(z);
            co_await _wait(0.35 + U(0.0, 0.2));
            if (!act()) co_return;
        }
    }

    // Chosen only after the crate run, since the distances may have changed. With no enemy left
    // the turn goes straight to the retreat without a shot.
    NodeRef<ZorpActor> target(choice._pick_target(*z, t.nodes_in_group_as<ZorpActor>("zorps"), level));
    if (!target) {
        host.begin_retreat();
        co_return;
    }

    // Look toward the enemy before anything else.
    {
        const Vec2 from = z->global_position(), to = target->global_position();
        _face(*z, to - from);
        // Only a glance: the height is flattened and the angle kept within half the aim limits.
        // The plan sets the real angle later.
        z->aim_at(std::clamp(_angle_to(from, to, 0.35), ZorpActor::AIM_MIN / 2.0, ZorpActor::AIM_MAX / 2.0));
        z->queue_redraw();
        _focus_camera(z);
        co_await _wait(0.35 + U(0.0, 0.2));
        if (!act()) co_return;
    }

    if (!gone(target.get()) && walker._should_walk(*z, *target, level)) {
        _ai_banner(z, "REPOSITIONING\u2026", 0.9);
        co_await walker._walk_toward(zorp, target->global_position(), level);
        walker._halt_move(zorp.get());
        if (!act()) co_return;
        _focus_camera(z);
        co_await _wait(0.45 + U(0.05, 0.25));
        if (!act()) co_return;
    }

    // The target may have died during the walk or the waits, so a new one is picked before
    // planning.
    if (gone(target.get())) {
        target = NodeRef<ZorpActor>(choice._pick_target(*z, t.nodes_in_group_as<ZorpActor>("zorps"), level));
        if (!target) {
            host.begin_retreat();
            co_return;
        }
    }

    // A shot planned in mid-air (a hop of the walk, a slide) would leave from where the
    // creature no longer is: plan once it has its footing.
    for (double waited = 0.0; z->is_physically_busy() && waited < FOOTING_WAIT; waited += SceneTree::PHYSICS_DT) {
        // Each pass adds one tick to `waited` however long the opponent is held, so a hold does
        // not use up the limit. A creature still moving after 2.5 s plans anyway.
        co_await next_physics_frame(t);
        while (!is_processing()) co_await next_physics_frame(t);
        if (!act()) co_return;
    }

    ShotPlan plan;
    {
        const auto last = _last_weapon_by_team.find(z->team_id());
        BallisticSolver solver(host.terrain(), host.weapons(), host.wind_force(), host.gravity());
        // Declared outside the branch because the solver keeps a pointer to it, which must stay
        // valid until planning is done.
        std::optional<RehearsedAim> rehearsed;
        if (level >= BallisticSolver::REHEARSED_LEVEL && host.terrain() != nullptr) {
            rehearsed.emplace(*host.terrain(), &host.weapons(), host.wind_force(), *z,
                              t.nodes_in_group_as<ZorpActor>("zorps"), DamageSystem::match_scales(&t));
            solver.rehearse_with(&*rehearsed);
        }
        ShotPlanner planner(host.weapons(), solver, host.terrain(), host, rng);
        // The last weapon is passed as a view of a temporary string that lives only until this
        // call returns.
        plan = planner._plan_shot(*z, *target, level, last == _last_weapon_by_team.end() ? "" : last->second);
    }
    _face(*z, target->global_position() - z->global_position());

    co_await _ease_aim(zorp, plan.aim_angle, 0.35 + 0.04 * level);
    if (!act()) co_return;

    const double charge = plan.charge;
    host.select_weapon(plan.weapon_id);
    z->hold_weapon(plan.weapon_id);
    // Only the displayed charge has a floor of 0.05; the shot uses the planned value.
    z->show_charge(std::clamp(charge, 0.05, 1.0));
    z->queue_redraw();
    _focus_camera(z);

    const WeaponRecord* record = host.weapons().find(plan.weapon_id);
    // A weapon without a record or a display name is announced by its id.
    const std::string name = record != nullptr && !record->display_name.empty() ? record->display_name : plan.weapon_id;
    _ai_banner(z, "FIRING \u00b7 " + upper(name), 0.85);

    co_await _wait(lerp(0.7, 0.22) + U(0.0, lerp(0.25, 0.04)));
    if (!act()) co_return;

    // Stored only once the last check before firing has passed, so a turn cut short earlier leaves
    // the previous entry in place.
    _last_weapon_by_team[z->team_id()] = plan.weapon_id;
    host.fire_ai_weapon(*z, plan.weapon_id, charge);

    const double further_noise = 0.45 * AiDifficulty::aim_noise_deg(level);
    // Further shots reuse the weapon and charge and are not planned again. The aim is the straight
    // line from the muzzle to the mark above the enemy, with 0.45 of the level's noise.
    while (host.turn_shots_left() > 0 && act()) {
        co_await _wait(lerp(0.55, 0.28) + U(0.0, 0.08));
        if (!act()) co_return;
        if (ZorpActor* enemy = target.get(); !gone(enemy)) {
            const Vec2 muzzle = z->get_muzzle_position();
            const Vec2 aim_at = enemy->global_position() + Vec2{0.0, -BallisticSolver::TARGET_MARK_HEIGHT};
            _face(*z, aim_at - muzzle);
            const double exact = std::clamp(_angle_to(muzzle, aim_at), ZorpActor::AIM_MIN, ZorpActor::AIM_MAX);
            z->aim_at(exact + U(-further_noise, further_noise));
            z->queue_redraw();
        }
        // With the enemy gone, the remaining shots still leave at the last aim.
        host.fire_ai_weapon(*z, plan.weapon_id, charge);
    }
}

}  // namespace zorps
