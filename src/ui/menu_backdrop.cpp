/*
 * Supplies a full-window picture that lets the mouse through to the screen in front. It starts
 * hidden, and enter_tree shows it only once it has a texture.
 */
#include "ui/menu_backdrop.hpp"

#include <memory>

#include "engine/io/paths.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

MenuBackdrop::MenuBackdrop() : TextureRect("Backdrop") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    set_stretch_mode(Stretch::KEEP_ASPECT_COVERED);
    set_expand(true);
    set_mouse_filter(MouseFilter::IGNORE);
    set_clip_contents(true);
    hide();
}

MenuBackdrop* MenuBackdrop::add_to(Control& screen) {
    screen.set_window_pixels(true);
    screen.set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    MenuBackdrop* backdrop = screen.add_child(std::make_unique<MenuBackdrop>());
    // First place among the children puts it behind those the screen already has.
    screen.move_child(backdrop, 0);
    return backdrop;
}

void MenuBackdrop::enter_tree() {
    TextureRect::enter_tree();
    if (tree() != nullptr) Viewport::of(*tree()).set_clear_color(CLEAR_COLOR);
    // A texture already set is kept, so entering the tree again does not load it twice.
    if (texture() == nullptr && resource_exists(PICTURE_PATH)) set_texture(load_resource_texture(PICTURE_PATH));
    set_visible(texture() != nullptr);
}

}  // namespace zorps
