#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

void ZorpActor::take_damage(double amount, ZorpActor* source) {
    if (!is_alive() || !(amount > 0.0)) return;

    const double dealt = std::min(amount, _health);
    _stats.damage_taken += dealt;
    if (source && source != this) source->_stats.damage_dealt += dealt;
    _health = std::max(0.0, _health - amount);

    damaged.emit(this, dealt);
    health_changed.emit(_health, _max_health);
    // A listener may have hit the creature again and finished it off: that nested hit already
    // did the death (and raised `died`).
    if (_state == State::DEAD) return;

    RandomSource& rng = cosmetic_random();
    _play_sfx("hurt", rng.randf_range(0.9, 1.1));
    _play_sfx("bark_hurt", rng.randf_range(0.95, 1.05));

    if (_health <= 0.0) {
        _state = State::DEAD;
        velocity = {};
        died.emit(this);
    }
}

void ZorpActor::knockback(Vec2 impulse) {
    if (!is_alive() || !impulse.is_finite()) return;
    _fire_hop = false;
    _can_drown = true;
    double vy = impulse.y < 0.0 ? std::min(impulse.y, -80.0) : impulse.y;
    const double strength = impulse.length();
    if (vy > -120.0 && strength > 80.0) vy = std::min(vy, -140.0);
    velocity = {impulse.x, vy};
    _knock_air_left = std::max(_knock_air_left, std::clamp(strength / 700.0, 0.35, 0.85));
    _landed = false;
}

void ZorpActor::fire_hop(Vec2 impulse) {
    if (!is_alive() || !impulse.is_finite()) return;
    knockback(impulse);
    _fire_hop = true;
}

void ZorpActor::drown() {
    if (!is_alive()) return;
    _stats.drowned = true;
    _play_sfx("splash_big");
    _play_sfx("splash");
    if (Node* p = parent()) VFX::water_splash(p, position() + Vec2{0.0, 6.0}, 1.15);
    // Drowning always kills, even a creature whose health was restored above its maximum.
    take_damage(std::max(_max_health, _health));
}

}  // namespace zorps
