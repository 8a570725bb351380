#pragma once

#include <memory>

#include "engine/core/color.hpp"

namespace zorps {

class StyleBoxFlat;
class Theme;

// The match HUD's own look (dark translucent plates, green rims), shared by the HUD, the
// weapon panel and the touch controls, which style themselves rather than take the menus' theme.
class HudTheme {
public:
    static constexpr Color PLATE{0.04, 0.08, 0.06, 0.82};
    static constexpr Color RIM{0.4, 0.85, 0.45, 0.7};
    static constexpr Color AMBER{1.0, 0.72, 0.2, 1.0};
    static constexpr Color GOLD{1.0, 0.82, 0.3, 1.0};

    static std::shared_ptr<Theme> make();
    // A plate with the given rim, 2 units wide.
    static std::shared_ptr<StyleBoxFlat> plate(Color rim, double radius = 10.0, Color fill = PLATE);
};

}  // namespace zorps
