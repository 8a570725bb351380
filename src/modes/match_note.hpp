#pragma once

#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class Label;
class Node;

// Text a mode shows over its match (a mission briefing, a lesson tip): on a dark plate in
// screen space, centred at the bottom of the visible area just above the HUD's POWER box, drawn
// under the HUD's own layer so the weapon panel and the result card cover it. Its words wrap
// inside its box; it lets the pointer through and stays for the whole match.
struct MatchNote {
    // Just under the HUD (40).
    static constexpr int LAYER = 39;
    static constexpr const char* LAYER_NAME = "MatchNotes";
    static constexpr double PAD_X = 12.0;
    static constexpr double PAD_Y = 8.0;
    // From the visible area's bottom edge to the plate's: clear of the POWER box below it.
    static constexpr double BOTTOM_GAP = 106.0;

    std::string name;
    std::string text;
    // The text's box, inside the plate's padding.
    Vec2 size;
    int font_size = 18;
    Color color;

    // The label, named `name`, on its plate in the match's note layer.
    Label* add_to(Node& match) const;
};

}  // namespace zorps
