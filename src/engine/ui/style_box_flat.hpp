#pragma once

#include <memory>

#include "engine/core/color.hpp"
#include "engine/ui/style_box.hpp"

namespace zorps {

// A filled rectangle with rounded corners and a border of its own colour. The border is drawn
// as a ring around the fill, so a translucent fill never shows through it.
class StyleBoxFlat : public StyleBox {
public:
    void draw(Canvas& canvas, Rect2 rect) const override;

    Color bg_color{0.2, 0.2, 0.2, 1.0};
    Color border_color{0.8, 0.8, 0.8, 1.0};
    double border_width[4] = {0.0, 0.0, 0.0, 0.0};  // left, top, right, bottom
    double corner_radius[4] = {0.0, 0.0, 0.0, 0.0};  // top-left, top-right, bottom-right, bottom-left
    bool draw_center = true;
    int corner_detail = 8;

    void set_border_width_all(double w) { border_width[0] = border_width[1] = border_width[2] = border_width[3] = w; }
    void set_corner_radius_all(double r) {
        corner_radius[0] = corner_radius[1] = corner_radius[2] = corner_radius[3] = r;
    }

    static std::shared_ptr<StyleBoxFlat> make(Color bg, Color border, double border_w, double radius,
                                              double margin_h = 0.0, double margin_v = 0.0);
};

}  // namespace zorps
