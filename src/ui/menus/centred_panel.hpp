#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "engine/ui/container.hpp"

namespace zorps {

class Control;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;

// Centres its one child within a margin of its own edges: as wide as `preferred` asks when the
// room allows, and as tall as the child needs, or, for a child that expands vertically, as tall
// as `preferred` asks when the room allows. A child that needs more than the room gets what it
// needs. Its own minimum size is nothing, so it never pushes a screen past the window.
class FittedCenter : public Container {
public:
    static constexpr double MARGIN = 16.0;

    explicit FittedCenter(Vec2 preferred, std::string name = {});

    void set_preferred(Vec2 p);
    void layout_children() override;

private:
    Vec2 _preferred;
};

// The frame the small menu screens share: the menu's backdrop and a panel centred on the
// screen, holding a column that opens with the screen's heading. The screen appends its rows to
// `column`. A panel that `fills` expands to the preferred height (screens with a list).
struct CentredPanel {
    VBoxContainer* column = nullptr;
    ScrollContainer* scroll = nullptr;  // between panel and column, when asked for
    PanelContainer* panel = nullptr;
    FittedCenter* center = nullptr;

    static CentredPanel build(Control& screen, const std::string& heading, bool scrolls = false,
                              Vec2 preferred = {640.0, 0.0}, bool fills = false);
};

}  // namespace zorps
