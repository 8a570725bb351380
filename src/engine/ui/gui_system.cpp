/*
 * Lays out the top-level controls of a scene tree and routes input to them, keeping track of
 * focus, hover, the open popup and the tooltip. Both gui_input() and frame_end() refresh the
 * canvas and run a pending layout first, since picking relies on current rectangles. Pointer
 * events are matched against a back-to-front list of controls, and the control that accepts a
 * press holds that pointer until release. Keys start at the focused control and climb its parents.
 * Controls are remembered through NodeRef, whose get() is tested for null before use.
 */
#include "engine/ui/gui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input_map.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/window_control.hpp"
#include "engine/ui/default_theme.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/tooltip_popup.hpp"

namespace zorps {

namespace {

// Index path from the root: compares as tree order.
std::vector<int> tree_path(const Node* n) {
    // The walk goes upwards, hence the reverse; the root itself adds no index. Vectors compare
    // element by element, so {0} sorts before {0, 2}, and both before {1}.
    std::vector<int> path;
    for (; n && n->parent(); n = n->parent()) path.push_back(n->index_in_parent());
    std::reverse(path.begin(), path.end());
    return path;
}

// The nearest canvas layer above the node decides; without one the node counts as layer 0.
int layer_of(const Node* n) {
    for (const Node* p = n->parent(); p; p = p->parent())
        if (const auto* layer = p->as_canvas_layer()) return layer->layer();
    return 0;
}

// Climbs until a canvas layer or a 2D node settles the matter. Controls are skipped before the 2D
// test, so a parent control cannot make its child count as world content.
bool sits_in_world(const Control& c) {
    for (const Node* p = c.parent(); p; p = p->parent()) {
        if (p->as_canvas_layer()) return false;
        if (dynamic_cast<const Control*>(p)) continue;
        if (p->as_node2d()) return true;
    }
    return false;
}

// Unlike layer_of(), this looks past the nearest layer: one hidden layer further up is enough to
// hide the node.
bool layer_shown(const Node* n) {
    for (const Node* p = n->parent(); p; p = p->parent())
        if (const auto* layer = p->as_canvas_layer(); layer && !layer->visible()) return false;
    return true;
}

// The two arrays are paired by index in route_key(), so their orders must match. If one event fits
// several actions, the earlier entry is tried first.
constexpr std::string_view NAV_ACTIONS[4] = {"ui_left", "ui_up", "ui_right", "ui_down"};
constexpr Side NAV_SIDES[4] = {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM};

}  // namespace

// Binds the extension to its tree on the way out. Until this, gui_input() or frame_end() has run,
// _tree may be null, which the other methods check for.
GuiSystem& GuiSystem::of(SceneTree& tree) {
    GuiSystem& g = tree.extension<GuiSystem>();
    g._tree = &tree;
    return g;
}

// Null while no tree is bound; the three action queries below then answer false.
InputMap* GuiSystem::input_map() const { return _tree ? &_tree->extension<InputMap>() : nullptr; }

bool GuiSystem::event_is_action_pressed(const InputEvent& event, std::string_view action, bool allow_echo) const {
    const InputMap* map = input_map();
    return map && map->event_is_action_pressed(event, action, allow_echo);
}

bool GuiSystem::event_is_action_released(const InputEvent& event, std::string_view action) const {
    const InputMap* map = input_map();
    return map && map->event_is_action_released(event, action);
}

bool GuiSystem::is_action_pressed(std::string_view action) const {
    const InputMap* map = input_map();
    return map && map->is_action_pressed(action);
}

// Built at the first request and kept, so the returned reference stays good as long as this object
// keeps its theme.
const Theme& GuiSystem::default_theme() const {
    if (!_default_theme) _default_theme = make_default_theme();
    return *_default_theme;
}

// --- registration and layout -------------------------------------------------------------------

void GuiSystem::register_control(Control* control) {
    // Nested controls are not listed, because layout_branch() and collect() reach them through
    // their parents.
    if (!control->is_top_level_control()) return;
    _top_level.emplace_back(control);
    _dirty = true;
}

void GuiSystem::unregister_control(Control* control) {
    // Dead references are swept out along with the control being removed.
    std::erase_if(_top_level, [&](const NodeRef<Control>& r) { return r.get() == nullptr || r.get() == control; });
    auto inside = [&](const NodeRef<Control>& r) {
        // Clearing covers the whole branch, so focus or hover on a deep child goes too. The
        // references are reset directly, without the exit signals that set_focus() and
        // set_hovered() send.
        const Control* c = r.get();
        return c && (c == control || control->is_ancestor_of(c));
    };
    if (inside(_focus)) _focus = {};
    if (inside(_hovered)) _hovered = {};
    if (inside(_popup)) _popup = {};
    // The entry stays in the map with an empty reference. Moves of that pointer therefore still
    // count as handled until its release erases the entry.
    for (auto& [key, held] : _held)
        if (inside(held)) held = {};
}

Vec2 GuiSystem::window_size() const { return _tree ? Viewport::of(*_tree).size() : DESIGN_SIZE; }

void GuiSystem::update_canvas() {
    if (!_tree) return;
    const Vec2 vp = Viewport::of(*_tree).size();
    // An unchanged size returns early and leaves _dirty alone, so calling this for each event does
    // not force a layout.
    if (vp == _viewport_size) return;
    _viewport_size = vp;
    // The smaller ratio fits the whole design area into the viewport, and the offset centres it.
    // The lower bound keeps the divisions by _scale finite when a viewport side is zero.
    _scale = std::max(1e-6, std::min(vp.x / DESIGN_SIZE.x, vp.y / DESIGN_SIZE.y));
    const Vec2 offset = (vp - DESIGN_SIZE * _scale) * 0.5;
    _canvas_xform = Transform2D::translation(offset) * Transform2D::from_parts({}, 0.0, {_scale, _scale});
    // The whole viewport in canvas units, margins included. If the design were 1000 x 500 and the
    // viewport 2000 x 2000, the scale would be 2, the offset {0, 500}, and this rectangle would
    // start at {0, -250} with size {1000, 1000}.
    _visible = Rect2{offset * (-1.0 / _scale), vp * (1.0 / _scale)};
    _dirty = true;
}

// Parent first, because laying out a container sets the rectangles its children then work from. A
// hidden child is skipped with its whole branch.
void GuiSystem::layout_branch(Control& control) {
    control.layout_children();
    for (const auto& child : control.children())
        if (auto* c = dynamic_cast<Control*>(child.get()); c && c->visible()) layout_branch(*c);
}

void GuiSystem::layout_now() {
    update_canvas();
    std::erase_if(_top_level, [](const NodeRef<Control>& r) { return r.get() == nullptr; });
    // Twice: a wrapped label learns its width in the first pass and its height from it in the
    // second.
    for (int pass = 0; pass < 2; ++pass) {
        // Cleared at the start of the pass, and again after the loop, so requests raised by the
        // layout itself do not cause another round.
        _dirty = false;
        // Iterates over a copy, so a control that registers or unregisters others during layout
        // cannot invalidate the loop.
        for (const NodeRef<Control>& ref : std::vector<NodeRef<Control>>(_top_level)) {
            Control* c = ref.get();
            if (c == nullptr || !c->is_inside_tree()) continue;
            const bool world = sits_in_world(*c);
            const bool pixels = !world && c->window_pixels();
            // World and window-pixel controls get the identity, others the canvas scale and
            // offset. This comes before the visibility test, so hidden controls also have the
            // current transform.
            c->set_canvas_transform(world || pixels ? Transform2D{} : _canvas_xform);
            if (!c->visible()) continue;
            // The anchor area must be in the same units as the transform above: the viewport for
            // pixel controls, the design size for canvas controls, and no area for world controls.
            c->apply_anchors(world ? Vec2{} : pixels ? _viewport_size : DESIGN_SIZE);
            layout_branch(*c);
        }
    }
    _dirty = false;
    // Compared with the size last announced, not the one before this pass: the frame may have
    // taken the new viewport size in before it asked for the layout. A resize that keeps the
    // shape leaves the visible area in canvas units as it was, yet screens laid out in window
    // pixels must hear of it.
    if (_tree != nullptr && _announced_viewport != _viewport_size) {
        // Stored before the signal, so a listener that triggers another layout does not set off
        // the same announcement again. _dirty is already cleared by now, so a layout requested by
        // a listener stays pending.
        _announced_viewport = _viewport_size;
        visible_area_changed.emit();
    }
}

void GuiSystem::frame_end(SceneTree& tree) {
    _tree = &tree;
    const double now = tree.now();
    // A negative _last_now means no earlier frame, and the first step is then 0 rather than the
    // whole clock value.
    const double dt = _last_now < 0.0 ? 0.0 : now - _last_now;
    _last_now = now;
    update_canvas();
    // Layout goes before the tooltip, which picks the control under the pointer from the new
    // rectangles.
    if (_dirty) layout_now();
    update_tooltip(dt);
}

// --- picking -----------------------------------------------------------------------------------

void GuiSystem::collect(Node& node, int layer, std::vector<Pick>& out, std::size_t& order, bool in_world) const {
    (void)in_world;
    auto* c = dynamic_cast<Control*>(&node);
    // Returning here drops the whole branch: children of a hidden or dying control, and anything
    // below a node that is not a control, are not collected through this path.
    if (c == nullptr || !c->visible() || c->is_queued_for_deletion()) return;
    // A parent is added before its children, so at equal z the children end up above it.
    out.push_back(Pick{c, layer, c->global_z_index(), order++});
    for (const auto& child : node.children()) collect(*child, layer, out, order, false);
}

// Lists the controls from back to front. control_at() reads the list from its end, while
// find_focus_neighbor() takes it as a set of candidates.
std::vector<GuiSystem::Pick> GuiSystem::pickable() const {
    struct Root {
        Control* c;
        int layer;
        std::vector<int> path;
    };
    std::vector<Root> roots;
    for (const NodeRef<Control>& ref : _top_level) {
        Control* c = ref.get();
        // World controls are left out, so they are neither hit by the pointer nor found by
        // directional focus search.
        if (c == nullptr || !c->is_inside_tree() || sits_in_world(*c) || !c->is_visible_in_tree() || !layer_shown(c))
            continue;
        roots.push_back(Root{c, layer_of(c), tree_path(c)});
    }
    // Lower layers come first, and tree order decides within a layer.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.path < b.path;
    });
    std::vector<Pick> out;
    std::size_t order = 0;
    for (const Root& r : roots) {
        // Marks where this root's picks begin, so sorting by z stays inside the root. Depths 0, 5,
        // 0 become 0, 0, 5, but a high z cannot lift a control above a later root.
        const std::size_t first = out.size();
        collect(*r.c, r.layer, out, order, false);
        // Within one root, depth follows z, then tree order, as it is drawn.
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                         [](const Pick& a, const Pick& b) { return a.z < b.z; });
    }
    return out;
}

