#pragma once

#include <string>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"

namespace zorps {

class Label;
class Node;

// Text a mode places in the match world (a briefing, a lesson tip): it moves with the world
// view, wraps its words, lets the pointer through and draws above the terrain and creatures.
struct WorldLabel {
    static constexpr int Z_INDEX = 40;

    std::string name;
    std::string text;
    Rect2 rect;
    int font_size = 18;
    Color color;

    Label* add_to(Node& parent) const;
};

}  // namespace zorps
