#pragma once

#include <string>

namespace zorps {

class Control;
class ScrollContainer;
class VBoxContainer;

// The frame the small menu screens share: a panel centred on the screen, holding a column that
// opens with the screen's heading. The screen appends its rows to `column`.
struct CentredPanel {
    VBoxContainer* column = nullptr;
    ScrollContainer* scroll = nullptr;  // between panel and column, when asked for

    static CentredPanel build(Control& screen, const std::string& heading, bool scrolls = false);
};

}  // namespace zorps
