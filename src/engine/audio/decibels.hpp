#pragma once

#include <cmath>
#include <limits>

namespace zorps {

// Decibels of a linear gain: 20·log10(gain). A gain of 0 (or less) is silence, -infinity.
inline double linear_to_db(double gain) {
    if (!(gain > 0.0)) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(gain);
}

// The linear gain of a level in decibels; -infinity (or NaN) is silence.
inline double db_to_linear(double db) {
    if (std::isnan(db) || db == -std::numeric_limits<double>::infinity()) return 0.0;
    return std::pow(10.0, db / 20.0);
}

}  // namespace zorps
