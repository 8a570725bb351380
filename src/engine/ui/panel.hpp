#pragma once

#include "engine/ui/control.hpp"

namespace zorps {

// A background: the theme's "panel" style box over its whole rectangle. Takes pointer presses.
class Panel : public Control {
public:
    explicit Panel(std::string name = {}) : Control(std::move(name)) {}
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"Panel"}; }
};

}  // namespace zorps
