/*
 * Flies a grid of angle and charge pairs over the terrain's alpha bytes, scores where they land
 * and turns the best pair into a shot with noise on it. `_solve_ballistic` drives the chain:
 * `_search` answers from its memo, from the attached rehearser or from the grid plus refinement,
 * then noise is drawn and the noisy shot must pass a safety check. Searching and checking share
 * the stepping in `_fly_lanes`, so they agree on where a shot lands. The const methods write the
 * memo and the flight counter. The memo's key holds neither terrain nor rehearser, so attach the
 * rehearser before searching and use a new solver once the terrain changes.
 */
#include "ai/ballistic_solver.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ai/ai_difficulty.hpp"
#include "ai/rehearsed_aim.hpp"
#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/shot_spawner.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

// The header only forward-declares PixelTerrain and carries its own copy of the threshold; a
// mismatch stops the build here instead of letting flights pass through pixels the terrain counts
// as solid.
static_assert(BallisticSolver::SOLID_ALPHA == PixelTerrain::SOLID_ALPHA);

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// y grows downward, so a negative angle aims up; facing mirrors x alone. An angle of -45 with
// facing -1 gives about (-0.707, -0.707). A facing of 0 counts as right.
Vec2 aim_direction(double aim_angle_deg, int facing) {
    const double a = aim_angle_deg * DEG;
    return {facing >= 0 ? det_math::det_cos(a) : -det_math::det_cos(a), det_math::det_sin(a)};
}

}  // namespace

// A terrain without an image is treated like a null one: the size stays 0 and the bounds stay at
// the void limits. `weapons` is kept by reference and must outlive the solver.
BallisticSolver::BallisticSolver(const PixelTerrain* terrain, const Weapons& weapons, double wind_force,
                                 double gravity)
    : _terrain(terrain != nullptr && terrain->has_image() ? terrain : nullptr),
      _weapons(weapons),
      _wind_force(wind_force),
      _gravity(gravity) {
    if (_terrain != nullptr) {
        // Points at the alpha byte of the first pixel, so `_solid` can index by pixel times 4. The
        // bytes are read in place: the image must keep its buffer and size while the solver is in
        // use.
        _alpha = _terrain->image()->data() + 3;
        _w = static_cast<unsigned>(_terrain->width());
        _h = static_cast<unsigned>(_terrain->height());
        // A terrain 2400 wide and 1000 high gives left -400, right 2800 and bottom 2100. The top
        // stays at VOID_TOP, since a shell high above the image can still fall back onto it.
        _bounds.left = std::max(VOID_LEFT, -SIDE_SLACK);
        _bounds.right = std::min(VOID_RIGHT, _terrain->width() + SIDE_SLACK);
        _bounds.bottom = std::min(VOID_BOTTOM, _terrain->height() + FLOOR_SLACK);
    }
}

BallisticSolver::Launch BallisticSolver::launch_for(const WeaponRecord& weapon, double charge) const {
    const ShotSpawner::Launch shell = ShotSpawner::launch_for(&_weapons, weapon, charge, false);
    Launch l;
    l.speed = shell.speed;
    l.loft = shell.loft;
    l.grav_scale = shell.gravity_scale;
    // Still a raw force; the flight functions turn it into a velocity change per step.
    l.wind = weapon.wind_affected ? _wind_force : 0.0;
    return l;
}

// The floor of 125 rules up to a blast radius of about 80: radius 60 gives 93, raised to 125,
// while radius 100 gives 155.
double BallisticSolver::search_margin(const WeaponRecord& weapon) {
    return std::max(1.55 * weapon.blast_radius, 125.0);
}

