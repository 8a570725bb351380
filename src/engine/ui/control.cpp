/*
 * Gives a node a rectangle placed by anchors and offsets or by a container, and resolves its focus
 * and theme values. Setters for anchors, offsets and size flags store the value and ask the
 * GuiSystem for a layout; layout_children() then places the children, and a child whose size
 * changed hears of it through size_changed() and then resized. The methods here that set a size
 * hold it at or above combined_minimum_size(). The link to the GuiSystem lasts from enter_tree()
 * to exit_tree(); without it, layout requests and focus calls do nothing.
 */
#include "engine/ui/control.hpp"

#include <algorithm>

#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/theme.hpp"

namespace zorps {

Control::Control(std::string name) : Node2D(std::move(name)) {}

Control::~Control() = default;

GuiSystem* Control::gui() const { return _gui; }

void Control::enter_tree() {
    // Comes first, because layout requests, focus and hover all go through this pointer.
    _gui = &GuiSystem::of(*tree());
    _gui->register_control(this);
    _gui->queue_layout();
}

void Control::exit_tree() {
    if (_gui) {
        _gui->unregister_control(this);
        // Asks for a layout while the pointer is still set, so that the siblings can take up the
        // room left behind.
        _gui->queue_layout();
    }
    _gui = nullptr;
}

void Control::queue_layout() {
    // Changes made outside a tree are not lost: enter_tree() queues the layout that picks them up.
    if (!_gui) return;
    // A change inside a hidden branch shows nowhere; showing the branch again lays it out.
    for (const Control* c = this; c != nullptr; c = c->parent_control())
        if (!c->visible()) return;
    _gui->queue_layout();
}

// Null when the parent is not a control, which ends every walk up the ancestors here. A plain node
// between two controls therefore cuts the inner one off from the outer one's themes and layout.
Control* Control::parent_control() const { return dynamic_cast<Control*>(parent()); }

bool Control::is_top_level_control() const { return parent_control() == nullptr; }

// --- placement ---------------------------------------------------------------------------------

Transform2D Control::transform() const {
    const Vec2 s = scale();
    // Reads from right to left: the pivot moves to the origin, scale and rotation apply there,
    // then it goes back. With position (10, 10), pivot (50, 50) and scale 2, the corner (0, 0)
    // lands on (-40, -40) while the pivot stays at (60, 60).
    Transform2D t = Transform2D::translation(Node2D::position() + _pivot);
    if (rotation() != 0.0 || s != Vec2{1.0, 1.0}) t = t * Transform2D::from_parts({}, rotation(), s);
    t = t * Transform2D::translation(-_pivot);
    return _canvas_xform * t;
}

bool Control::clips_children(Rect2& local_rect) const {
    // With clipping off, local_rect is left as the caller had it.
    if (!_clip) return false;
    local_rect = Rect2{{}, _size};
    return true;
}

Rect2 Control::canvas_rect() const {
    const Transform2D g = global_transform();
    Rect2 box{g.xform({}), {}};
    // All four corners are needed, since rotation can make any of them the outermost.
    box = box.expand(g.xform({_size.x, 0.0}));
    box = box.expand(g.xform({0.0, _size.y}));
    return box.expand(g.xform(_size));
}

Rect2 Control::parent_area() const {
    if (const Control* p = parent_control()) return Rect2{{}, p->size()};
    // A 2D world node offers no area, so anchors multiply zero and the offsets alone place the
    // control.
    if (parent() != nullptr && parent()->as_node2d()) return {};
    if (_window_pixels && _gui != nullptr) return Rect2{{}, _gui->window_size()};
    return Rect2{{}, GuiSystem::DESIGN_SIZE};
}

void Control::set_window_pixels(bool on) {
    if (on == _window_pixels) return;
    _window_pixels = on;
    queue_layout();
}

void Control::set_position(Vec2 p) {
    const Vec2 ps = parent_area().size;
    // Named with its class because this method hides the base one; a plain call would recurse.
    Node2D::set_position(p);
    // Solves apply_anchors() backwards, so the next layout gives the same rectangle. With both
    // side anchors at 1 in a parent 800 wide, x 700 and width 80 give a left offset of -100 and a
    // right offset of -20.
    _offset[0] = p.x - _anchor[0] * ps.x;
    _offset[1] = p.y - _anchor[1] * ps.y;
    _offset[2] = p.x + _size.x - _anchor[2] * ps.x;
    _offset[3] = p.y + _size.y - _anchor[3] * ps.y;
}

void Control::set_size(Vec2 s) {
    const Vec2 min = combined_minimum_size();
    s = Vec2{std::max(s.x, min.x), std::max(s.y, min.y)};
    const Vec2 ps = parent_area().size;
    // Only the right and bottom offsets move, so the top left corner stays. They are written
    // before the early return because they can disagree with an unchanged size, as when the
    // minimum size had overruled them.
    _offset[2] = Node2D::position().x + s.x - _anchor[2] * ps.x;
    _offset[3] = Node2D::position().y + s.y - _anchor[3] * ps.y;
    if (s == _size) return;
    _size = s;
    queue_redraw();
    queue_layout();
    // The subclass hook runs before the listeners, so they find the control already adjusted.
    size_changed();
    resized.emit();
}

void Control::set_anchor(Side side, double value) {
    _anchor[static_cast<int>(side)] = value;
    queue_layout();
}

void Control::set_offset(Side side, double value) {
    _offset[static_cast<int>(side)] = value;
    queue_layout();
}

void Control::set_anchors(double left, double top, double right, double bottom) {
    _anchor[0] = left, _anchor[1] = top, _anchor[2] = right, _anchor[3] = bottom;
    queue_layout();
}

void Control::set_offsets(double left, double top, double right, double bottom) {
    _offset[0] = left, _offset[1] = top, _offset[2] = right, _offset[3] = bottom;
    queue_layout();
}

namespace {

// Anchor fractions for the left, top, right and bottom edges. Equal fractions on an axis pin it to
// a point; different ones stretch it with the parent.
struct PresetAnchors {
    double l, t, r, b;
};

PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TOP_LEFT: return {0, 0, 0, 0};
        case LayoutPreset::TOP_RIGHT: return {1, 0, 1, 0};
        case LayoutPreset::BOTTOM_LEFT: return {0, 1, 0, 1};
        case LayoutPreset::BOTTOM_RIGHT: return {1, 1, 1, 1};
        case LayoutPreset::CENTER_LEFT: return {0, 0.5, 0, 0.5};
        case LayoutPreset::CENTER_TOP: return {0.5, 0, 0.5, 0};
        case LayoutPreset::CENTER_RIGHT: return {1, 0.5, 1, 0.5};
        case LayoutPreset::CENTER_BOTTOM: return {0.5, 1, 0.5, 1};
        case LayoutPreset::CENTER: return {0.5, 0.5, 0.5, 0.5};
        case LayoutPreset::LEFT_WIDE: return {0, 0, 0, 1};
        case LayoutPreset::TOP_WIDE: return {0, 0, 1, 0};
        case LayoutPreset::RIGHT_WIDE: return {1, 0, 1, 1};
        case LayoutPreset::BOTTOM_WIDE: return {0, 1, 1, 1};
        case LayoutPreset::VCENTER_WIDE: return {0, 0.5, 1, 0.5};
        case LayoutPreset::HCENTER_WIDE: return {0.5, 0, 0.5, 1};
        case LayoutPreset::FULL_RECT: return {0, 0, 1, 1};
    }
    // Reached only by a value outside the enum, which then acts as TOP_LEFT.
    return {0, 0, 0, 0};
}

}  // namespace

