/*
 * Keeps named animations in a vector and finds them by linear search, which preserves the order
 * they were added.
 */
#include "engine/render/sprite_frames.hpp"

#include <algorithm>

namespace zorps {

// The result points into the vector, so adding or removing animations can invalidate it.
const SpriteAnimation* SpriteFrames::find(const std::string& name) const {
    for (const auto& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

SpriteAnimation* SpriteFrames::find(const std::string& name) {
    for (auto& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

// An existing animation comes back unchanged, so names stay unique; a new one loops at 5 frames
// per second.
SpriteAnimation& SpriteFrames::add_animation(const std::string& name) {
    if (SpriteAnimation* a = find(name)) return *a;
    _animations.push_back(SpriteAnimation{name, 5.0, true, {}});
    return _animations.back();
}

void SpriteFrames::remove_animation(const std::string& name) {
    std::erase_if(_animations, [&](const SpriteAnimation& a) { return a.name == name; });
}

std::vector<std::string> SpriteFrames::animation_names() const {
    std::vector<std::string> out;
    out.reserve(_animations.size());
    for (const auto& a : _animations) out.push_back(a.name);
    return out;
}

}  // namespace zorps