namespace {

// The largest whole n <= cap for which c + b j + a j^2 <= limit holds for every whole j in
// [0, n], given that it holds at 0 with room to spare; 0 when there is no room. The first crossing
// is the root -2 (c - limit) / (b + sqrt(b^2 - 4 a (c - limit))), a form that keeps its digits
// for small a and is infinite when the curve never comes up to the limit.
int steps_within(double c, double b, double a, double limit, int cap) {
    // Room is negative while the curve is under the limit. With c = -10, b = 3, a = 0.5 and limit
    // 0, the root is 20 / (3 + sqrt(29)), about 2.39, so 2 steps fit: j = 2 gives -2, j = 3 gives
    // 3.5.
    const double room = c - limit;
    if (!(room < 0.0)) return 0;
    const double disc = b * b - 4.0 * a * room;
    if (disc < 0.0) return cap;  // a curve bending down that peaks below the limit
    const double denom = b + std::sqrt(disc);
    // Reached when the curve moves away from the limit or stands still, so there is no crossing
    // ahead.
    if (!(denom > 0.0)) return cap;
    const double r = -2.0 * room / denom;
    // Compared with the cap before the cast, because converting a huge or infinite root to int is
    // undefined.
    return r >= cap ? cap : static_cast<int>(r);
}

}  // namespace

// Each bound passes the current n as its cap, so n can only shrink. `steps_within` knows upper
// limits alone; a lower limit is expressed by negating the curve and the limit, as y >= top
// becomes -y <= -top.
int BallisticSolver::_clear_steps(double x, double y, double vx, double vy, double dvx, double dvy, int cap) const {
    // After n more steps the position is p + n (STEP v + h) + n^2 h, with h = STEP dv / 2.
    constexpr double SLACK = 2.0;
    // The stepping loop changes the velocity before it moves the point, so n steps add STEP dv (1
    // + 2 + ... + n), which is h (n^2 + n). The part linear in n is folded into `by` and `bx`.
    const double ay = 0.5 * STEP * dvy, by = STEP * vy + ay;
    const double ax = 0.5 * STEP * dvx, bx = STEP * vx + ax;
    // One side is enough to miss the image, so a point beyond a corner is held to the first side
    // that matches, y before x. The last branch takes the right side because the caller passes
    // points off the image. With no image both sizes are 0 and the y branches apply.
    int n = cap;
    // Stay on the side of the image the point is on ...
    if (y < 0.0)
        n = std::min(n, steps_within(y, by, ay, -SLACK, n));
    else if (y >= _h)
        n = std::min(n, steps_within(-y, -by, -ay, -(_h + SLACK), n));
    else if (x < 0.0)
        n = std::min(n, steps_within(x, bx, ax, -SLACK, n));
    else
        n = std::min(n, steps_within(-x, -bx, -ax, -(_w + SLACK), n));
    // ... and within the bounds.
    const Bounds& bd = _bounds;
    // Stopping SLACK short leaves the crossing itself to ordinary steps, so the impact is the one
    // stepping would find. A point already that close gets 0 here and the caller steps on.
    n = std::min(n, steps_within(y, by, ay, bd.bottom - SLACK, n));
    n = std::min(n, steps_within(-y, -by, -ay, -(bd.top + SLACK), n));
    n = std::min(n, steps_within(x, bx, ax, bd.right - SLACK, n));
    n = std::min(n, steps_within(-x, -bx, -ax, -(bd.left + SLACK), n));
    // One step less than the roots allow, against rounding.
    return n - 1;
}

