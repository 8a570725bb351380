#pragma once

#include <map>
#include <string>

#include "engine/scene/signal.hpp"
#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class Label;
class TouchStick;

// The on-screen stick and buttons of a touch device. They press and release the same named
// actions as the keyboard and the pad, so the match reacts to a touch exactly as to a key; in
// AIM mode the stick also reports itself through reticle_stick. On a machine that is not a
// touch device nothing is built and nothing is ever pressed.
class TouchControls : public Control {
public:
    enum class Mode : unsigned char { MOVE, AIM };

    static constexpr double WALK_DEADZONE = 0.28;
    static constexpr double AIM_DEADZONE = 0.22;
    static constexpr double FACE_DEADZONE = 0.35;
    static constexpr double PULSE_SECONDS = 0.12;
    static constexpr const char* STICK_ACTIONS[] = {"move_left", "move_right", "aim_up",
                                                    "aim_down",  "face_left",  "face_right"};

    TouchControls();

    // The stick vector times 10, in AIM mode: on every movement and each frame it is held.
    Signal<Vec2> reticle_stick;

    Mode mode() const { return _mode; }
    bool active() const { return _active; }
    // The state these controls last set for an action (false when never pressed).
    bool holds(const std::string& action) const;

    // Lays the controls out on a visible area of W x H units (the HUD's canvas units).
    void layout_for(Vec2 visible_size);
    static double stick_radius(Vec2 visible_size);

    TouchStick* stick() const { return _stick; }
    Button* move_button() const { return _move; }
    Button* aim_button() const { return _aim; }
    Button* jump_button() const { return _jump; }
    Button* flip_button() const { return _flip; }
    Button* fire_button() const { return _fire; }
    Button* skip_button() const { return _skip; }
    Label* hint() const { return _hint; }

    void set_mode(Mode m);
    // The stick as if dragged to this deflection (tests and the stick itself).
    void apply_stick();

    void enter_tree() override;
    void process(double dt) override;

private:
    void build();
    void set_action(const std::string& action, bool pressed);
    void release_stick_actions();
    void pulse(const std::string& action);
    void relayout();

    Mode _mode = Mode::MOVE;
    bool _active = false;
    bool _fire_held = false;
    std::map<std::string, bool, std::less<>> _held;
    TouchStick* _stick = nullptr;
    Button* _move = nullptr;
    Button* _aim = nullptr;
    Button* _jump = nullptr;
    Button* _flip = nullptr;
    Button* _fire = nullptr;
    Button* _skip = nullptr;
    Label* _hint = nullptr;
};

}  // namespace zorps