void Control::set_anchors_preset(LayoutPreset preset) {
    const PresetAnchors a = preset_anchors(preset);
    set_anchors(a.l, a.t, a.r, a.b);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, double margin) {
    set_anchors_preset(preset);
    // Read once, at the time of the call: content that changes later does not move these offsets.
    const Vec2 m = combined_minimum_size();
    // Along each axis: stretched between the anchors with the margin, or the minimum size
    // placed at the anchor (start, centre or end).
    auto axis = [&](double a0, double a1, double size, double& o0, double& o1) {
        if (a0 != a1) {
            o0 = margin;
            o1 = -margin;
        } else if (a0 == 0.0) {
            o0 = margin;
            o1 = margin + size;
        } else if (a0 == 1.0) {
            // Measured back from the far edge: size 100 with margin 10 gives offsets -110 and -10.
            o0 = -margin - size;
            o1 = -margin;
        } else {
            // A centred control ignores the margin.
            o0 = -size * 0.5;
            o1 = size * 0.5;
        }
    };
    axis(_anchor[0], _anchor[2], m.x, _offset[0], _offset[2]);
    axis(_anchor[1], _anchor[3], m.y, _offset[1], _offset[3]);
    queue_layout();
}

void Control::apply_anchors(Vec2 ps) {
    // Each edge is its anchor's share of the parent plus its offset. In a parent 800 wide, two
    // anchors of 0.5 with offsets -50 and 50 give edges at 350 and 450.
    const double l = _anchor[0] * ps.x + _offset[0];
    const double t = _anchor[1] * ps.y + _offset[1];
    const double r = _anchor[2] * ps.x + _offset[2];
    const double b = _anchor[3] * ps.y + _offset[3];
    const Vec2 min = combined_minimum_size();
    Node2D::set_position({l, t});
    // Edges that cross or lie too close give way to the minimum size, which extends the rectangle
    // right and down from its top left corner.
    const Vec2 s{std::max(r - l, min.x), std::max(b - t, min.y)};
    // Unlike set_size(), this queues no layout itself, since layout_children() calls it while
    // placing the children.
    if (s != _size) {
        _size = s;
        queue_redraw();
        size_changed();
        resized.emit();
    }
}

