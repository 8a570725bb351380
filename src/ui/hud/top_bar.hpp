#pragma once

#include <string>

#include "engine/ui/panel.hpp"

namespace zorps {

class Label;

// The HUD's top strip: the clock, the active creature, the weapon, the map and the teams'
// health, left to right, 22 units apart. Every readout stays inside the strip whatever its
// text: when the texts are wider than the strip, the map label and then the health summary
// go to two lines, the slots give up their minimum widths, the fonts shrink in steps, and only
// then are the longest texts cut short with an ellipsis.
class TopBar : public Panel {
public:
    static constexpr double HEIGHT = 64.0;
    static constexpr double GAP = 22.0;
    static constexpr double PAD_X = 12.0;
    static constexpr double PAD_Y = 8.0;
    static constexpr double CLOCK_MIN_W = 70.0;
    // Between the health summary's teams and the map label's names.
    static constexpr const char* HEALTH_SEPARATOR = "   ";
    static constexpr const char* MAP_SEPARATOR = "  \u00b7  ";

    TopBar();

    void set_clock(const std::string& text);
    void set_active(const std::string& text);
    void set_weapon(const std::string& text);
    void set_map(const std::string& text);
    void set_health(const std::string& text);
    // The strip's width; it lays its readouts out again.
    void set_width(double width);

    Label* clock() const { return _clock; }
    Label* active() const { return _active; }
    Label* weapon() const { return _weapon; }
    Label* map() const { return _map; }
    Label* health() const { return _health; }

    // Places the readouts for their current texts and the strip's width.
    void fit();

private:
    struct Slot {
        Label* label = nullptr;
        std::string full;
        int size = 16;
        double min_w = 0.0;
    };
    Slot _slots[4];
    Label* _clock = nullptr;
    Label* _active = nullptr;
    Label* _weapon = nullptr;
    Label* _map = nullptr;
    Label* _health = nullptr;
    double _width = 1260.0;
};

}  // namespace zorps
