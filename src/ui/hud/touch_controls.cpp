/*
 * Builds an on-screen stick and buttons on a touch device and turns them into named input actions.
 * enter_tree runs the platform test and, if it passes, builds the children once and hooks layout
 * to changes of the visible area. Stick movement arrives through apply_stick, which picks the
 * wanted actions by mode; buttons go through pulse or, for FIRE, a press and release pair. Both
 * paths end in set_action, whose _held map remembers what these controls hold, so an action is
 * sent only when its state changes.
 */
#include "ui/hud/touch_controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input_map.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "ui/hud/touch_platform.hpp"
#include "ui/hud/touch_stick.hpp"

namespace zorps {

namespace {

constexpr Color DIMMED{0.7, 0.7, 0.7, 1.0};

// Adds a button that takes no focus, so tapping it leaves the focus where it was. The hover box
// equals the normal one, so only a press changes the look.
Button* round_button(Control& parent, const char* text, int font_size) {
    auto* b = parent.emplace_child<Button>(text, text);
    b->set_focus_mode(FocusMode::NONE);
    b->add_theme_font_size_override("font_size", font_size);
    auto box = [](Color bg, Color rim) { return StyleBoxFlat::make(bg, rim, 2.0, 18.0, 6.0, 4.0); };
    b->add_theme_stylebox_override("normal", box({0.06, 0.14, 0.09, 0.62}, {0.75, 1.0, 0.75, 0.6}));
    b->add_theme_stylebox_override("hover", box({0.06, 0.14, 0.09, 0.62}, {0.75, 1.0, 0.75, 0.6}));
    b->add_theme_stylebox_override("pressed", box({0.3, 0.5, 0.32, 0.8}, {1.0, 1.0, 0.85, 0.9}));
    return b;
}

}  // namespace

TouchControls::TouchControls() : Control("TouchControls") { set_mouse_filter(MouseFilter::IGNORE); }

void TouchControls::enter_tree() {
    Control::enter_tree();
    // An active node that enters the tree again keeps its children and connections; building twice
    // would double them. Without touch, _active stays false and the per-frame call is switched
    // off.
    if (_active || !TouchPlatform::detect(tree())) {
        if (!_active) set_process(false);
        return;
    }
    _active = true;
    build();
    GuiSystem& gui = GuiSystem::of(*tree());
    gui.visible_area_changed.connect(handle(), [this] { relayout(); });
    tree()->call_deferred(*this, [this] { relayout(); });
}

// 16 % of the shorter side, kept within 72 to 110: a height of 600 gives 96, 720 gives 115.2 and
// so 110, and anything under 450 gives 72.
double TouchControls::stick_radius(Vec2 v) { return std::clamp(std::floor(std::min(v.x, v.y)) * 0.16, 72.0, 110.0); }

void TouchControls::build() {
    _hint = emplace_child<Label>("Mode: MOVE \u2014 drag to walk, then tap AIM", "Hint");
    _hint->add_theme_font_size_override("font_size", 15);
    _hint->add_theme_color_override("font_color", {0.8, 1.0, 0.8, 1.0});
    _hint->add_theme_color_override("font_shadow_color", {0.0, 0.0, 0.0, 0.8});
    _hint->set_mouse_filter(MouseFilter::IGNORE);

    _stick = emplace_child<TouchStick>();
    _stick->on_moved = [this] { apply_stick(); };
    _stick->on_released = [this] { release_stick_actions(); };

    _move = round_button(*this, "MOVE", 18);
    _aim = round_button(*this, "AIM", 18);
    _move->button_down.connect(handle(), [this] { set_mode(Mode::MOVE); });
    _aim->button_down.connect(handle(), [this] { set_mode(Mode::AIM); });

    _jump = round_button(*this, "JUMP", 18);
    _flip = round_button(*this, "FLIP", 18);
    _fire = round_button(*this, "FIRE", 22);
    _skip = round_button(*this, "SKIP", 18);
    _jump->button_down.connect(handle(), [this] { pulse("jump"); });
    _flip->button_down.connect(handle(), [this] { pulse("backflip"); });
    _skip->button_down.connect(handle(), [this] { pulse("skip_go"); });
    // FIRE lasts as long as the finger does, unlike the pulsed buttons. _fire_held makes the
    // release handler ignore a button_up that had no button_down before it.
    _fire->button_down.connect(handle(), [this] {
        _fire_held = true;
        set_action("fire", true);
    });
    _fire->button_up.connect(handle(), [this] {
        if (!_fire_held) return;
        _fire_held = false;
        set_action("fire", false);
    });
    // Comes last because it sets the look of the stick, the mode buttons and the hint, and skips
    // those that are still null.
    set_mode(Mode::MOVE);
}

// The tree test matters because the GUI system is looked up through the tree, and a layout call
// can come when the node is no longer in it.
void TouchControls::relayout() {
    if (!_active || !is_inside_tree()) return;
    const Rect2 visible = GuiSystem::of(*tree()).visible_rect();
    set_position(visible.position);
    set_size(visible.size);
    layout_for(visible.size);
}

void TouchControls::layout_for(Vec2 v) {
    if (!_active) return;
    const double W = v.x, H = v.y;
    const double R = stick_radius(v);
    const double side = 2.2 * R;
    // The left column is stacked upwards from the bottom edge. With H = 720 and R = 110 the stick
    // is 242 wide and starts at 445.5, the mode buttons at 383.5 and the hint at 355.5. The
    // right-hand buttons have fixed sizes and offsets from the right and bottom edges.
    const double stick_top = H - 2.35 * R - 16.0;
    _stick->set_rect({24.0, stick_top, side, side});
    const double mode_top = stick_top - 10.0 - 52.0;
    _move->set_rect({28.0, mode_top, 96.0, 52.0});
    _aim->set_rect({28.0 + 96.0 + 8.0, mode_top, 96.0, 52.0});
    _hint->set_rect({28.0, mode_top - 28.0, 320.0, 24.0});
    _fire->set_rect({W - 28.0 - 118.0, H - 28.0 - 118.0, 118.0, 118.0});
    _jump->set_rect({W - 250.0, H - 210.0, 100.0, 72.0});
    _flip->set_rect({W - 150.0, H - 250.0, 100.0, 64.0});
    _skip->set_rect({W - 250.0, H - 120.0, 90.0, 56.0});
}

void TouchControls::set_mode(Mode m) {
    _mode = m;
    // Actions of the mode being left must be let go here, or walking would go on while aiming. The
    // vector is zeroed too, so a finger still resting on the stick gives nothing in the new mode
    // until it moves.
    release_stick_actions();
    if (_stick) {
        _stick->zero();
        _stick->set_aim_look(m == Mode::AIM);
    }
    if (_move) _move->set_modulate(m == Mode::MOVE ? colors::WHITE : DIMMED);
    if (_aim) _aim->set_modulate(m == Mode::AIM ? colors::WHITE : DIMMED);
    if (_hint)
        _hint->set_text(m == Mode::MOVE ? "Mode: MOVE \u2014 drag to walk, then tap AIM"
                                        : "Mode: AIM \u2014 drag to aim / face, hold FIRE");
}

bool TouchControls::holds(const std::string& action) const {
    const auto it = _held.find(action);
    return it != _held.end() && it->second;
}

// Does nothing outside the tree or for an action the input map lacks; _held then stays as it was.
void TouchControls::set_action(const std::string& action, bool pressed) {
    SceneTree* st = tree();
    if (st == nullptr) return;
    InputMap& map = st->extension<InputMap>();
    if (!map.has_action(action)) return;
    // An action never pressed here counts as not held, so a centred stick does not release one
    // that a key is holding.
    if (holds(action) == pressed) {
        // Something else let go of it meanwhile: hold it again.
        if (pressed && !map.is_action_pressed(action)) map.action_press(action);
        return;
    }
    _held[action] = pressed;
    // The queued event reaches the event handlers; the polled state changes at once.
    st->push_input(InputEvent::action_event(action, pressed, pressed ? 1.0 : 0.0));
    if (pressed) map.action_press(action);
    else map.action_release(action);
}

void TouchControls::release_stick_actions() {
    for (const char* a : STICK_ACTIONS) set_action(a, false);
}

// Presses now and releases from a timer 0.12 s later, however long the finger stays down. The
// lambda copies the action name because it runs after this call has returned.
void TouchControls::pulse(const std::string& action) {
    set_action(action, true);
    if (SceneTree* st = tree()) st->create_timer(*this, PULSE_SECONDS, [this, action] { set_action(action, false); });
}

void TouchControls::apply_stick() {
    if (!_stick) return;
    const Vec2 v = _stick->vector();
    std::map<std::string, bool, std::less<>> want;
    // Every stick action starts as unwanted, so those of the other mode are released by the loop
    // at the end. For v = (0.3, -0.5), MOVE gives move_right, since 0.3 > 0.28; AIM gives aim_up
    // only, since 0.3 does not reach past 0.35.
    for (const char* a : STICK_ACTIONS) want[a] = false;
    if (_mode == Mode::MOVE) {
        want["move_left"] = v.x < -WALK_DEADZONE;
        want["move_right"] = v.x > WALK_DEADZONE;
    } else {
        want["aim_up"] = v.y < -AIM_DEADZONE;
        want["aim_down"] = v.y > AIM_DEADZONE;
        want["face_left"] = v.x < -FACE_DEADZONE;
        want["face_right"] = v.x > FACE_DEADZONE;
        reticle_stick.emit(v * 10.0);
    }
    for (const char* a : STICK_ACTIONS) set_action(a, want[a]);
}

// A finger at rest sends no move events, so the held stick is applied again each frame to keep
// reticle_stick reporting and the actions pressed.
void TouchControls::process(double) {
    if (_active && _stick && _stick->held()) apply_stick();
}

}  // namespace zorps
