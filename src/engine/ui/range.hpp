#pragma once

#include "engine/ui/control.hpp"

namespace zorps {

// A value between a minimum and a maximum, kept to whole steps from the minimum (step 0: any
// value). value_changed is raised whenever the kept value changes, whoever set it.
class Range : public Control {
public:
    explicit Range(std::string name = {}) : Control(std::move(name)) {}

    double min_value() const { return _min; }
    double max_value() const { return _max; }
    double step() const { return _step; }
    double value() const { return _value; }
    void set_min(double v);
    void set_max(double v);
    void set_step(double s);
    void set_value(double v);
    // Without raising value_changed.
    void set_value_no_signal(double v);
    // Where the value sits between the minimum (0) and the maximum (1).
    double ratio() const;
    void set_ratio(double r) { set_value(_min + (_max - _min) * r); }

    Signal<double> value_changed;

private:
    double kept(double v) const;
    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _value = 0.0;
};

}  // namespace zorps
