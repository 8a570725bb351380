#pragma once

#include <memory>
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/render/sprite_frames.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

class Texture;

// A texture (or a region of it) drawn at the node, centred by default.
class Sprite2D : public Node2D {
public:
    using Node2D::Node2D;

    const std::shared_ptr<const Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<const Texture> t);
    bool centered() const { return _centered; }
    void set_centered(bool c);
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o);
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool f);
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool f);
    TextureFilter filter() const { return _filter; }
    void set_filter(TextureFilter f);
    // Zero size: the whole texture.
    Rect2 region() const { return _region; }
    void set_region(Rect2 r);
    // The drawn rectangle in local space.
    Rect2 rect() const;

    void draw(Canvas& canvas) override;

private:
    std::shared_ptr<const Texture> _texture;
    Rect2 _region;
    Vec2 _offset;
    bool _centered = true;
    bool _flip_h = false;
    bool _flip_v = false;
    TextureFilter _filter = TextureFilter::Nearest;
};

// Plays named animations of a SpriteFrames set. A non-looping animation stops on its last frame
// and raises animation_finished once.
class AnimatedSprite2D : public Node2D {
public:
    using Node2D::Node2D;

    const std::shared_ptr<const SpriteFrames>& sprite_frames() const { return _frames; }
    void set_sprite_frames(std::shared_ptr<const SpriteFrames> f);

    // Starts (or restarts when it has finished) the named animation; an empty name replays the
    // current one.
    void play(const std::string& name = {});
    void stop();
    void pause() { _playing = false; }
    bool is_playing() const { return _playing; }
    const std::string& animation() const { return _animation; }
    void set_animation(const std::string& name);
    int frame() const { return _frame; }
    void set_frame(int f);
    double speed_scale() const { return _speed_scale; }
    void set_speed_scale(double s) { _speed_scale = s; }

    bool centered() const { return _centered; }
    void set_centered(bool c);
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o);
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool f);
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool f);
    TextureFilter filter() const { return _filter; }
    void set_filter(TextureFilter f);

    // Advances the animation; process() calls it with the frame time.
    void advance(double dt);
    void process(double dt) override { advance(dt); }
    void draw(Canvas& canvas) override;

    Signal<> animation_finished;
    Signal<> frame_changed;

private:
    const SpriteAnimation* current() const;

    std::shared_ptr<const SpriteFrames> _frames;
    std::string _animation = "default";
    int _frame = 0;
    double _frame_progress = 0.0;  // seconds into the current frame
    double _speed_scale = 1.0;
    bool _playing = false;
    Vec2 _offset;
    bool _centered = true;
    bool _flip_h = false;
    bool _flip_v = false;
    TextureFilter _filter = TextureFilter::Nearest;
};

}  // namespace zorps