void Control::fit_child_in_rect(Control& child, Rect2 area, bool fill_x, bool fill_y) {
    const Vec2 min = child.combined_minimum_size();
    Vec2 pos = area.position;
    Vec2 size = area.size;
    auto axis = [](int flags, double start, double avail, double need, double& out_pos, double& out_size) {
        // FILL wins over the shrink flags when both are set, and may exceed the area if the
        // minimum does. Otherwise the child keeps its minimum: a need of 40 in 100 starts 30 in
        // with SHRINK_CENTER, 60 in with SHRINK_END and at 0 with neither.
        if (flags & size_flags::FILL) {
            out_pos = start;
            out_size = std::max(avail, need);
            return;
        }
        out_size = need;
        if (flags & size_flags::SHRINK_CENTER) out_pos = start + std::floor((avail - need) * 0.5);
        else if (flags & size_flags::SHRINK_END) out_pos = start + avail - need;
        else out_pos = start;
    };
    axis(fill_x ? size_flags::FILL : child._flags_h, area.position.x, area.size.x, min.x, pos.x, size.x);
    axis(fill_y ? size_flags::FILL : child._flags_v, area.position.y, area.size.y, min.y, pos.y, size.y);
    // The child's offsets are not rewritten here, unlike in set_position().
    child.Node2D::set_position(pos);
    if (size != child._size) {
        child._size = size;
        child.queue_redraw();
        child.size_changed();
        child.resized.emit();
    }
}

std::vector<Control*> Control::visible_control_children() const {
    // Controls queued for deletion are passed over, so they take no room while they wait.
    std::vector<Control*> out;
    for (const auto& c : children())
        if (auto* ctl = dynamic_cast<Control*>(c.get()); ctl && ctl->visible() && !ctl->is_queued_for_deletion())
            out.push_back(ctl);
    return out;
}

void Control::layout_children() {
    // Hidden children are placed too, unlike in containers that go by visible_control_children().
    for (const auto& c : children())
        if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->apply_anchors(_size);
}

