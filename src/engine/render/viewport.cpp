/*
 * Keeps the tree's current camera and pointer position in step with input and frames. Pointer
 * events overwrite the stored position as they arrive, and the end of each frame advances the
 * camera before listeners hear of it. Coordinate conversions go through the current camera's
 * transform, or a default one when no camera is set.
 */
#include "engine/render/viewport.hpp"

#include "engine/render/camera_2d.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

Viewport& Viewport::of(SceneTree& tree) { return tree.extension<Viewport>(); }

Camera2D* Viewport::current_camera() const { return _camera.get(); }

void Viewport::set_current_camera(Camera2D* camera) { _camera = NodeRef<Camera2D>(camera); }

Transform2D Viewport::canvas_transform() const {
    if (const Camera2D* cam = _camera.get()) return cam->view_transform();
    return {};
}

// Key, joystick and action events fall to the default case and leave the pointer where it was.
void Viewport::on_input(SceneTree& /*tree*/, const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::MouseMotion:
        case InputEvent::Type::MouseButton:
        case InputEvent::Type::MouseWheel:
        case InputEvent::Type::Touch:
        case InputEvent::Type::TouchDrag:
            _pointer = event.position;
            break;
        default:
            break;
    }
}

void Viewport::frame_end(SceneTree& tree) {
    const double now = tree.now();
    // A negative last time marks the first call, which gets a step of 0 instead of the whole clock
    // value. With calls at 5.0 and 5.5, the steps are 0 and 0.5.
    const double dt = _last_time < 0.0 ? 0.0 : now - _last_time;
    _last_time = now;
    // Must come before the emit, so that listeners read the view already smoothed for this frame.
    if (Camera2D* cam = _camera.get()) cam->update_smoothing(dt);
    view_updated.emit();
}

}  // namespace zorps
