#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/rect2.hpp"
#include "engine/core/transform2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/tree_extension.hpp"
#include "engine/ui/control.hpp"

namespace zorps {

class InputMap;
class Theme;
class TooltipPopup;

// The controls' side of a tree: the interface canvas, layout, pointer and key routing, focus.
//
// The interface canvas is DESIGN_SIZE units (1280 x 720) scaled by one factor to fit the
// viewport, centred: the aspect is kept and the canvas always fits. The visible area is the
// whole viewport in canvas units, so on a narrow window it reaches above and below the canvas.
// A top-level control set to window pixels skips the canvas: its unit is one viewport pixel and
// its anchors span the whole viewport.
//
// Input order (the tree's gui_input turn, after the nodes' input()): a pointer press goes to the
// topmost control under it that does not ignore the pointer, then up its PASS parents; a control
// that takes it, or any STOP control it lands on, keeps it from the game, and holds that pointer
// (moves and the release go to it) until the release. Mouse and touch take the same road; a touch
// is the left button of its own pointer. Key, pad and action events go to the focus owner and up
// its parents; ui_left / ui_right / ui_up / ui_down that nobody took move the focus.
class GuiSystem : public TreeExtension {
public:
    static constexpr Vec2 DESIGN_SIZE{1280.0, 720.0};
    static constexpr double TOOLTIP_DELAY = 0.7;

    static GuiSystem& of(SceneTree& tree);

    // --- canvas ---
    // Interface units to canvas pixels.
    Transform2D canvas_transform() const { return _canvas_xform; }
    double canvas_scale() const { return _scale; }
    // The whole viewport in interface units.
    Rect2 visible_rect() const { return _visible; }
    // The viewport in its own pixels: the area of controls laid out in window pixels.
    Vec2 window_size() const;
    // Raised after a layout in which the viewport changed size, whether or not its shape did.
    Signal<> visible_area_changed;

    // --- layout ---
    void queue_layout() { _dirty = true; }
    bool layout_queued() const { return _dirty; }
    // Lays out every control now (tests; the tree does it at each frame's end when needed).
    void layout_now();

    // --- focus ---
    Control* focus_owner() const { return _focus.get(); }
    void set_focus(Control* control);
    // The control focus would move to from `from` toward `side`, or null.
    Control* find_focus_neighbor(const Control& from, Side side) const;
    Control* hovered() const { return _hovered.get(); }

    // --- pointer ---
    // Topmost control at a canvas-pixel point that takes pointer events, or null.
    Control* control_at(Vec2 canvas_point) const;
    // Whether a control that is not PASS-through or ignored lies under the point.
    bool is_point_over_gui(Vec2 canvas_point) const;
    // A control that closes (hides) when a pointer presses outside it: menus of option buttons.
    void set_popup(Control* popup) { _popup = NodeRef<Control>(popup); }
    Control* popup() const { return _popup.get(); }
    // Whether an action event of the input map matches (false without a tree or map).
    bool event_is_action_pressed(const InputEvent& event, std::string_view action, bool allow_echo = false) const;
    bool event_is_action_released(const InputEvent& event, std::string_view action) const;
    bool is_action_pressed(std::string_view action) const;

    // --- text ---
    std::string clipboard_text() const;
    void set_clipboard_text(const std::string& text);
    void set_text_input(bool on);

    // --- theme ---
    // Looks that controls fall back on when no theme on their branch has them.
    const Theme& default_theme() const;

    // --- tooltip ---
    bool tooltip_visible() const;
    const std::string& tooltip_shown() const { return _tooltip_text; }

    // --- tree hooks ---
    bool gui_input(SceneTree& tree, const InputEvent& event) override;
    void frame_end(SceneTree& tree) override;

    // Called by controls as they enter and leave the tree.
    void register_control(Control* control);
    void unregister_control(Control* control);

private:
    struct Pick {
        Control* control;
        int layer;
        int z;
        std::size_t order;
    };
    void update_canvas();
    void layout_branch(Control& control);
    std::vector<Pick> pickable() const;
    void collect(Node& node, int layer, std::vector<Pick>& out, std::size_t& order, bool in_world) const;
    bool route_pointer(GuiEvent ev);
    bool route_key(GuiEvent ev);
    void set_hovered(Control* c);
    void update_tooltip(double dt);
    InputMap* input_map() const;

    SceneTree* _tree = nullptr;
    std::vector<NodeRef<Control>> _top_level;
    Transform2D _canvas_xform;
    double _scale = 1.0;
    Rect2 _visible{{0.0, 0.0}, DESIGN_SIZE};
    Vec2 _announced_viewport = DESIGN_SIZE;
    Vec2 _viewport_size;
    bool _dirty = true;
    NodeRef<Control> _focus;
    NodeRef<Control> _hovered;
    NodeRef<Control> _popup;
    // Held pointers: (touch, index) to the control that holds it, and presses kept from the game.
    std::map<std::pair<bool, int>, NodeRef<Control>> _held;
    std::map<std::pair<bool, int>, bool> _swallowed;
    std::map<std::pair<bool, int>, Vec2> _press_at;
    bool _last_touch_swallowed = false;
    std::string _memory_clipboard;
    double _hover_time = 0.0;
    double _last_now = -1.0;
    std::string _tooltip_text;
    NodeRef<Node> _tooltip_layer;
    mutable std::unique_ptr<Theme> _default_theme;
};

}  // namespace zorps
