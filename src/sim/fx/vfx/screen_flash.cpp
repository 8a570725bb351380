/*
 * Covers the window with one opaque rectangle and fades it through the child's modulate, so the
 * rectangle is drawn the same way throughout.
 */
#include "sim/fx/vfx/screen_flash.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps::vfx {

namespace {

class FlashRect : public Node2D {
public:
    FlashRect() : Node2D("FlashRect") {}
    void draw(Canvas& c) override {
        // Without a tree there is no viewport to ask, so the design size stands in.
        const Vec2 size = tree() ? Viewport::of(*tree()).size() : Vec2{Viewport::DESIGN_WIDTH, Viewport::DESIGN_HEIGHT};
        c.draw_rect(Rect2{{0.0, 0.0}, size}, {1.0, 0.95, 0.7, 1.0});
    }
};

}  // namespace

ScreenFlash::ScreenFlash(double strength) : CanvasLayer("ScreenFlash", LAYER), _strength(strength) {
    _rect = add_child(std::make_unique<FlashRect>());
    // Set here too, so the flash starts at its full strength before the first process() call.
    _rect->set_modulate({1.0, 1.0, 1.0, opacity()});
}

// Strength 0.3 gives 0.18 at 0.1 s and zero from 0.25 s on.
double ScreenFlash::opacity() const { return _strength * std::max(0.0, 1.0 - 4.0 * _age); }

void ScreenFlash::process(double dt) {
    if (is_queued_for_deletion()) return;
    _age += dt;
    if (_age > LIFETIME) {
        queue_free();
        return;
    }
    _rect->set_modulate({1.0, 1.0, 1.0, opacity()});
}

}  // namespace zorps::vfx
