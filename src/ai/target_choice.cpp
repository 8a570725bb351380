/*
 * Scores crates and enemies for the computer opponent and decides whether a crate run comes before
 * the shot. Hard limits drop a candidate first, and what remains is compared by a sum of distance,
 * need and situation. The crate decision runs the enemy choice as a look-ahead, so a change to the
 * enemy scoring also changes when crates are sought. World y grows downward throughout.
 */
#include "ai/target_choice.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ai/ai_difficulty.hpp"
#include "engine/core/random.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

std::optional<std::size_t> TargetChoice::_pick_crate(const ZorpActor& zorp, std::span<const Crate> crates, int level,
                                                     RandomSource& rng) const {
    level = AiDifficulty::clamp_level(level);
    const Vec2 pos = zorp.global_position();
    // At level 3 the reach is 220 + 165 = 385 px and the height window 126 px either way.
    const double reach = 220.0 + 55.0 * level;
    const double height_window = 90.0 + 12.0 * level;
    std::optional<std::size_t> best;
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < crates.size(); ++i) {
        const Crate& c = crates[i];
        if (c.allowed_team_id >= 0 && c.allowed_team_id != zorp.team_id()) continue;
        if (c.position.y > c.water_line_y - 20.0) continue;
        const double dist = pos.distance_to(c.position);
        if (dist > reach || std::abs(c.position.y - pos.y) > height_window) continue;
        if (!_path_looks_walkable(pos, c.position)) continue;
        // The score may go below zero: at level 5 a crate 495 px away starts at -75. It can still
        // win, since the search starts from minus infinity.
        double score = 420.0 - dist;
        switch (c.crate_type) {
            case HEALTH:
                // At level 3, a creature with 40 of 100 health adds 60 * 1.55 = 93 and then 140
                // for a health crate, against 100 for a weapon crate.
                score += (zorp.max_health() - zorp.health()) * (1.1 + 0.15 * level);
                if (zorp.health() <= 0.55 * zorp.max_health()) score += 140.0;
                break;
            case WEAPON: score += 70.0 + 10.0 * level; break;
            case UTILITY: score += 55.0 + 8.0 * level; break;
            default: break;
        }
        if (c.is_physically_busy) score -= 40.0;
        // One draw is made for each crate that passes the limits, so changing a limit also shifts
        // the later draws of the stream.
        score += rng.randf_range(-12.0, 12.0);
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

bool TargetChoice::_should_seek_crate(const ZorpActor& zorp, const Crate* crate, std::span<ZorpActor* const> zorps,
                                      int level, RandomSource& rng) const {
    if (crate == nullptr) return false;
    level = AiDifficulty::clamp_level(level);
    const Vec2 pos = zorp.global_position();
    // From an edge, only a crate within 40 px sideways or 48 px in all is worth moving for.
    if (_probes._near_edge(pos) && std::abs(crate->position.x - pos.x) > 40.0 && pos.distance_to(crate->position) > 48.0)
        return false;
    const bool health = crate->crate_type == HEALTH;
    // This comes before the look at enemies, so a hurt creature goes for health even with one
    // close by.
    if (health && zorp.health() <= 0.6 * zorp.max_health()) return true;
    if (const ZorpActor* target = _pick_target(zorp, zorps, level)) {
        const double target_dist = pos.distance_to(target->global_position());
        if (target_dist < 70.0) return false;
        if (pos.distance_to(crate->position) < 160.0 && target_dist > 220.0) return true;
    }
    // The roll is reached only when no rule above has decided. At level 1 a weapon crate has a
    // chance of 0.52; at level 5 a health crate reaches 1.12, which always passes.
    return rng.randf_range(0.0, 1.0) < 0.42 + 0.1 * level + (health ? 0.2 : 0.0);
}

bool TargetChoice::_path_looks_walkable(Vec2 from, Vec2 to) const {
    if (!_probes.has_terrain()) return true;
    const int x0 = static_cast<int>(from.x), x1 = static_cast<int>(to.x);
    if (x0 == x1) return true;
    const int step = x1 > x0 ? 18 : -18;
    const double span = std::max(1, std::abs(x1 - x0));
    int gaps = 0;
    // The last column may lie past the end: from x 100 to 150 the samples are 118, 136 and 154,
    // with `frac` held at 1 for the last.
    for (int x = x0 + step;; x += step) {
        const double frac = std::clamp(std::abs(x - x0) / span, 0.0, 1.0);
        const int h = static_cast<int>(from.y + (to.y - from.y) * frac);
        bool ground = false;
        for (const int below : {0, 20, 40, 70, 110}) {
            if (_probes.solid({static_cast<double>(x), static_cast<double>(h + below)})) {
                ground = true;
                break;
            }
        }
        if (ground) {
            gaps = 0;
        } else if (++gaps >= 3) {
            return false;
        }
        if (step > 0 ? x >= x1 : x <= x1) return true;
    }
}

ZorpActor* TargetChoice::_pick_target(const ZorpActor& zorp, std::span<ZorpActor* const> zorps, int level) const {
    level = AiDifficulty::clamp_level(level);
    const Vec2 pos = zorp.global_position();
    ZorpActor* best = nullptr;
    double best_score = -std::numeric_limits<double>::infinity();
    for (ZorpActor* e : zorps) {
        if (e == nullptr || e->team_id() == zorp.team_id() || !e->is_alive()) continue;
        const Vec2 ep = e->global_position();
        // A weak enemy can outweigh a nearer one. At level 5, a healthy enemy 300 px away gets
        // 700, while one 500 px away with 30 of 100 health gets 500 + 161 + 215 = 876, before the
        // terms for terrain and water.
        double score = 1000.0 - pos.distance_to(ep);
        score += (e->max_health() - e->health()) * (0.55 + 0.35 * level);
        if (e->health() <= 0.35 * e->max_health()) score += 40.0 + 35.0 * level;
        if (_probes._near_edge(ep)) score += 90.0 + 35.0 * level;
        if (ep.y > pos.y + 40.0) score += 20.0 + 12.0 * level;
        if (ep.y > e->water_line_y() - 70.0) score += 30.0 + 18.0 * level;
        if (score > best_score) {
            best_score = score;
            best = e;
        }
    }
    return best;
}

}  // namespace zorps
