/*
 * Answers whether to behave as a touch device: a forced value wins, then a mobile build says yes,
 * and otherwise the window's touchscreen decides.
 */
#include "ui/hud/touch_platform.hpp"

#include "engine/scene/scene_tree.hpp"
#include "engine/scene/window_control.hpp"

namespace zorps {

std::optional<bool>& TouchPlatform::forced() {
    static std::optional<bool> value;
    return value;
}

bool TouchPlatform::detect(const SceneTree* tree) {
    if (forced()) return *forced();
#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(ZORPS_MOBILE)
    return true;
#else
    return tree != nullptr && tree->window() != nullptr && tree->window()->has_touchscreen();
#endif
}

// Saves the override it found, which may be none, so nested scopes restore in turn.
TouchPlatform::Scoped::Scoped(bool touch) : _previous(forced()) { forced() = touch; }

TouchPlatform::Scoped::~Scoped() { forced() = _previous; }

}  // namespace zorps
