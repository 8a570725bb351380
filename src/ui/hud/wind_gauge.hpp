#pragma once

#include <string>

#include "engine/core/color.hpp"
#include "engine/ui/control.hpp"

namespace zorps {

// The HUD's wind plate: a block arrow scaled and lit by the strength and mirrored for a leftward
// wind, the text "WIND → 45%" under it and five pips lit from the left. Below 0.08 the wind
// counts as calm: a dim grey arrow, the dash and no pip.
class WindGauge : public Control {
public:
    static constexpr Vec2 SIZE{148.0, 52.0};
    static constexpr int PIPS = 5;
    static constexpr double CALM_BELOW = 0.08;
    static constexpr Color CALM_ARROW{0.7, 0.85, 0.8, 1.0};
    static constexpr Color WINDY_ARROW{0.45, 1.0, 0.8, 1.0};
    static constexpr Color PIP_LIT{0.35, 1.0, 0.75, 0.95};
    static constexpr Color PIP_DIM{0.25, 0.4, 0.35, 0.4};

    WindGauge();

    void set_wind(double wind_force);

    const std::string& text() const { return _text; }
    int lit_pips() const { return _lit; }
    bool mirrored() const { return _mirrored; }
    double arrow_alpha() const { return _alpha; }
    Color arrow_color() const { return _color; }
    Vec2 arrow_scale() const { return _scale; }

    static std::string wind_text(double wind_force);
    static int pips_for(double wind_force);

    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"WindGauge"}; }

private:
    std::string _text;
    int _lit = 0;
    bool _mirrored = false;
    double _alpha = 0.35;
    Color _color = CALM_ARROW;
    Vec2 _scale{0.75, 0.75};
};

}  // namespace zorps
