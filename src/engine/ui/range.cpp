/*
 * Holds a value within limits. Both setters pass the input through kept() and do nothing if the
 * result equals the current value, so a listener may set the same value again without a loop.
 */
#include "engine/ui/range.hpp"

#include <algorithm>
#include <cmath>

namespace zorps {

// Clamping comes after the rounding: with limits 0 and 10 and step 3, 11 rounds to 12 and ends at
// 10. NaN and infinities become the minimum, and a maximum below the minimum counts as equal to
// it.
double Range::kept(double v) const {
    if (!std::isfinite(v)) v = _min;
    if (_step > 0.0) v = _min + std::round((v - _min) / _step) * _step;
    return std::clamp(v, _min, std::max(_min, _max));
}

void Range::set_min(double v) {
    _min = v;
    // Fits the current value to the new limit, which raises value_changed if it moves.
    set_value(_value);
    queue_redraw();
}

void Range::set_max(double v) {
    _max = v;
    set_value(_value);
    queue_redraw();
}

void Range::set_step(double s) {
    _step = std::max(0.0, s);
    set_value(_value);
}

void Range::set_value(double v) {
    v = kept(v);
    if (v == _value) return;
    _value = v;
    queue_redraw();
    value_changed.emit(_value);
}

void Range::set_value_no_signal(double v) {
    v = kept(v);
    if (v == _value) return;
    _value = v;
    queue_redraw();
}

double Range::ratio() const {
    if (_max <= _min) return 0.0;
    return std::clamp((_value - _min) / (_max - _min), 0.0, 1.0);
}

}  // namespace zorps
