/*
 * Wraps a shared animation in a child sprite that plays by itself. The node goes when the
 * animation finishes or after 0.7 s, whichever comes first.
 */
#include "sim/fx/vfx/explosion_sprite.hpp"

#include <algorithm>

#include "engine/render/sprite_2d.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps::vfx {

ExplosionSprite::ExplosionSprite(double radius) : EffectNode("ExplosionSprite", 0.7, 41), _radius(radius) {
    std::shared_ptr<const SpriteFrames> frames = SpriteSheets::explosion_frames();
    if (!frames || frames->frame_count("boom") < 2) return;
    auto sprite = std::make_unique<AnimatedSprite2D>("Boom");
    sprite->set_sprite_frames(frames);
    sprite->set_centered(true);
    sprite->set_filter(TextureFilter::Nearest);
    // Radius 48 shows the sprite at its own size; 24 would give 0.5 and is raised to 0.55.
    const double s = std::clamp(radius / 48.0, 0.55, 2.2);
    sprite->set_scale({s, s});
    AnimatedSprite2D* raw = add_child(std::move(sprite));
    // Connected before play() so that the finish signal cannot be missed.
    raw->animation_finished.connect(handle(), [this] { queue_free(); });
    raw->play("boom");
    _has_sprite = true;
}

void ExplosionSprite::ready() {
    // Without usable frames there is nothing to show, so the node does not wait out its lifetime.
    if (!_has_sprite) queue_free();
}

void ExplosionSprite::step(double /*dt*/) {}

}  // namespace zorps::vfx
