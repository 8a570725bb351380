#include "modes/world_label.hpp"

#include <memory>

#include "engine/ui/label.hpp"

namespace zorps {

Label* WorldLabel::add_to(Node& parent) const {
    auto label = std::make_unique<Label>(text, name);
    // Wrapping and the font size first: the rectangle cannot be narrower than the label's
    // minimum size, which for unwrapped text is its longest line.
    label->set_autowrap(true);
    label->add_theme_font_size_override("font_size", font_size);
    label->set_rect(rect);
    label->add_theme_color_override("font_color", color);
    label->set_mouse_filter(MouseFilter::IGNORE);
    label->set_z_index(Z_INDEX);
    return parent.add_child(std::move(label));
}

}  // namespace zorps
