/*
 * Keeps the match's wind in range and announces each assignment; a random roll goes through the
 * same setter.
 */
#include "sim/maps/wind_service.hpp"

#include <algorithm>

#include "engine/core/random.hpp"

namespace zorps {

void WindService::set_wind_force(double value) {
    // A NaN differs from itself, and clamp would let it through.
    _wind_force = value == value ? std::clamp(value, -1.0, 1.0) : 0.0;
    wind_changed.emit(_wind_force);
}

double WindService::randomize_wind(RandomSource& rng, double max_strength) {
    double m = std::min(max_strength, 1.0);
    if (!(m == m)) m = 0.0;
    set_wind_force(rng.randf_range(-m, m));
    return _wind_force;
}

}  // namespace zorps