// `dvx` and `dvy` are velocity changes per step. A flight ends outside the bounds, in a solid
// pixel or after MAX_STEPS, and its position then is the impact. Nothing tells the caller which it
// was: a shell still flying after 240 steps, 4 seconds, reports a point in mid-air.
void BallisticSolver::_fly_lanes(Vec2 start, const double* angles, int count, int facing, double speed,
                                 double loft, double dvx, double dvy, Vec2* impacts) const {
    // Each step of one flight waits on a terrain read that is rarely cached; a few flights
    // stepped in turn keep several reads under way at once.
    constexpr int LANES = 16;
    const Bounds b = _bounds;
    for (int first = 0; first < count; first += LANES) {
        const int n = std::min(LANES, count - first);
        double x[LANES], y[LANES], vx[LANES], vy[LANES];
        int steps[LANES], live[LANES];
        for (int k = 0; k < n; ++k) {
            const Vec2 d = aim_direction(angles[first + k], facing);
            x[k] = start.x + START_DISTANCE * d.x;
            y[k] = start.y + START_DISTANCE * d.y;
            vx[k] = speed * d.x;
            vy[k] = speed * d.y + loft;
            steps[k] = 0;
            live[k] = k;
        }
        _flights += n;
        // The first m entries of `live` are the lanes still flying. Survivors are written back at
        // `kept`, which never passes q, so no unread entry is overwritten; a `continue` drops the
        // lane.
        for (int m = n; m > 0;) {
            int kept = 0;
            for (int q = 0; q < m; ++q) {
                const int k = live[q];
                vy[k] += dvy;
                vx[k] += dvx;
                x[k] += vx[k] * STEP;
                y[k] += vy[k] * STEP;
                ++steps[k];
                if (y[k] > b.bottom || y[k] < b.top || x[k] < b.left || x[k] > b.right) continue;
                if (x[k] >= 0.0 && y[k] >= 0.0 && x[k] < _w && y[k] < _h) {
                    if (_alpha != nullptr && _solid(x[k], y[k])) continue;
                } else if (const int skip = _clear_steps(x[k], y[k], vx[k], vy[k], dvx, dvy, MAX_STEPS - steps[k]);
                           skip > 1) {
                    // Off the image no pixel can stop the point: jump to where it may again.
                    const double j = skip;
                    // The closed form from `_clear_steps`. It needs the velocity from before the
                    // jump, so position must be updated first. The skip is at least one less than
                    // the steps left: at step 40 it is at most 199, and step 240 is still probed.
                    x[k] += j * (STEP * vx[k] + 0.5 * STEP * dvx) + j * j * (0.5 * STEP * dvx);
                    y[k] += j * (STEP * vy[k] + 0.5 * STEP * dvy) + j * j * (0.5 * STEP * dvy);
                    vx[k] += j * dvx;
                    vy[k] += j * dvy;
                    steps[k] += skip;
                }
                if (steps[k] < MAX_STEPS) live[kept++] = k;
            }
            m = kept;
        }
        for (int k = 0; k < n; ++k) impacts[first + k] = {x[k], y[k]};
    }
}

Vec2 BallisticSolver::_simulate_flight(Vec2 start, double aim_angle_deg, int facing, double speed, double loft,
                                       double grav_scale, double gravity, double wind_force) const {
    Vec2 impact;
    // Gravity 980 at scale 1 adds about 16.3 to the vertical speed per step.
    _fly_lanes(start, &aim_angle_deg, 1, facing, speed, loft, wind_force * WIND_ACCELERATION * STEP,
               gravity * grav_scale * STEP, &impact);
    return impact;
}

Vec2 BallisticSolver::simulate(Vec2 start, double aim_angle_deg, int facing, const Launch& l) const {
    return _simulate_flight(start, aim_angle_deg, facing, l.speed, l.loft, l.grav_scale, _gravity, l.wind);
}

void BallisticSolver::simulate_fan(Vec2 start, const double* angles, int count, int facing, const Launch& l,
                                   Vec2* impacts) const {
    // Same factors in the same order as in `_simulate_flight`; another order could round
    // differently and separate a searched impact from its later check.
    _fly_lanes(start, angles, count, facing, l.speed, l.loft, l.wind * WIND_ACCELERATION * STEP,
               _gravity * l.grav_scale * STEP, impacts);
}

