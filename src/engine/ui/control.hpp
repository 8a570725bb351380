#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/signal.hpp"
#include "engine/ui/gui_event.hpp"

namespace zorps {

class GuiSystem;
class StyleBox;
class Theme;

enum class Side : unsigned char { LEFT, TOP, RIGHT, BOTTOM };

// Who may give a control the keyboard focus: nobody, a pointer press, or also keyboard and pad.
enum class FocusMode : unsigned char { NONE, CLICK, ALL };

// What a pointer over the control does: STOP takes the event (it never reaches the controls
// behind or the game), PASS offers it to the control and then to its parents, IGNORE lets it
// through as if the control were not there.
enum class MouseFilter : unsigned char { STOP, PASS, IGNORE };

namespace size_flags {
constexpr int FILL = 1;
constexpr int EXPAND = 2;
constexpr int EXPAND_FILL = FILL | EXPAND;
constexpr int SHRINK_CENTER = 4;
constexpr int SHRINK_END = 8;
}  // namespace size_flags

enum class LayoutPreset : unsigned char {
    TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER_LEFT, CENTER_TOP, CENTER_RIGHT, CENTER_BOTTOM,
    CENTER, LEFT_WIDE, TOP_WIDE, RIGHT_WIDE, BOTTOM_WIDE, VCENTER_WIDE, HCENTER_WIDE, FULL_RECT
};

// A retained interface control: a rectangle in its parent control's space, placed by anchors
// (fractions of the parent's size) plus offsets in units, or by the container it sits in.
//
// Rules every subclass keeps:
// - draw() records in local space, the rectangle (0, 0, size());
// - a change that alters the minimum size calls queue_layout(); one that alters only the look
//   calls queue_redraw();
// - enter_tree()/exit_tree() overrides call the base versions (the controls register there).
// A control whose parent is not a control is a top-level control: the GUI lays it out on the
// interface canvas (1280 x 720 units scaled to the window), or on the window's own pixels when
// it is set to, unless its parent is a 2D world node, in which case it sits in that node's space
// with no canvas scale.
class Control : public Node2D {
public:
    explicit Control(std::string name = {});
    ~Control() override;

    // --- placement ---
    Vec2 position() const { return Node2D::position(); }
    Vec2 size() const { return _size; }
    Rect2 rect() const { return {position(), _size}; }
    // Moves the control; its offsets follow, so later layouts keep it there.
    void set_position(Vec2 p);
    void set_size(Vec2 s);
    void set_rect(Rect2 r) {
        set_position(r.position);
        set_size(r.size);
    }
    double anchor(Side side) const { return _anchor[static_cast<int>(side)]; }
    double offset(Side side) const { return _offset[static_cast<int>(side)]; }
    void set_anchor(Side side, double value);
    void set_offset(Side side, double value);
    void set_anchors(double left, double top, double right, double bottom);
    void set_offsets(double left, double top, double right, double bottom);
    // Anchors of the preset; offsets are kept.
    void set_anchors_preset(LayoutPreset preset);
    // Anchors of the preset, offsets so that the control keeps its minimum size at that place
    // (zero margins for the wide and full presets).
    void set_anchors_and_offsets_preset(LayoutPreset preset, double margin = 0.0);

    Vec2 pivot_offset() const { return _pivot; }
    void set_pivot_offset(Vec2 p) { _pivot = p; }
    Transform2D transform() const override;
    bool clips_children(Rect2& local_rect) const override;
    bool clip_contents() const { return _clip; }
    void set_clip_contents(bool on) { _clip = on; }

    // The rectangle the control covers on the canvas, in canvas pixels (a box around it when
    // turned).
    Rect2 canvas_rect() const;
    // A canvas-pixel point in this control's local space.
    Vec2 canvas_to_local(Vec2 p) const { return global_transform().affine_inverse().xform(p); }

    // --- sizes ---
    Vec2 custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(Vec2 s);
    // What the control needs for its own content; containers answer for their children.
    virtual Vec2 get_minimum_size() const { return {}; }
    Vec2 combined_minimum_size() const;
    int size_flags_horizontal() const { return _flags_h; }
    int size_flags_vertical() const { return _flags_v; }
    void set_size_flags_horizontal(int f);
    void set_size_flags_vertical(int f);
    double stretch_ratio() const { return _stretch; }
    void set_stretch_ratio(double r);

    // --- focus ---
    FocusMode focus_mode() const { return _focus_mode; }
    void set_focus_mode(FocusMode m);
    bool has_focus() const;
    void grab_focus();
    void release_focus();
    // Where ui_left/ui_right/ui_up/ui_down go from here; unset means the nearest control that
    // way.
    void set_focus_neighbor(Side side, Control* other);
    Control* focus_neighbor(Side side) const;
    // Visible in the tree and, for controls that can be disabled, enabled.
    virtual bool can_take_focus() const;

