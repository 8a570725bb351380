#pragma once

#include "engine/ui/range.hpp"

namespace zorps {

// A bar filled from the left in proportion to its value. Theme (type "ProgressBar"): style
// boxes background and fill; font_color and font_size for the percentage.
class ProgressBar : public Range {
public:
    explicit ProgressBar(std::string name = {});
    bool show_percentage() const { return _percent; }
    void set_show_percentage(bool on);

    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"ProgressBar"}; }

private:
    bool _percent = true;
};

}  // namespace zorps
