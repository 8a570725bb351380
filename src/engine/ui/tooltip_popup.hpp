#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace zorps {

// The small framed text that shows a hovered control's tooltip, above every other interface.
class TooltipPopup : public Control {
public:
    static constexpr int LAYER = 126;

    explicit TooltipPopup(std::string text);
    const std::string& text() const { return _text; }
    // Below and right of `at`, kept inside `area` (interface units).
    void place_near(Vec2 at, Rect2 area);

    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"TooltipPopup"}; }

private:
    std::string _text;
};

}  // namespace zorps
