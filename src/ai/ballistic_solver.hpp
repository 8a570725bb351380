#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/vec2.hpp"

namespace zorps {

class PixelTerrain;
class RandomSource;
class RehearsedAim;
class Weapons;
struct WeaponRecord;

// Finds an aim angle and a charge for a rocket, shell or grenade by flying the shot the match
// would launch for every pair of a grid, scoring where each lands against the target.
//
// A flight knows only the terrain: it ignores creatures, bounces, fuses, water and homing. One
// flight is at most MAX_STEPS steps of one pixel probe each (off the image, where no pixel can stop
// it, it jumps ahead in one go to where one may) and allocates nothing; a level-5
// search is 1,548 flights (plus 45 refining and one or two safety flights).
class BallisticSolver {
public:
    static constexpr std::uint8_t SOLID_ALPHA = 128;  // as the terrain counts a pixel solid
    static constexpr int MAX_STEPS = 240;
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr double DEFAULT_GRAVITY = 980.0;
    static constexpr double WIND_ACCELERATION = 220.0;
    static constexpr double START_DISTANCE = 22.0;
    static constexpr double MUZZLE_HEIGHT = 14.0;
    static constexpr double AIM_POINT_HEIGHT = 8.0;
    static constexpr double CHARGE_MIN = 0.58;
    static constexpr double CHARGE_MAX = 1.0;
    // Refining and the aim's noise move the charge within this floor and CHARGE_MAX: a little
    // below the grid's floor. A refining step of aim and of charge:
    static constexpr double REFINED_CHARGE_MIN = 0.55;
    static constexpr double ANGLE_REFINE_STEP = 1.4;
    static constexpr double CHARGE_REFINE_STEP = 0.035;
    // Homing shells and direct shots go for this mark above the target's origin: its torso.
    static constexpr double TARGET_MARK_HEIGHT = 10.0;
    static constexpr double ANGLE_MIN = -85.0;
    static constexpr double ANGLE_MAX = 50.0;
    // Where a shell stops counting: the projectile's own void limits, ...
    static constexpr double VOID_LEFT = -1600.0;
    static constexpr double VOID_RIGHT = 4800.0;
    static constexpr double VOID_TOP = -1800.0;
    static constexpr double VOID_BOTTOM = 2600.0;
    // ... drawn in to this much beyond the terrain's sides and below its bottom, past which a
    // shell only falls away from everything it could hit.
    static constexpr double SIDE_SLACK = 400.0;
    static constexpr double FLOOR_SLACK = 1100.0;

    // The launch of one shot, exactly as the match's spawner makes it.
    struct Launch {
        double speed = 0.0;
        double loft = 0.0;        // added to the vertical launch speed (negative: upward)
        double grav_scale = 1.0;  // factor on the world gravity
        double wind = 0.0;        // the wind force for a wind-affected weapon, else 0
    };

    struct Solution {
        double aim_angle = 0.0;
        double charge = 0.0;
        double score = -std::numeric_limits<double>::infinity();
        int facing = 1;  // the side the creature faces for this shot
    };

    // What the search answers when no pair of its grid is safe.
    static constexpr double FALLBACK_ANGLE = -48.0;
    static constexpr double FALLBACK_CHARGE = 0.9;
    static constexpr double FALLBACK_SCORE = -800.0;

    struct Bounds {
        double left = VOID_LEFT;
        double right = VOID_RIGHT;
        double top = VOID_TOP;
        double bottom = VOID_BOTTOM;
    };

    // `terrain` may be null (flights then meet nothing). `weapons` gives the charge curves.
    BallisticSolver(const PixelTerrain* terrain, const Weapons& weapons, double wind_force,
                    double gravity = DEFAULT_GRAVITY);

    Launch launch_for(const WeaponRecord& weapon, double charge) const;
    const Bounds& bounds() const { return _bounds; }
    // The search's safety margin: impacts nearer than this to the firer are never taken.
    static double search_margin(const WeaponRecord& weapon);

    // What scoring a landing needs of one search: where the shot starts and aims, and the
    // weapon's and level's rules.
    struct Frame {
        Vec2 origin, muzzle, aim;
        int facing = 1;
        double margin = 0.0;
        bool lobbed = false, bazooka = false;
        int level = 1;
        double edge_bonus = 0.0;
    };
    static Frame frame_for(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level, bool target_near_edge);
    // The grid's score of a shot at `angle` landing at `impact`: 420 less the miss, with the
    // bonuses of the weapon and the level; none when it lands within the margin of the firer.
    static std::optional<double> landing_score(const Frame& f, double angle, Vec2 impact);

