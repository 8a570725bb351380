#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class WaterBody;

// The sea under the match's water line: the shaded body, two animated wave lines with their
// bands, foam dots, sparkles and rising bubbles. It keeps its own copy of the water line, which
// its owners update whenever the water moves.
class WaterPlane : public Node2D {
public:
    struct Bubble {
        Vec2 pos;
        double speed = 0.0;
        double wobble = 0.0;
        double phase = 0.0;
        double size = 0.0;
        double alpha = 0.0;
    };
    static constexpr int MAX_BUBBLES = 28;
    static constexpr double SIDE_ROOM = 1800.0;
    static constexpr double TIME_SCALE = 1.0;
    static constexpr double CAUSTIC_STRENGTH = 0.28;

    explicit WaterPlane(std::string name = "WaterPlane");

    double water_line_y = 620.0;
    Color water_tint{0.12, 0.42, 0.7, 0.36};

    void setup(int width, int height, double line_y);
    void set_water_line(double y);
    void set_tint(Color color);

    void process(double dt) override;
    void draw(Canvas& canvas) override;

    const std::vector<Bubble>& bubbles() const { return _bubbles; }
    double scroll_time() const { return _t; }
    WaterBody* body() const;
    // Top-left and size of the body's rectangle in world units.
    Vec2 body_position() const;
    Vec2 body_size() const;

    static double wave(double x, double f, double v, double a, double t) { return a * std::sin(f * x + v * t); }

private:
    void _place_body();
    Bubble _make_bubble(bool whole_depth);

    int _w = 3600;
    int _h = 900;
    double _t = 0.0;
    double _emission = 0.0;
    std::vector<Bubble> _bubbles;
    NodeRef<WaterBody> _body;
};

// The water body: a vertex-coloured sheet in the tint with slowly moving caustic bands.
class WaterBody : public Node2D {
public:
    explicit WaterBody(std::string name = "Body") : Node2D(std::move(name)) {}
    Vec2 size{8.0, 8.0};
    Color tint{0.12, 0.42, 0.7, 0.36};
    double time = 0.0;
    double time_scale = 1.0;
    double caustic_strength = 0.28;
    void draw(Canvas& canvas) override;
};

}  // namespace zorps
