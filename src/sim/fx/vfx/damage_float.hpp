/*
 * Declares an effect node that holds a ready-made text and its colour, moved and faded by step()
 * and painted by draw().
 */
#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// A floating damage or heal number.
class DamageFloat : public EffectNode {
public:
    DamageFloat(std::string text, Color color);
    const std::string& text() const { return _text; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    std::string _text;
    Color _color;
};

}  // namespace zorps::vfx
