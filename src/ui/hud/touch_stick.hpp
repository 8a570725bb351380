#pragma once

#include <functional>

#include "engine/ui/control.hpp"

namespace zorps {

// The on-screen stick of the touch controls: one touch (or the mouse, as pointer 0) holds it
// and its deflection follows the point, limited to the disc. A touch going down on it takes it
// over from another.
class TouchStick : public Control {
public:
    static constexpr Color MOVE_COLOR{0.2, 0.55, 0.28, 0.55};
    static constexpr Color AIM_COLOR{0.55, 0.45, 0.12, 0.55};

    TouchStick();

    // Deflection of length 0..1, screen axes.
    Vec2 vector() const { return _vector; }
    int holder() const { return _holder; }
    bool held() const { return _holder >= 0; }
    double radius() const { return 0.42 * size().x; }
    Vec2 centre() const { return size() * 0.5; }
    void set_aim_look(bool aim);
    bool aim_look() const { return _aim; }

    // Lets go: no holder, a zero vector (the owner releases its actions).
    void release();
    // Zeroes the vector while a finger stays on it (mode changes).
    void zero() {
        _vector = {};
        queue_redraw();
    }

    // After every movement of the held stick.
    std::function<void()> on_moved;
    // After the stick was let go.
    std::function<void()> on_released;

    bool gui_input(const GuiEvent& event) override;
    void draw(Canvas& canvas) override;

private:
    void follow(Vec2 local);

    Vec2 _vector;
    int _holder = -1;
    bool _aim = false;
};

}  // namespace zorps