// --- sizes -------------------------------------------------------------------------------------

void Control::set_custom_minimum_size(Vec2 s) {
    if (s == _custom_min) return;
    _custom_min = s;
    queue_layout();
}

Vec2 Control::combined_minimum_size() const {
    const Vec2 own = get_minimum_size();
    // The larger value wins on each axis, so a custom minimum can raise what the content needs but
    // not lower it.
    return {std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y)};
}

void Control::set_size_flags_horizontal(int f) {
    _flags_h = f;
    queue_layout();
}

void Control::set_size_flags_vertical(int f) {
    _flags_v = f;
    queue_layout();
}

void Control::set_stretch_ratio(double r) {
    // A negative ratio counts as zero, so it cannot turn a share of the spare room negative.
    _stretch = std::max(0.0, r);
    queue_layout();
}

// --- focus -------------------------------------------------------------------------------------

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    // A control that may no longer hold the focus gives it up at once.
    if (m == FocusMode::NONE && has_focus()) release_focus();
}

bool Control::has_focus() const { return _gui && _gui->focus_owner() == this; }

void Control::grab_focus() {
    // Only NONE refuses; a CLICK control can still be focused from code.
    if (_gui && _focus_mode != FocusMode::NONE) _gui->set_focus(this);
}

void Control::release_focus() {
    // The test keeps this from taking the focus away from another control.
    if (has_focus()) _gui->set_focus(nullptr);
}

void Control::set_focus_neighbor(Side side, Control* other) { _neighbors[static_cast<int>(side)] = NodeRef<Control>(other); }

Control* Control::focus_neighbor(Side side) const { return _neighbors[static_cast<int>(side)].get(); }

bool Control::can_take_focus() const { return _focus_mode != FocusMode::NONE && is_inside_tree() && is_visible_in_tree(); }

// Asks the GUI directly, because queue_layout() would stop at the control that has just been
// hidden.
void Control::visibility_changed() {
    // Always: the branch that just hid leaves room its neighbours take.
    if (_gui) _gui->queue_layout();
    if (visible() || !_gui) return;
    // The focus may sit on this control or anywhere below it; left there, keys would go to
    // something nobody sees.
    if (Control* f = _gui->focus_owner(); f && (f == this || is_ancestor_of(f))) _gui->set_focus(nullptr);
}

bool Control::is_hovered() const { return _gui && _gui->hovered() == this; }

// --- theme -------------------------------------------------------------------------------------

void Control::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    queue_layout();
    queue_redraw();
}

void Control::set_theme_type_variation(std::string v) {
    _variation = std::move(v);
    queue_layout();
    queue_redraw();
}

void Control::add_theme_color_override(const std::string& name, Color c) {
    _color_overrides[name] = c;
    // A colour does not change any size, so this override needs no layout.
    queue_redraw();
}

void Control::add_theme_font_size_override(const std::string& name, int size) {
    // The same size again changes nothing on screen: no layout for it.
    if (auto it = _font_size_overrides.find(name); it != _font_size_overrides.end() && it->second == size) return;
    _font_size_overrides[name] = size;
    queue_layout();
    queue_redraw();
}

void Control::add_theme_constant_override(const std::string& name, double value) {
    if (auto it = _constant_overrides.find(name); it != _constant_overrides.end() && it->second == value) return;
    _constant_overrides[name] = value;
    queue_layout();
    queue_redraw();
}

void Control::add_theme_stylebox_override(const std::string& name, std::shared_ptr<const StyleBox> box) {
    _stylebox_overrides[name] = std::move(box);
    queue_layout();
    queue_redraw();
}

void Control::remove_theme_overrides() {
    _color_overrides.clear();
    _font_size_overrides.clear();
    _constant_overrides.clear();
    _stylebox_overrides.clear();
    queue_layout();
    queue_redraw();
}

