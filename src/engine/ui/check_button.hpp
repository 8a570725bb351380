#pragma once

#include "engine/ui/button.hpp"

namespace zorps {

// A toggle button with a check box left of its text. Theme (type "CheckButton", falling back on
// "Button"): check_size, h_separation, check_color.
class CheckButton : public Button {
public:
    explicit CheckButton(std::string text = {}, std::string name = {});
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"CheckButton", "Button"}; }

protected:
    double content_lead() const override;
};

}  // namespace zorps