Control* GuiSystem::control_at(Vec2 p) const {
    const std::vector<Pick> picks = pickable();
    // Backwards, so the topmost match wins. An ignoring control is passed over by itself; its
    // children are separate picks and can still be hit.
    for (auto it = picks.rbegin(); it != picks.rend(); ++it) {
        Control* c = it->control;
        if (c->mouse_filter() == MouseFilter::IGNORE) continue;
        if (!c->has_point(c->canvas_to_local(p))) continue;
        bool clipped = false;
        // A child that sticks out of a clipping ancestor is not hit there, so what lies beneath
        // gets the pointer.
        for (Control* a = c->parent_control(); a && !clipped; a = a->parent_control())
            if (a->clip_contents() && !a->has_point(a->canvas_to_local(p))) clipped = true;
        if (!clipped) return c;
    }
    return nullptr;
}

bool GuiSystem::is_point_over_gui(Vec2 p) const {
    // A control that does not stop the pointer leaves the answer to its parents, so a label inside
    // a stopping panel still counts as GUI.
    for (Control* c = control_at(p); c; c = c->parent_control())
        if (c->mouse_filter() == MouseFilter::STOP) return true;
    return false;
}

// --- focus -------------------------------------------------------------------------------------

void GuiSystem::set_focus(Control* control) {
    // Null clears the focus, and focusing the same control again sends no signals. _focus changes
    // before the signals, so handlers already see the new owner; the old control hears first, then
    // the new one, then its ancestors from the nearest up.
    Control* old = _focus.get();
    if (old == control) return;
    _focus = NodeRef<Control>(control);
    if (old) {
        old->queue_redraw();
        old->focus_exited.emit();
    }
    if (control) {
        control->queue_redraw();
        control->focus_entered.emit();
        for (Control* a = control->parent_control(); a; a = a->parent_control()) a->descendant_focused(*control);
    }
}

