#pragma once

#include "engine/core/color.hpp"
#include "engine/core/transform2d.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/tree_extension.hpp"

namespace zorps {

class Camera2D;
class SceneTree;

// The tree's view of the screen: the canvas size (the window's own size in a windowed run,
// 1280 x 720 by default), the current camera, the pointer and the clear colour.
class Viewport : public TreeExtension {
public:
    static constexpr double DESIGN_WIDTH = 1280.0;
    static constexpr double DESIGN_HEIGHT = 720.0;

    static Viewport& of(SceneTree& tree);

    Vec2 size() const { return _size; }
    void set_size(Vec2 s) { _size = s; }

    Camera2D* current_camera() const;
    void set_current_camera(Camera2D* camera);

    // Pointer in canvas pixels; kept up to date from mouse events.
    Vec2 pointer_position() const { return _pointer; }
    void set_pointer_position(Vec2 p) { _pointer = p; }

    Color clear_color() const { return _clear; }
    void set_clear_color(Color c) { _clear = c; }

    // World to canvas pixels through the current camera (identity without one).
    Transform2D canvas_transform() const;
    Vec2 screen_to_world(Vec2 screen) const { return canvas_transform().affine_inverse().xform(screen); }
    Vec2 world_to_screen(Vec2 world) const { return canvas_transform().xform(world); }

    // Raised once a frame after the current camera's view has settled, for scenery that must
    // follow the shown view exactly (parallax layers).
    Signal<> view_updated;

    void on_input(SceneTree& tree, const InputEvent& event) override;
    void frame_end(SceneTree& tree) override;

private:
    Vec2 _size{DESIGN_WIDTH, DESIGN_HEIGHT};
    NodeRef<Camera2D> _camera;
    // Until the first mouse event the pointer is taken to rest mid-screen, where it moves nothing.
    Vec2 _pointer{DESIGN_WIDTH / 2.0, DESIGN_HEIGHT / 2.0};
    Color _clear{0.3, 0.3, 0.3, 1.0};
    double _last_time = -1.0;
};

}  // namespace zorps
