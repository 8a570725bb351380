#pragma once

#include <string>

#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

class RandomSource;

// The wind of a match: a horizontal strength in [-1, 1], positive blowing toward +x. Rolled only
// where the match is simulated; clients and checkpoint readers assign the value they are sent.
class WindService : public Node {
public:
    explicit WindService(std::string name = "Wind") : Node(std::move(name)) {}

    double wind_force() const { return _wind_force; }
    // Stores the value clamped to [-1, 1] (a NaN as 0), then raises wind_changed with it, also
    // when it did not change.
    void set_wind_force(double value);

    // One uniform draw in [-m, m], m = min(max_strength, 1), from `rng` (the match's gameplay
    // stream); returns the stored value.
    double randomize_wind(RandomSource& rng, double max_strength = 1.0);

    Signal<double> wind_changed;

private:
    double _wind_force = 0.0;
};

}  // namespace zorps
