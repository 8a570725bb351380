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
    // The surface is sampled every SAMPLE_STEP px from the left end of the sea.
    static constexpr double SAMPLE_STEP = 8.0;

private:
    // sin and cos of f x over the sample points, so a wave a sin(f x + v t) costs two products
    // a point: the points never move, only the phase v t does.
    struct WaveTable {
        double f = 0.0;
        std::vector<double> s, c;
    };
    void _place_body();
    void _build_tables();
    Bubble _make_bubble(bool whole_depth);

    int _w = 3600;
    int _h = 900;
    double _t = 0.0;
    double _emission = 0.0;
    std::vector<Bubble> _bubbles;
    NodeRef<WaterBody> _body;
    WaveTable _back1, _back2, _front1, _front2, _foam;
    std::vector<int> _band_indices;  // quads between a line and its band's floor, column after column
    std::vector<Vec2> _back, _front;  // this frame's lines over the view
};

// The water body: a vertex-coloured sheet in the tint with slowly moving caustic bands, drawn
// as a grid of CELL_W x CELL_H cells from its top-left corner. Only the cells in view are drawn.
class WaterBody : public Node2D {
public:
    static constexpr double CELL_W = 64.0;
    static constexpr double CELL_H = 48.0;

    explicit WaterBody(std::string name = "Body") : Node2D(std::move(name)) {}
    Vec2 size{8.0, 8.0};
    Color tint{0.12, 0.42, 0.7, 0.36};
    double time = 0.0;
    double time_scale = 1.0;
    double caustic_strength = 0.28;
    void draw(Canvas& canvas) override;

private:
    std::vector<int> _indices;  // for a grid of _grid_cols x _grid_rows cells
    int _grid_cols = 0;
    int _grid_rows = 0;
    // sin and cos of both caustic waves' x terms at every grid column, for a body this wide.
    std::vector<double> _sin_a, _cos_a, _sin_b, _cos_b;
    double _table_width = -1.0;
};

}  // namespace zorps
