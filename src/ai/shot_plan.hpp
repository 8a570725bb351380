#pragma once

#include <limits>
#include <string>

namespace zorps {

// The computer opponent's plan for one shot. The solvers fill the angle, charge and score;
// the planner adds the weapon.
struct ShotPlan {
    std::string weapon_id;
    double aim_angle = 0.0;  // degrees relative to facing, negative upward
    double charge = 0.0;     // 0..1
    double score = -std::numeric_limits<double>::infinity();
};

}  // namespace zorps