Control* GuiSystem::find_focus_neighbor(const Control& from, Side side) const {
    // A neighbour set by hand wins if it can take focus; otherwise the position of the controls
    // decides.
    if (Control* n = from.focus_neighbor(side); n && n->can_take_focus()) return n;
    // The search stays within the topmost parent control of the start, so navigation does not jump
    // into a separate screen or popup root.
    const Control* root = &from;
    while (const Control* p = root->parent_control()) root = p;
    const Vec2 dir = side == Side::LEFT ? Vec2{-1, 0} : side == Side::RIGHT ? Vec2{1, 0} : side == Side::TOP ? Vec2{0, -1} : Vec2{0, 1};
    const Rect2 fr = from.canvas_rect();
    const Vec2 fc = fr.center();
    Control* best = nullptr;
    double best_score = 1e300;
    for (const Pick& pick : pickable()) {
        Control* c = pick.control;
        if (c == &from || c->focus_mode() != FocusMode::ALL || !c->can_take_focus()) continue;
        if (root != c && !root->is_ancestor_of(c)) continue;
        const Rect2 r = c->canvas_rect();
        const Vec2 d = r.center() - fc;
        // Distance between centres, split into the part along the direction and the part sideways
        // to it. Controls level with or behind the start, up to half a unit ahead, are dropped.
        const double along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5) continue;
        const double across = std::abs(d.x * dir.y - d.y * dir.x);
        // Overlap across the direction is preferred: rows and columns read as such.
        const bool overlaps = dir.x != 0.0 ? (r.position.y < fr.end().y && fr.position.y < r.end().y)
                                           : (r.position.x < fr.end().x && fr.position.x < r.end().x);
        // The lowest score wins. Going right, a control 100 ahead and 40 off that overlaps the row
        // scores 100 + 20 = 120, and beats one 60 ahead and 40 off without overlap, at 60 + 120 =
        // 180.
        const double score = along + across * (overlaps ? 0.5 : 3.0);
        if (score < best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

void GuiSystem::set_hovered(Control* c) {
    Control* old = _hovered.get();
    if (old == c) return;
    _hovered = NodeRef<Control>(c);
    // A new target starts the tooltip delay afresh. As with focus, the state is updated before the
    // signals go out.
    _hover_time = 0.0;
    if (old) {
        old->queue_redraw();
        old->mouse_exited.emit();
    }
    if (c) {
        c->queue_redraw();
        c->mouse_entered.emit();
    }
}

// --- routing -----------------------------------------------------------------------------------

bool GuiSystem::gui_input(SceneTree& tree, const InputEvent& event) {
    _tree = &tree;
    update_canvas();
    if (_dirty) layout_now();
    GuiEvent ev;
    ev.raw = &event;
    switch (event.type) {
        case InputEvent::Type::MouseButton:
            // A mouse event made from a touch is not routed a second time; it repeats the answer
            // given to the last touch press or release.
            if (event.device == InputEvent::FROM_TOUCH) return _last_touch_swallowed;
            ev.kind = event.pressed ? GuiEvent::Kind::POINTER_DOWN : GuiEvent::Kind::POINTER_UP;
            ev.button = event.button;
            ev.canvas_position = event.position;
            return route_pointer(ev);
        case InputEvent::Type::MouseMotion:
            if (event.device == InputEvent::FROM_TOUCH) return _last_touch_swallowed;
            ev.kind = GuiEvent::Kind::POINTER_MOVE;
            ev.button_mask = event.button_mask;
            ev.canvas_position = event.position;
            ev.relative = event.relative;
            return route_pointer(ev);
        case InputEvent::Type::MouseWheel:
            ev.kind = GuiEvent::Kind::WHEEL;
            ev.canvas_position = event.position;
            ev.wheel = event.wheel;
            return route_pointer(ev);
        case InputEvent::Type::Touch:
            ev.kind = event.pressed ? GuiEvent::Kind::POINTER_DOWN : GuiEvent::Kind::POINTER_UP;
            ev.touch = true;
            ev.pointer = event.touch_index;
            ev.canvas_position = event.position;
            _last_touch_swallowed = route_pointer(ev);
            return _last_touch_swallowed;
        case InputEvent::Type::TouchDrag:
            ev.kind = GuiEvent::Kind::POINTER_MOVE;
            ev.touch = true;
            ev.pointer = event.touch_index;
            // A drag implies a finger on the screen, which counts as the left button held.
            ev.button_mask = 1;
            ev.canvas_position = event.position;
            ev.relative = event.relative;
            return route_pointer(ev);
        default:
            // Remaining event types go to the focused control, which reads the details from
            // ev.raw.
            ev.kind = GuiEvent::Kind::KEY;
            return route_key(ev);
    }
}

bool GuiSystem::route_pointer(GuiEvent ev) {
    // The touch flag is part of the key, because the mouse and the first finger can both have
    // index 0.
    const std::pair<bool, int> key{ev.touch, ev.pointer};
    const Vec2 p = ev.canvas_position;
    // Kept in canvas pixels and replaced by the next press, so later moves and the release can be
    // measured against where the pointer went down.
    if (ev.kind == GuiEvent::Kind::POINTER_DOWN) _press_at[key] = p;
    if (auto it = _press_at.find(key); it != _press_at.end()) ev.press_origin = it->second;
    // Rewrites ev for one control and must run again before another control sees it. The motion is
    // read from the raw event, so repeated calls do not compound, and it is turned without
    // translation: at scale 2, a motion of 10 pixels becomes 5 local units.
    auto localise = [&](Control& c) {
        const Transform2D inv = c.global_transform().affine_inverse();
        ev.position = inv.xform(p);
        ev.relative = inv.basis_xform(ev.raw->relative);
    };
    switch (ev.kind) {
        case GuiEvent::Kind::POINTER_DOWN: {
            // While a control holds the pointer, a further press, such as a second mouse button,
            // goes straight to it without picking or a change of focus.
            if (auto it = _held.find(key); it != _held.end()) {
                if (Control* held = it->second.get()) {
                    localise(*held);
                    held->gui_input(ev);
                    return true;
                }
            }
            Control* hit = control_at(p);
            // A press outside the open popup closes it and does nothing else. It is marked as
            // swallowed so that its release is kept from the game as well.
            if (Control* pop = _popup.get(); pop && pop->is_visible_in_tree() && hit != pop && !pop->is_ancestor_of(hit)) {
                pop->hide();
                _popup = {};
                _swallowed[key] = true;
                return true;
            }
            if (hit == nullptr) {
                // A left press on empty space drops the focus, yet is still reported as unhandled
                // so the game can use it.
                if (ev.button == 1) set_focus(nullptr);
                return false;
            }
            if (ev.button == 1) {
                // Focus goes to the nearest control that can take it, starting at the hit one. A
                // stopping control is tried before it ends the climb. This runs before delivery,
                // so the handler sees the focus already moved.
                for (Control* c = hit; c; c = c->parent_control()) {
                    if (c->focus_mode() != FocusMode::NONE && c->can_take_focus()) {
                        set_focus(c);
                        break;
                    }
                    if (c->mouse_filter() == MouseFilter::STOP) break;
                }
            }
            for (Control* c = hit; c; c = c->parent_control()) {
                if (c->mouse_filter() == MouseFilter::IGNORE) continue;
                localise(*c);
                // The first control to accept the press becomes the holder and receives this
                // pointer's moves and release.
                if (c->gui_input(ev)) {
                    _held[key] = NodeRef<Control>(c);
                    _swallowed[key] = true;
                    return true;
                }
                // Stopping without accepting swallows the press but sets no holder: later moves
                // are reported as unhandled, while the release is still swallowed.
                if (c->mouse_filter() == MouseFilter::STOP) {
                    _swallowed[key] = true;
                    return true;
                }
            }
            return false;
        }
        case GuiEvent::Kind::POINTER_MOVE: {
            // Fingers do not hover, so touch moves leave the hover state as it is.
            if (!ev.touch) set_hovered(control_at(p));
            auto it = _held.find(key);
            if (it == _held.end()) return false;
            Control* held = it->second.get();
            // The holder went away during the drag; its moves stay swallowed until the release.
            if (held == nullptr) return true;
            // An ancestor may claim the drag, the nearest one asked first. The old holder is told
            // that its pointer is cancelled, and the new one gets this same move and what follows.
            for (Control* a = held->parent_control(); a; a = a->parent_control()) {
                localise(*a);
                if (a->wants_pointer_drag(ev)) {
                    held->pointer_cancelled();
                    it->second = NodeRef<Control>(a);
                    held = a;
                    break;
                }
            }
            // Needed again, because the loop above left ev in the units of an ancestor.
            localise(*held);
            held->gui_input(ev);
            return true;
        }
        case GuiEvent::Kind::POINTER_UP: {
            // Both records are taken out of the maps before the control is called, so its handler
            // runs with the pointer already free.
            NodeRef<Control> held;
            if (auto it = _held.find(key); it != _held.end()) {
                held = it->second;
                _held.erase(it);
            }
            bool swallowed = false;
            if (auto it = _swallowed.find(key); it != _swallowed.end()) {
                swallowed = it->second;
                _swallowed.erase(it);
            }
            if (Control* c = held.get()) {
                localise(*c);
                c->gui_input(ev);
                return true;
            }
            // Without a holder, the release is handled just as its press was, so the game does not
            // see half a click.
            return swallowed;
        }
        case GuiEvent::Kind::WHEEL: {
            // The wheel climbs past controls that do not scroll (buttons in a list), and is kept
            // from the game when any of them stops the pointer.
            bool stopped = false;
            for (Control* c = control_at(p); c; c = c->parent_control()) {
                if (c->mouse_filter() == MouseFilter::IGNORE) continue;
                localise(*c);
                if (c->gui_input(ev)) return true;
                stopped = stopped || c->mouse_filter() == MouseFilter::STOP;
            }
            return stopped;
        }
        case GuiEvent::Kind::KEY:
            break;
    }
    return false;
}

bool GuiSystem::route_key(GuiEvent ev) {
    Control* f = _focus.get();
    // The focused control may have been hidden or disabled since it got the focus, so it is
    // dropped before the key reaches it.
    if (f && !f->can_take_focus()) {
        set_focus(nullptr);
        f = nullptr;
    }
    if (f == nullptr) return false;
    for (Control* c = f; c; c = c->parent_control())
        if (c->gui_input(ev)) return true;
    // Navigation runs after the focused control and its parents have declined the key, so a
    // control that uses the arrow keys itself keeps them. Echoes are accepted, so holding a key
    // keeps moving. With no neighbour on that side the event remains unhandled.
    for (int i = 0; i < 4; ++i) {
        if (!event_is_action_pressed(*ev.raw, NAV_ACTIONS[i], true)) continue;
        if (Control* next = find_focus_neighbor(*f, NAV_SIDES[i])) {
            set_focus(next);
            return true;
        }
    }
    return false;
}

// --- text --------------------------------------------------------------------------------------

std::string GuiSystem::clipboard_text() const {
    // Without a window the text lives in _memory_clipboard, so copy and paste still work within
    // the program.
    if (_tree && _tree->window()) return _tree->window()->clipboard_text();
    return _memory_clipboard;
}

void GuiSystem::set_clipboard_text(const std::string& text) {
    if (_tree && _tree->window()) _tree->window()->set_clipboard_text(text);
    else _memory_clipboard = text;
}

void GuiSystem::set_text_input(bool on) {
    if (_tree && _tree->window()) _tree->window()->set_text_input(on);
}

// --- tooltip -----------------------------------------------------------------------------------

bool GuiSystem::tooltip_visible() const { return _tooltip_layer.get() != nullptr && !_tooltip_text.empty(); }

void GuiSystem::update_tooltip(double dt) {
    // The hovered control may have been hidden or covered since the pointer last moved (a
    // panel closed by its own button, a card opened over it): a tooltip belongs to what is
    // under the pointer now.
    if (Control* was = _hovered.get(); was != nullptr && !was->tooltip_text().empty() && _tree != nullptr) {
        // Picks again at the current pointer position, though just for a hovered control that has
        // tooltip text. If another control is found there, set_hovered() restarts the delay.
        Control* now = was->is_visible_in_tree() ? control_at(Viewport::of(*_tree).pointer_position()) : nullptr;
        if (now != was) set_hovered(now != nullptr && now->is_visible_in_tree() ? now : nullptr);
    }
    Control* h = _hovered.get();
    const std::string want = h ? h->tooltip_text() : std::string();
    if (!want.empty()) _hover_time += dt;
    const bool show = !want.empty() && _hover_time >= TOOLTIP_DELAY;
    if (!show) {
        // The layer is freed later through the queue, but the reference is cleared at once, so
        // tooltip_visible() turns false right away.
        if (Node* layer = _tooltip_layer.get()) layer->queue_free();
        _tooltip_layer = {};
        _tooltip_text.clear();
        return;
    }
    // An unchanged text leaves the popup where it is, so it does not follow the pointer. A changed
    // text on the same control is rebuilt at once, since the delay has already passed.
    if (_tooltip_layer.get() != nullptr && _tooltip_text == want) return;
    if (Node* layer = _tooltip_layer.get()) layer->queue_free();
    if (!_tree) return;
    auto* layer = _tree->root().emplace_child<CanvasLayer>("GuiTooltip", TooltipPopup::LAYER);
    auto* popup = layer->emplace_child<TooltipPopup>(want);
    // In the units of the control that asked for it.
    const Control* root = h;
    while (root->parent_control() != nullptr) root = root->parent_control();
    // The topmost parent decides the units, because layout_now() picks the transform for that
    // control and its children inherit it.
    const bool pixels = root->window_pixels() && !sits_in_world(*root);
    popup->set_window_pixels(pixels);
    const Transform2D to_canvas = pixels ? Transform2D{} : _canvas_xform;
    // Turns window pixels into the popup's units: at scale 2 with no offset, a pointer at 200 is
    // placed at 100. The bounds passed below must be in these same units.
    const Vec2 at = to_canvas.affine_inverse().xform(Viewport::of(*_tree).pointer_position());
    popup->place_near(at, pixels ? Rect2{{}, _viewport_size} : _visible);
    _tooltip_layer = NodeRef<Node>(layer);
    _tooltip_text = want;
}

}  // namespace zorps