// Lists the type names to try, best first. A type named by the caller stands alone, without the
// variation or the class types.
std::vector<std::string> Control::lookup_types(std::string_view type) const {
    std::vector<std::string> out;
    if (!type.empty()) {
        out.emplace_back(type);
        return out;
    }
    if (!_variation.empty()) {
        // The variation, then its bases as any theme up the branch declares them.
        std::string v = _variation;
        // Eight steps at most, so variations that name each other as bases cannot loop for ever.
        for (int guard = 0; !v.empty() && guard < 8; ++guard) {
            out.push_back(v);
            std::string base;
            // The nearest theme that names a base decides, and finding none ends the chain.
            for (const Control* c = this; c && base.empty(); c = c->parent_control())
                if (c->_theme) base = c->_theme->variation_base(v);
            v = base;
        }
    }
    for (std::string_view t : theme_types()) out.emplace_back(t);
    return out;
}

// get is a plain function pointer, so the lambdas passed in must capture nothing.
template <typename T>
std::optional<T> Control::lookup(const std::string& name, std::string_view type,
                                 std::optional<T> (*get)(const Theme&, const std::string&, std::string_view)) const {
    const std::vector<std::string> types = lookup_types(type);
    // Nearness outranks type: a value for "Button" in a close theme beats one for "CheckButton" in
    // a theme further up.
    for (const Control* c = this; c; c = c->parent_control()) {
        if (!c->_theme) continue;
        for (const std::string& t : types)
            if (auto v = get(*c->_theme, name, t)) return v;
    }
    // Outside a tree there is no default theme to ask, and the getters use their fixed fallbacks.
    if (_gui) {
        for (const std::string& t : types)
            if (auto v = get(_gui->default_theme(), name, t)) return v;
    }
    return std::nullopt;
}

Color Control::get_theme_color(const std::string& name, std::string_view type) const {
    // Overrides count only when the caller names no type. They serve this control alone; the walk
    // up the ancestors reads their themes, not their overrides.
    if (type.empty())
        if (auto it = _color_overrides.find(name); it != _color_overrides.end()) return it->second;
    auto v = lookup<Color>(name, type, [](const Theme& th, const std::string& n, std::string_view t) {
        return th.color(n, t);
    });
    return v.value_or(colors::WHITE);
}

int Control::get_theme_font_size(const std::string& name, std::string_view type) const {
    if (type.empty())
        if (auto it = _font_size_overrides.find(name); it != _font_size_overrides.end()) return it->second;
    auto v = lookup<int>(name, type, [](const Theme& th, const std::string& n, std::string_view t) {
        return th.font_size(n, t);
    });
    if (v) return *v;
    // When no theme has a size under this name, the nearest positive default size up the branch
    // serves, and 16 after that.
    for (const Control* c = this; c; c = c->parent_control())
        if (c->_theme && c->_theme->default_font_size() > 0) return c->_theme->default_font_size();
    return 16;
}

double Control::get_theme_constant(const std::string& name, std::string_view type) const {
    if (type.empty())
        if (auto it = _constant_overrides.find(name); it != _constant_overrides.end()) return it->second;
    auto v = lookup<double>(name, type, [](const Theme& th, const std::string& n, std::string_view t) {
        return th.constant(n, t);
    });
    // A constant set nowhere reads as zero, the same as one set to zero.
    return v.value_or(0.0);
}

std::shared_ptr<const StyleBox> Control::get_theme_stylebox(const std::string& name, std::string_view type) const {
    // An override holding null is returned as it is, and so hides the box a theme would give.
    if (type.empty())
        if (auto it = _stylebox_overrides.find(name); it != _stylebox_overrides.end()) return it->second;
    auto v = lookup<std::shared_ptr<const StyleBox>>(
        name, type, [](const Theme& th, const std::string& n, std::string_view t) { return th.stylebox(n, t); });
    return v.value_or(nullptr);
}

bool Control::has_theme_stylebox(const std::string& name, std::string_view type) const {
    // Follows the same lookup, so a null override makes this false even where a theme has the box.
    return get_theme_stylebox(name, type) != nullptr;
}

}  // namespace zorps