    // One pair of the grid and where its flight lands.
    struct Pair {
        double aim_angle = 0.0;
        double charge = 0.0;
        Vec2 impact;
        double score = 0.0;
    };
    // Every pair of the level's grid that lands clear of the firer, in loop order.
    std::vector<Pair> _grid_pairs(const Frame& f, const WeaponRecord& weapon) const;

    // The impact point of one shot from `start` (the muzzle); the shell begins START_DISTANCE
    // along the aim.
    Vec2 _simulate_flight(Vec2 start, double aim_angle_deg, int facing, double speed, double loft,
                          double grav_scale, double gravity, double wind_force) const;
    Vec2 simulate(Vec2 start, double aim_angle_deg, int facing, const Launch& launch) const;
    // The impact of each of `count` shots of one launch at `angles`, into `impacts`: the same
    // flights as `simulate`, flown side by side so that their terrain reads overlap.
    void simulate_fan(Vec2 start, const double* angles, int count, int facing, const Launch& launch,
                      Vec2* impacts) const;

    // `origin` is the firer's position (its muzzle MUZZLE_HEIGHT above), `target` the target's;
    // `target_near_edge` feeds the edge bonus of levels 4 and 5. Draws the noise from `rng`.
    Solution _solve_ballistic(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                              bool target_near_edge, RandomSource& rng) const;
    // The best pair of the grid before refinement and noise (ties go to the lower charge, then
    // the lower angle); none when every pair lands too near the firer.
    std::optional<Solution> _grid_search(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                          bool target_near_edge) const;
    // Around the seed pair; a score of minus infinity when nothing near it is good enough.
    Solution _refine_ballistic(Vec2 origin, Vec2 target, const WeaponRecord& weapon, const Solution& seed) const;
    bool _ballistic_is_safe(Vec2 origin, const WeaponRecord& weapon, double aim_angle, double charge, int facing,
                            double min_safe) const;

    // How many flights this solver has flown (benchmarks, tests).
    long flights() const { return _flights; }

    // From level 5 on, the search judges the grid by rehearsed bursts (none: by the grid alone).
    void rehearse_with(RehearsedAim* aim) { _rehearsed = aim; }
    RehearsedAim* rehearsed() const { return _rehearsed; }
    static constexpr int REHEARSED_LEVEL = 5;
    // `_ballistic_is_safe` for the shot the level really fires: where rehearsals judge the
    // search, a rehearsed burst within `min_safe` of the firer, or one that would kill one of
    // its team, is unsafe.
    bool _shot_is_safe(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level, double aim_angle,
                       double charge, int facing, double min_safe) const;

    // The search before noise: the grid's best pair, refined at levels 4 and 5; none when every
    // pair is unsafe. It depends only on its arguments and the terrain, so a weapon listed twice
    // in one plan is searched once and only its noise is drawn again.
    std::optional<Solution> _search(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                                    bool target_near_edge) const;

private:
    // Calls on_pair(angle, charge, impact, score) for every pair clear of the firer, charges
    // outer and angles inner, both ascending.
    template <typename OnPair>
    void _scan_grid(const Frame& f, const WeaponRecord& weapon, OnPair&& on_pair) const;

    // Steps `count` flights of one launch side by side (the arithmetic of each is its own).
    void _fly_lanes(Vec2 start, const double* angles, int count, int facing, double speed, double loft, double dvx,
                    double dvy, Vec2* impacts) const;
    // How many of at most `cap` further steps a point off the image surely takes without
    // coming back over it or reaching the bounds (fewer than 2: step on).
    int _clear_steps(double x, double y, double vx, double vy, double dvx, double dvy, int cap) const;

    bool _solid(double x, double y) const {
        if (!(x >= 0.0 && y >= 0.0)) return false;  // also NaN
        const auto ix = static_cast<unsigned>(x), iy = static_cast<unsigned>(y);
        return ix < _w && iy < _h && _alpha[(static_cast<std::size_t>(iy) * _w + ix) * 4] >= SOLID_ALPHA;
    }

    const PixelTerrain* _terrain;
    // The image's alpha bytes read in place, four bytes a pixel; null without a terrain image.
    const std::uint8_t* _alpha = nullptr;
    unsigned _w = 0, _h = 0;
    struct Searched {
        const WeaponRecord* weapon;
        Vec2 origin, target;
        int level;
        bool edge;
        std::optional<Solution> best;
    };

    bool _rehearses(int level) const { return _rehearsed != nullptr && level >= REHEARSED_LEVEL; }

    const Weapons& _weapons;
    RehearsedAim* _rehearsed = nullptr;
    mutable std::vector<Searched> _searched;
    double _wind_force;
    double _gravity;
    Bounds _bounds;
    mutable long _flights = 0;
};

}  // namespace zorps