BallisticSolver::Frame BallisticSolver::frame_for(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                                                  bool target_near_edge) {
    level = AiDifficulty::clamp_level(level);
    Frame f;
    f.origin = origin;
    f.muzzle = origin + Vec2{0.0, -MUZZLE_HEIGHT};
    f.aim = target + Vec2{0.0, -AIM_POINT_HEIGHT};
    // A target straight above or below counts as right. `_solve_ballistic` repeats this rule, and
    // the two must agree or its safety check would fly the mirrored shot.
    f.facing = f.aim.x >= f.muzzle.x ? 1 : -1;
    f.margin = search_margin(weapon);
    f.lobbed = weapon.behavior_type == "lobbed";
    f.bazooka = weapon.id == "spore_bazooka";
    f.level = level;
    // 85 at level 4 and 95 at level 5.
    f.edge_bonus = level >= 4 && target_near_edge ? 45.0 + 10.0 * level : 0.0;
    return f;
}

std::optional<double> BallisticSolver::landing_score(const Frame& f, double angle, Vec2 impact) {
    const double travel = impact.distance_to(f.muzzle);
    // Measured from muzzle and origin alike, since they lie MUZZLE_HEIGHT apart; a landing exactly
    // on the margin counts.
    if (travel < f.margin || impact.distance_to(f.origin) < f.margin) return std::nullopt;
    const double miss = impact.distance_to(f.aim);
    double score = 420.0 - miss;
    if (f.bazooka) {
        // Neutral at -20 degrees, from -22 at -60 or steeper up to +16.5 at 10 or flatter. Closer
        // landings get no such term.
        if (travel > 1.6 * f.margin) score += 0.55 * std::clamp(angle + 20.0, -40.0, 30.0);  // flatter
    } else if (f.lobbed) {
        // Neutral at -35 degrees, +14 at -75 or steeper, -7 at -15 or flatter.
        score += 0.35 * std::clamp(-(angle + 35.0), -20.0, 40.0);  // higher lobs
    }
    // The tiers exclude one another, while the edge bonus below adds to them. At level 5 a miss of
    // 20 near an edge scores 400 + 130 + 95 = 625 before the weapon's term.
    if (miss < 18.0)
        score += 160.0 + 12.0 * f.level;
    else if (miss < 28.0)
        score += 130.0;
    else if (miss < 55.0)
        score += 55.0;
    if (miss < 70.0) score += f.edge_bonus;
    if ((impact.x - f.muzzle.x) * (f.aim.x - f.muzzle.x) < 0.0) score -= 180.0;  // landed behind the firer
    return score;
}

template <typename OnPair>
void BallisticSolver::_scan_grid(const Frame& f, const WeaponRecord& weapon, OnPair&& on_pair) const {
    // Level 1 flies 10 charges by 46 angles, 460 flights with angles 3 degrees apart; level 5 has
    // 18 by 86, about 1.6 degrees apart. The level must already be clamped, as `frame_for` does.
    const int charges = 8 + 2 * f.level;
    const int angles = 36 + 10 * f.level;
    std::vector<double> angle(static_cast<std::size_t>(angles));
    for (int j = 0; j < angles; ++j) angle[static_cast<std::size_t>(j)] = ANGLE_MIN + (ANGLE_MAX - ANGLE_MIN) * j / (angles - 1);
    std::vector<Vec2> impact(angle.size());
    for (int i = 0; i < charges; ++i) {
        const double c = CHARGE_MIN + (CHARGE_MAX - CHARGE_MIN) * i / (charges - 1);
        simulate_fan(f.muzzle, angle.data(), angles, f.facing, launch_for(weapon, c), impact.data());
        for (std::size_t j = 0; j < angle.size(); ++j)
            if (const std::optional<double> score = landing_score(f, angle[j], impact[j]))
                on_pair(angle[j], c, impact[j], *score);
    }
}

std::optional<BallisticSolver::Solution> BallisticSolver::_grid_search(Vec2 origin, Vec2 target, const WeaponRecord& weapon,
                                                        int level, bool target_near_edge) const {
    const Frame f = frame_for(origin, target, weapon, level, target_near_edge);
    Solution best{-42.0, 0.85, -std::numeric_limits<double>::infinity(), f.facing};
    _scan_grid(f, weapon, [&best, &f](double a, double c, Vec2, double score) {
        if (score > best.score) best = {a, c, score, f.facing};
    });
    // Catches the untouched minus infinity, and also a best pair that lands hopelessly far off: a
    // miss of 1500 without bonuses scores -1080.
    if (best.score < -1000.0) return std::nullopt;
    return best;
}