    // --- pointer ---
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    const std::string& tooltip_text() const { return _tooltip; }
    void set_tooltip_text(std::string t) { _tooltip = std::move(t); }
    // Local point test; the rectangle by default.
    virtual bool has_point(Vec2 local) const { return Rect2{{}, _size}.has_point(local); }
    bool is_hovered() const;

    // --- theme ---
    const std::shared_ptr<Theme>& theme() const { return _theme; }
    void set_theme(std::shared_ptr<Theme> theme);
    const std::string& theme_type_variation() const { return _variation; }
    void set_theme_type_variation(std::string v);
    void add_theme_color_override(const std::string& name, Color c);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_constant_override(const std::string& name, double value);
    void add_theme_stylebox_override(const std::string& name, std::shared_ptr<const StyleBox> box);
    void remove_theme_overrides();
    // Looked up in the overrides, then the themes of this control and its control ancestors
    // (for the type variation and its bases, then the class types), then the default theme.
    Color get_theme_color(const std::string& name, std::string_view type = {}) const;
    int get_theme_font_size(const std::string& name, std::string_view type = {}) const;
    double get_theme_constant(const std::string& name, std::string_view type = {}) const;
    std::shared_ptr<const StyleBox> get_theme_stylebox(const std::string& name, std::string_view type = {}) const;
    bool has_theme_stylebox(const std::string& name, std::string_view type = {}) const;
    // Class names, most derived first ("CheckButton", "Button"), used for theme lookups.
    virtual std::vector<std::string_view> theme_types() const { return {"Control"}; }

    // --- events ---
    // A pointer, wheel or key event meant for this control; true takes it. Pointer positions are
    // local.
    virtual bool gui_input(const GuiEvent& event) {
        (void)event;
        return false;
    }
    // A control below this one took the focus (scroll areas bring it into view).
    virtual void descendant_focused(Control& focused) { (void)focused; }
    // The pointer press this control held was taken away (a scroll area began to drag).
    virtual void pointer_cancelled() {}
    // Asked of the ancestors of a control that holds a pointer, for each move of that pointer:
    // true takes the pointer over (a scroll area dragged by touch), and the holder gets
    // pointer_cancelled().
    virtual bool wants_pointer_drag(const GuiEvent& event) {
        (void)event;
        return false;
    }

    // --- layout ---
    // Places the children; containers override.
    virtual void layout_children();
    void queue_layout();
    // The rectangle the parent offers: its size, or the canvas for a top-level control.
    Rect2 parent_area() const;
    bool is_top_level_control() const;
    // A top-level control laid out in window pixels, one unit a pixel, anchored to the whole
    // window, instead of on the scaled 1280 x 720 canvas.
    bool window_pixels() const { return _window_pixels; }
    void set_window_pixels(bool on);
    Control* parent_control() const;

    Signal<> resized;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> mouse_entered;
    Signal<> mouse_exited;

    void enter_tree() override;
    void exit_tree() override;

    // The GUI of the tree this control is in (null outside a tree).
    GuiSystem* gui() const;

    // Called by the GUI: the transform from interface units to canvas pixels of a top-level
    // control on the interface canvas.
    void set_canvas_transform(const Transform2D& t) { _canvas_xform = t; }

protected:
    // After the size changed (redraws by default).
    virtual void size_changed() {}
    void children_changed() override { queue_layout(); }
    void visibility_changed() override;
    // Places a child in `area` by its size flags (containers); `fill_x` / `fill_y` make it fill
    // that axis whatever its flags say.
    static void fit_child_in_rect(Control& child, Rect2 area, bool fill_x = false, bool fill_y = false);
    // Every visible control child in order.
    std::vector<Control*> visible_control_children() const;
    // Places a child by its anchors and offsets inside a parent of `parent_size`.
    void apply_anchors(Vec2 parent_size);

private:
    friend class GuiSystem;

    template <typename T>
    std::optional<T> lookup(const std::string& name, std::string_view type,
                            std::optional<T> (*get)(const Theme&, const std::string&, std::string_view)) const;
    std::vector<std::string> lookup_types(std::string_view type) const;

    Vec2 _size;
    double _anchor[4] = {0.0, 0.0, 0.0, 0.0};
    double _offset[4] = {0.0, 0.0, 0.0, 0.0};
    Vec2 _pivot;
    Vec2 _custom_min;
    int _flags_h = size_flags::FILL;
    int _flags_v = size_flags::FILL;
    double _stretch = 1.0;
    bool _clip = false;
    bool _window_pixels = false;
    FocusMode _focus_mode = FocusMode::NONE;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    std::string _tooltip;
    NodeRef<Control> _neighbors[4];
    std::shared_ptr<Theme> _theme;
    std::string _variation;
    std::unordered_map<std::string, Color> _color_overrides;
    std::unordered_map<std::string, int> _font_size_overrides;
    std::unordered_map<std::string, double> _constant_overrides;
    std::unordered_map<std::string, std::shared_ptr<const StyleBox>> _stylebox_overrides;
    Transform2D _canvas_xform;
    GuiSystem* _gui = nullptr;
};

}  // namespace zorps
