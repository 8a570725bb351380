#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/sprite_frames.hpp"
#include "engine/scene/tween.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_actor_parts.hpp"

namespace zorps {

namespace {
constexpr Color HIT_FLASH{1.4, 0.6, 0.6, 1.0};
constexpr double HIT_FLASH_SECONDS = 0.25;
constexpr double HURT_LOCK_SECONDS = 0.35;
}  // namespace

void ZorpActor::take_damage(double amount, ZorpActor* source) {
    if (!is_alive() || !(amount > 0.0)) return;

    const double dealt = std::min(amount, health);
    match_damage_taken += dealt;
    if (source && source != this) source->match_damage_dealt += dealt;
    health = std::max(0.0, health - amount);

    damaged.emit(this, dealt);
    health_changed.emit(health, max_health);
    // A listener may have hit the creature again and finished it off: that nested hit already
    // did the death (and raised `died`), so only the labels are left to bring up to date.
    if (state == State::DEAD) {
        _refresh_label();
        return;
    }
    _refresh_label();

    RandomSource& rng = cosmetic_random();
    _play_sfx("hurt", rng.randf_range(0.9, 1.1));
    _play_sfx("bark_hurt", rng.randf_range(0.95, 1.05));

    if (is_inside_tree()) {
        set_modulate(HIT_FLASH);
        create_tween().tween_property([this](Color c) { set_modulate(c); }, HIT_FLASH, colors::WHITE,
                                      HIT_FLASH_SECONDS);
    }

    if (_anim_sprite && _frames_have("hurt")) {
        _hurt_lock = HURT_LOCK_SECONDS;
        _anim = "hurt";
        _anim_sprite->play("hurt");
    }

    if (health <= 0.0) {
        state = State::DEAD;
        velocity = {};
        if (_marker) _marker->hide();
        if (_anim_sprite) {
            if (_frames_have("death")) {
                _anim = "death";
                _anim_sprite->play("death");
                _anim_sprite->set_modulate({0.85, 0.85, 0.85, 1.0});
            } else {
                _anim_sprite->set_modulate({0.35, 0.35, 0.35, 1.0});
            }
        }
        died.emit(this);
    }
    _redraw_all();
}

void ZorpActor::knockback(Vec2 impulse) {
    if (!is_alive() || !impulse.is_finite()) return;
    can_drown = true;
    double vy = impulse.y < 0.0 ? std::min(impulse.y, -80.0) : impulse.y;
    const double strength = impulse.length();
    if (vy > -120.0 && strength > 80.0) vy = std::min(vy, -140.0);
    velocity = {impulse.x, vy};
    _knock_air_left = std::max(_knock_air_left, std::clamp(strength / 700.0, 0.35, 0.85));
    _landed = false;
}

void ZorpActor::drown() {
    if (!is_alive()) return;
    match_drowned = true;
    _play_sfx("splash_big");
    _play_sfx("splash");
    if (Node* p = parent()) VFX::water_splash(p, position() + Vec2{0.0, 6.0}, 1.15);
    // Drowning always kills, even a creature whose health was restored above its maximum.
    take_damage(std::max(max_health, health));
    if (state == State::DEAD && _anim_sprite && _frames_have("drown")) {
        _anim = "drown";
        _anim_sprite->play("drown");
    }
}

}  // namespace zorps
