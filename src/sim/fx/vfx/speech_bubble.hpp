#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// A line of speech over a creature.
class SpeechBubble : public EffectNode {
public:
    explicit SpeechBubble(std::string text);
    const std::string& text() const { return _text; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    std::string _text;
};

}  // namespace zorps::vfx
