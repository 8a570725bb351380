/*
 * Moves a creature by writing to the pad once per physics tick and checking the ground ahead
 * before each step. `_should_walk` rolls whether to move, `_walk_toward` turns an enemy's position
 * into a short goal, and `_walk_to_point` does the walking for both that and crate runs. The pad
 * keeps its axis until changed, so a walk has to be followed by `_halt_move`.
 */
#include "ai/zorp_walker.hpp"

#include <cmath>

#include "ai/ai_match_host.hpp"
#include "ai/ai_pad.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/awaitables.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {
namespace {

int sign_of(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

}  // namespace

ZorpWalker::ZorpWalker(SceneTree& tree, AiMatchHost& host, RandomSource& rng, AiPad& pad)
    : _tree(tree), _host(host), _rng(rng), _pad(pad), _probes(host.terrain()) {}

// Accepts null so that the pad can be stopped even after the creature is gone.
void ZorpWalker::_halt_move(ZorpActor* zorp) {
    _pad.move_axis = 0.0;
    if (zorp == nullptr) return;
    zorp->velocity.x = 0.0;
}

bool ZorpWalker::_should_walk(const ZorpActor& zorp, const ZorpActor& target, int level) {
    const Vec2 pos = zorp.global_position();
    // These cases return before the roll and so use no draw. Level 1 never walks; the chance is
    // 0.50 at level 2 and 0.92 at level 5.
    if (pos.distance_to(target.global_position()) < 120.0 || level <= 1 || _probes._near_edge(pos)) return false;
    return _rng.randf_range(0.0, 1.0) < 0.22 + 0.14 * level;
}

Task<void> ZorpWalker::_walk_toward(NodeRef<ZorpActor> zorp, Vec2 target, int level) {
    ZorpActor* z = zorp.get();
    if (z == nullptr) co_return;
    const Vec2 pos = z->global_position();
    int direction = sign_of(target.x - pos.x);
    // Within 260 px sideways, about one walk in three backs away from the enemy.
    if (_rng.randf_range(0.0, 1.0) < 0.35 && std::abs(target.x - pos.x) < 260.0) direction = -direction;
    // At level 3 the goal is 124 px to the side at the same height, with 1.26 s to reach it. An
    // enemy at the same x gives direction 0 and a goal already reached.
    const Vec2 goal = pos + Vec2{direction * (70.0 + 18.0 * level), 0.0};
    co_await _walk_to_point(zorp, goal, level, 0.9 + 0.12 * level, 18.0);
}

Task<void> ZorpWalker::_walk_to_point(NodeRef<ZorpActor> zorp, Vec2 goal, int level, double max_seconds,
                                      double arrive_dist) {
    ZorpActor* z = zorp.get();
    if (z == nullptr) co_return;
    double elapsed = 0.0, stuck = 0.0;
    double last_x = z->global_position().x;
    // The drop ahead is judged from the height the creature last stood at: probing from the top
    // of its own hop would find no floor below a step it can walk down and end the walk mid-air.
    double stand_y = z->global_position().y;
    while (elapsed < max_seconds) {
        z = zorp.get();
        if (!_host.can_act(z)) {
            _halt_move(z);
            co_return;
        }
        const Vec2 pos = z->global_position();
        if (z->is_on_floor()) stand_y = pos.y;
        const int direction = sign_of(goal.x - pos.x);
        if (pos.distance_to(goal) <= arrive_dist || direction == 0 ||
            _probes._step_is_suicide({pos.x, stand_y}, direction, z->water_line_y())) {
            _halt_move(z);
            co_return;
        }
        z->face(direction);
        _pad.face = direction;
        _pad.move_axis = direction;
        _host.focus_camera(*z, false);
        // The jump roll is drawn only where the probe suggests a jump.
        if (_probes._should_ai_jump(pos, direction) && _rng.randf_range(0.0, 1.0) < 0.55 + 0.08 * level)
            _pad.jump = true;

        // One physics tick a step: the creature reads its pad once a tick.
        co_await next_physics_frame(_tree);
        const double dt = SceneTree::PHYSICS_DT;
        elapsed += dt;
        z = zorp.get();
        if (z == nullptr) co_return;
        const double x = z->global_position().x;
        // Movement is measured from the last marked x, not from the previous tick, so slow
        // progress adds up and still counts. The jump out of a stuck spot needs no roll.
        if (std::abs(x - last_x) < STUCK_MOVE_PX) {
            stuck += dt;
            if (stuck > STUCK_JUMP_SECONDS) {
                _pad.jump = true;
                stuck = 0.0;
            }
        } else {
            stuck = 0.0;
            last_x = x;
        }
    }
    _halt_move(zorp.get());
}

}  // namespace zorps