std::vector<BallisticSolver::Pair> BallisticSolver::_grid_pairs(const Frame& f, const WeaponRecord& weapon) const {
    std::vector<Pair> pairs;
    // Mirrors the grid size in `_scan_grid`; it sets capacity only, and pairs too near the firer
    // leave some of it unused.
    pairs.reserve(static_cast<std::size_t>((8 + 2 * f.level) * (36 + 10 * f.level)));
    _scan_grid(f, weapon, [&pairs](double a, double c, Vec2 impact, double score) {
        pairs.push_back({a, c, impact, score});
    });
    return pairs;
}

std::optional<BallisticSolver::Solution> BallisticSolver::_search(Vec2 origin, Vec2 target, const WeaponRecord& weapon,
                                                                 int level, bool target_near_edge) const {
    level = AiDifficulty::clamp_level(level);
    // Weapons are matched by address and positions exactly, so records must stay in place while
    // the solver lives. A search that found nothing is remembered too.
    for (const Searched& s : _searched)
        if (s.weapon == &weapon && s.origin == origin && s.target == target && s.level == level &&
            s.edge == target_near_edge)
            return s.best;
    std::optional<Solution> best;
    if (_rehearses(level)) {
        best = _rehearsed->search(*this, origin, target, weapon, level, target_near_edge);
        _searched.push_back({&weapon, origin, target, level, target_near_edge, best});
        return best;
    }
    best = _grid_search(origin, target, weapon, level, target_near_edge);
    // Refining scores on its own scale, so the larger score is kept while angle and charge come
    // from the refinement. When that finds nothing good it returns the seed pair with minus
    // infinity, and the grid's result stands.
    if (best && level >= 4) {
        const Solution refined = _refine_ballistic(origin, target, weapon, *best);
        best->aim_angle = refined.aim_angle;
        best->charge = refined.charge;
        best->score = std::max(best->score, refined.score);
    }
    _searched.push_back({&weapon, origin, target, level, target_near_edge, best});
    return best;
}

BallisticSolver::Solution BallisticSolver::_solve_ballistic(Vec2 origin, Vec2 target, const WeaponRecord& weapon,
                                                            int level, bool target_near_edge,
                                                            RandomSource& rng) const {
    level = AiDifficulty::clamp_level(level);
    const std::optional<Solution> found = _search(origin, target, weapon, level, target_near_edge);
    const Vec2 muzzle = origin + Vec2{0.0, -MUZZLE_HEIGHT};
    const int facing = target.x >= muzzle.x ? 1 : -1;
    // Returns before any noise is drawn, so this path leaves `rng` where it was.
    if (!found) return {FALLBACK_ANGLE, FALLBACK_CHARGE, FALLBACK_SCORE, facing};
    const Solution best = *found;

    const double n = AiDifficulty::aim_noise_deg(level);
    const double k = AiDifficulty::charge_noise(level);
    // Angle first, then charge, both drawn even if the noisy shot is then dropped. Changing the
    // order or number of draws would shift what later users of the stream receive.
    const double noisy_angle =
        std::clamp(best.aim_angle + rng.randf_range(-n, n), ZorpActor::AIM_MIN, ZorpActor::AIM_MAX);
    const double noisy_charge = std::clamp(best.charge + rng.randf_range(-k, k), REFINED_CHARGE_MIN, CHARGE_MAX);
    if (_rehearses(level)) {
        // The noisy shot is taken when its own burst is no worse for the firer's team.
        const RehearsedAim::Verdict exact = _rehearsed->judge(origin, target, weapon, level, target_near_edge,
                                                              best.aim_angle, best.charge, facing);
        const RehearsedAim::Verdict noisy = _rehearsed->judge(origin, target, weapon, level, target_near_edge,
                                                              noisy_angle, noisy_charge, facing);
        if (noisy.safe && !noisy.kills_own && noisy.own_damage <= exact.own_damage)
            return {noisy_angle, noisy_charge, best.score, facing};
        return best;
    }
    // Noise can push the impact onto a nearby ridge inside the margin; the exact shot, whose
    // landing the search already held to it, is used then. The score returned is the exact shot's
    // either way.
    if (_ballistic_is_safe(origin, weapon, noisy_angle, noisy_charge, facing, search_margin(weapon)))
        return {noisy_angle, noisy_charge, best.score, facing};
    return best;
}

