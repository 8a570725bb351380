/*
 * Shows a text that rises at 46 units per second and fades near its end. Both effects act on the
 * node's position and modulate, so the drawn text itself stays the same and step() asks for no
 * redraw.
 */
#include "sim/fx/vfx/damage_float.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"

namespace zorps::vfx {

DamageFloat::DamageFloat(std::string text, Color color)
    : EffectNode("DamageFloat", 0.9, 50), _text(std::move(text)), _color(color) {}

void DamageFloat::step(double dt) {
    set_position(position() + Vec2{0.0, -46.0 * dt});
    Color m = modulate();
    // Opaque until 0.45 s, then gone by about 0.78 s, before the 0.9 s lifetime ends.
    m.a = std::clamp(1.0 - 3.0 * (age() - 0.45), 0.0, 1.0);
    set_modulate(m);
}

void DamageFloat::draw(Canvas& c) {
    TextStyle style;
    style.size = 22;
    style.color = _color;
    style.shadow = true;
    style.shadow_color = {0.0, 0.0, 0.0, 0.9};
    style.shadow_offset = {2.0, 2.0};
    c.draw_text({-18.0, -10.0}, _text, style);
}

}  // namespace zorps::vfx
