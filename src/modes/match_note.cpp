/*
 * Builds a mode's on-screen note as a small node tree: a canvas layer shared by the match's notes,
 * a padded plate in it, and the wrapped label inside the plate. The plate is fully sized and
 * filled before it joins the layer, because it works out its position from its size as it enters
 * the tree and again whenever the visible area changes.
 */
#include "modes/match_note.hpp"

#include <memory>

#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/style_box_flat.hpp"

namespace zorps {

namespace {

constexpr Color PLATE_FILL{0.02, 0.05, 0.03, 0.82};
constexpr Color PLATE_RIM{0.45, 0.8, 0.5, 0.7};

// The plate keeps its place on the visible area as the window changes.
class NotePlate : public Panel {
public:
    explicit NotePlate(std::string name) : Panel(std::move(name)) {}
    void enter_tree() override {
        Panel::enter_tree();
        GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] { place(); });
        place();
    }
    void place() {
        if (!is_inside_tree()) return;
        const Rect2 v = GuiSystem::of(*tree()).visible_rect();
        // Centres the plate and lifts it off the bottom: on a 1280 by 720 area at the origin, a
        // 424 by 96 plate lands at (428, 518).
        set_position({v.center().x - size().x * 0.5, v.end().y - MatchNote::BOTTOM_GAP - size().y});
    }
};

}  // namespace

Label* MatchNote::add_to(Node& match) const {
    // A second note reuses the layer the first one made.
    auto* layer = match.get_node<CanvasLayer>(LAYER_NAME);
    if (layer == nullptr) layer = match.add_child(std::make_unique<CanvasLayer>(LAYER_NAME, LAYER));
    auto plate = std::make_unique<NotePlate>(name + "Plate");
    plate->set_mouse_filter(MouseFilter::IGNORE);
    plate->add_theme_stylebox_override("panel", StyleBoxFlat::make(PLATE_FILL, PLATE_RIM, 2.0, 12.0, PAD_X, PAD_Y));
    const Vec2 plate_size{size.x + 2.0 * PAD_X, size.y + 2.0 * PAD_Y};
    plate->set_custom_minimum_size(plate_size);
    plate->set_size(plate_size);
    auto label = std::make_unique<Label>(text, name);
    // Wrapping and the font size first: the box cannot be narrower than the label's minimum
    // size, which for unwrapped text is its longest line.
    label->set_autowrap(true);
    label->add_theme_font_size_override("font_size", font_size);
    label->set_position({PAD_X, PAD_Y});
    label->set_size(size);
    label->add_theme_color_override("font_color", color);
    label->add_theme_color_override("font_shadow_color", {0.0, 0.0, 0.0, 0.8});
    label->add_theme_constant_override("shadow_offset_x", 1.0);
    label->add_theme_constant_override("shadow_offset_y", 1.0);
    label->set_mouse_filter(MouseFilter::IGNORE);
    // The raw pointer stays good through the moves: the plate owns the label, and the layer then
    // owns the plate.
    Label* shown = plate->add_child(std::move(label));
    layer->add_child(std::move(plate));
    return shown;
}

}  // namespace zorps