bool BallisticSolver::_shot_is_safe(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                                    double aim_angle, double charge, int facing, double min_safe) const {
    if (!_rehearses(level)) return _ballistic_is_safe(origin, weapon, aim_angle, charge, facing, min_safe);
    const Vec2 muzzle = origin + Vec2{0.0, -MUZZLE_HEIGHT};
    const RehearsedAim::Verdict v = _rehearsed->judge(origin, target, weapon, level, false, aim_angle, charge, facing);
    // Looks at kills and distance; damage to the team short of a kill does not fail the shot here.
    return !v.kills_own && v.burst.distance_to(muzzle) >= min_safe && v.burst.distance_to(origin) >= min_safe;
}

BallisticSolver::Solution BallisticSolver::_refine_ballistic(Vec2 origin, Vec2 target, const WeaponRecord& weapon,
                                                             const Solution& seed) const {
    const Vec2 muzzle = origin + Vec2{0.0, -MUZZLE_HEIGHT};
    const Vec2 aim = target + Vec2{0.0, -AIM_POINT_HEIGHT};
    const double margin = search_margin(weapon);
    Solution best{seed.aim_angle, seed.charge, -std::numeric_limits<double>::infinity(), seed.facing};
    for (int i = 0; i < 5; ++i) {
        // The five charges span 0.07 either way. At the ends the clamp repeats values: a seed of
        // 1.0 tries 0.93, 0.965 and then 1.0 three times, and the strict comparison below keeps
        // the first.
        const double c = std::clamp(seed.charge + (i - 2) * CHARGE_REFINE_STEP, REFINED_CHARGE_MIN, CHARGE_MAX);
        const Launch l = launch_for(weapon, c);
        for (int j = 0; j < 9; ++j) {
            const double a = seed.aim_angle + (j - 4) * ANGLE_REFINE_STEP;
            const Vec2 impact = simulate(muzzle, a, seed.facing, l);
            if (impact.distance_to(muzzle) < margin || impact.distance_to(origin) < margin) continue;
            const double miss = impact.distance_to(aim);
            // A miss of 10 gives 500 - 13.5 + 80 = 566.5. The seed is the middle of this grid, so
            // the winner misses by no more than it does.
            double score = 500.0 - 1.35 * miss;
            if (miss < 14.0) score += 80.0;
            if (score > best.score) best = {a, c, score, seed.facing};
        }
    }
    // Falls below -100 once the miss exceeds about 444, or when no pair cleared the margin.
    if (best.score < -100.0)
        return {seed.aim_angle, seed.charge, -std::numeric_limits<double>::infinity(), seed.facing};
    return best;
}

// Flies the shot once more and measures the impact against the firer alone; other creatures play
// no part.
bool BallisticSolver::_ballistic_is_safe(Vec2 origin, const WeaponRecord& weapon, double aim_angle, double charge,
                                         int facing, double min_safe) const {
    const Vec2 muzzle = origin + Vec2{0.0, -MUZZLE_HEIGHT};
    const Vec2 impact = simulate(muzzle, aim_angle, facing, launch_for(weapon, charge));
    return impact.distance_to(muzzle) >= min_safe && impact.distance_to(origin) >= min_safe;
}

}  // namespace zorps
