#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect2.hpp"

namespace zorps {

class Texture;

// One frame: a texture or a region of it, with a relative duration.
struct SpriteFrame {
    std::shared_ptr<const Texture> texture;
    Rect2 region;  // zero size: the whole texture
    double duration = 1.0;
};

struct SpriteAnimation {
    std::string name;
    double speed = 5.0;  // frames per second
    bool loop = true;
    std::vector<SpriteFrame> frames;
};

// A set of named animations, in the order they were added.
class SpriteFrames {
public:
    bool has_animation(const std::string& name) const { return find(name) != nullptr; }
    const SpriteAnimation* find(const std::string& name) const;
    SpriteAnimation* find(const std::string& name);
    // Creates the animation (empty) or returns the existing one.
    SpriteAnimation& add_animation(const std::string& name);
    void remove_animation(const std::string& name);
    std::vector<std::string> animation_names() const;
    std::size_t frame_count(const std::string& name) const {
        const SpriteAnimation* a = find(name);
        return a ? a->frames.size() : 0;
    }
    std::size_t animation_count() const { return _animations.size(); }

private:
    std::vector<SpriteAnimation> _animations;
};

}  // namespace zorps
