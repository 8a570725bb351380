/*
 * Records one textured rectangle per node, from a fixed texture or from the current frame of a
 * named animation. Changes to what is shown call queue_redraw(), so that draw() runs again and
 * records the new state. For animations, advance() turns elapsed time into steps of _frame and
 * emits the signals, and draw() then looks the frame up by its index.
 */
#include "engine/render/sprite_2d.hpp"

#include <algorithm>

#include "engine/render/texture.hpp"

namespace zorps {

namespace {

// A region without area takes the texture's full size. Centring moves the rectangle by half its
// size after the offset: a 32x16 texture with offset (4, 0) lands at (-12, -8).
Rect2 frame_rect(const Texture* tex, Rect2 region, Vec2 offset, bool centered) {
    Vec2 size = region.size;
    if (!region.has_area() && tex) size = {static_cast<double>(tex->width()), static_cast<double>(tex->height())};
    Vec2 pos = offset;
    if (centered) pos -= size * 0.5;
    return {pos, size};
}

}  // namespace

void Sprite2D::set_texture(std::shared_ptr<const Texture> t) {
    _texture = std::move(t);
    queue_redraw();
}
void Sprite2D::set_centered(bool c) {
    if (_centered == c) return;
    _centered = c;
    queue_redraw();
}
void Sprite2D::set_offset(Vec2 o) {
    if (_offset == o) return;
    _offset = o;
    queue_redraw();
}
void Sprite2D::set_flip_h(bool f) {
    if (_flip_h == f) return;
    _flip_h = f;
    queue_redraw();
}
void Sprite2D::set_flip_v(bool f) {
    if (_flip_v == f) return;
    _flip_v = f;
    queue_redraw();
}
void Sprite2D::set_filter(TextureFilter f) {
    if (_filter == f) return;
    _filter = f;
    queue_redraw();
}
void Sprite2D::set_region(Rect2 r) {
    if (_region == r) return;
    _region = r;
    queue_redraw();
}

Rect2 Sprite2D::rect() const { return frame_rect(_texture.get(), _region, _offset, _centered); }

void Sprite2D::draw(Canvas& canvas) {
    if (!_texture) return;
    canvas.draw_texture_region(_texture, rect(), _region, colors::WHITE, _flip_h, _flip_v, _filter);
}

// Rewinds to the first frame but keeps the animation name and the playing state, so playback goes
// on if the new set has that name.
void AnimatedSprite2D::set_sprite_frames(std::shared_ptr<const SpriteFrames> f) {
    _frames = std::move(f);
    _frame = 0;
    _frame_progress = 0.0;
    queue_redraw();
}

// Looked up by name on each call rather than stored, because pointers into the set can go stale
// when animations are added or removed.
const SpriteAnimation* AnimatedSprite2D::current() const {
    return _frames ? _frames->find(_animation) : nullptr;
}

// Setting the name already in use keeps the current frame and progress.
void AnimatedSprite2D::set_animation(const std::string& name) {
    if (_animation == name) return;
    _animation = name;
    _frame = 0;
    _frame_progress = 0.0;
    queue_redraw();
}

void AnimatedSprite2D::play(const std::string& name) {
    if (!name.empty()) set_animation(name);
    const SpriteAnimation* a = current();
    // Only an animation halted on its last frame rewinds; one paused midway resumes where it was,
    // and one still playing is left alone.
    if (a && !a->loop && !a->frames.empty() && _frame >= static_cast<int>(a->frames.size()) - 1 &&
        !_playing) {
        _frame = 0;  // replaying a finished one-shot starts over
        _frame_progress = 0.0;
        queue_redraw();
    }
    _playing = true;
}

// Rewinds as well as halting, unlike pause(), which keeps the frame and its progress.
void AnimatedSprite2D::stop() {
    _playing = false;
    _frame = 0;
    _frame_progress = 0.0;
    queue_redraw();
}

void AnimatedSprite2D::set_frame(int f) {
    // Only the lower bound is applied here; advance() and draw() limit the index to the
    // animation's real length.
    _frame = std::max(0, f);
    _frame_progress = 0.0;
    queue_redraw();
}

void AnimatedSprite2D::advance(double dt) {
    if (!_playing) return;
    const SpriteAnimation* a = current();
    // Rejecting speeds of zero or less also keeps the division below valid.
    if (!a || a->frames.empty() || a->speed <= 0.0 || _speed_scale <= 0.0) return;
    const int count = static_cast<int>(a->frames.size());
    // set_frame() or a shortened animation can leave _frame past the end, so it is limited before
    // it is used as an index.
    _frame = std::min(_frame, count - 1);
    _frame_progress += dt;
    // A long frame time may cross several frames; the loop is bounded by the frames it crosses.
    for (int guard = 0; guard < 10000; ++guard) {
        // Duration is relative to the speed: 1.0 at speed 5 and scale 1 lasts 0.2 s, so a dt of
        // 0.5 from a fresh frame crosses two frames and leaves about 0.1. The 1e-6 floor makes a
        // zero duration still use up some time.
        const double len = std::max(a->frames[static_cast<std::size_t>(_frame)].duration, 1e-6) /
                           (a->speed * _speed_scale);
        if (_frame_progress < len) break;
        _frame_progress -= len;
        if (_frame + 1 < count) {
            ++_frame;
        } else if (a->loop) {
            _frame = 0;
        } else {
            // _frame stays on the last frame. The state is settled before the signal, so a handler
            // sees is_playing() as false and can call play() again.
            _frame_progress = 0.0;
            _playing = false;
            queue_redraw();
            animation_finished.emit();
            return;
        }
        // Emitted once per frame crossed, including the wrap to 0, so a single-frame loop emits it
        // although the index stays the same.
        queue_redraw();
        frame_changed.emit();
    }
}

void AnimatedSprite2D::set_centered(bool c) {
    if (_centered == c) return;
    _centered = c;
    queue_redraw();
}
void AnimatedSprite2D::set_offset(Vec2 o) {
    if (_offset == o) return;
    _offset = o;
    queue_redraw();
}
void AnimatedSprite2D::set_flip_h(bool f) {
    if (_flip_h == f) return;
    _flip_h = f;
    queue_redraw();
}
void AnimatedSprite2D::set_flip_v(bool f) {
    if (_flip_v == f) return;
    _flip_v = f;
    queue_redraw();
}
void AnimatedSprite2D::set_filter(TextureFilter f) {
    if (_filter == f) return;
    _filter = f;
    queue_redraw();
}

void AnimatedSprite2D::draw(Canvas& canvas) {
    const SpriteAnimation* a = current();
    if (!a || a->frames.empty()) return;
    const SpriteFrame& fr = a->frames[static_cast<std::size_t>(std::clamp(_frame, 0, static_cast<int>(a->frames.size()) - 1))];
    if (!fr.texture) return;
    canvas.draw_texture_region(fr.texture, frame_rect(fr.texture.get(), fr.region, _offset, _centered), fr.region,
                               colors::WHITE, _flip_h, _flip_v, _filter);
}

}  // namespace zorps
