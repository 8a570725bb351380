#pragma once

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {

// The bungee: fixed where the creature stood when it was used, it lets the creature walk off an
// edge and holds it at the distance it had from that point when it left the floor, until it
// reaches a floor again; then it frees itself without telling the host.
class ElasticPilus : public ZorpTool {
public:
    static constexpr Color TETHER_COLOR = Color::from_rgba8(0xd7, 0xa8, 0x4d);

    Vec2 anchor;
    // 0 until the creature first leaves the floor, then fixed.
    double length = 0.0;

    ElasticPilus();

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;
};

}  // namespace zorps
