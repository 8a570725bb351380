/*
 * Builds effect nodes, positions them and hands them to the parent, which owns them from then on.
 * explode() layers several effects, calling the single spawners for dust and debris; the others
 * create one node each. A null parent makes every spawner do nothing, and no pointer to the new
 * node is returned to the caller.
 */
#include "sim/fx/vfx.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/random.hpp"
#include "engine/scene/node.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/fx/vfx/damage_float.hpp"
#include "sim/fx/vfx/debris_scatter.hpp"
#include "sim/fx/vfx/explosion_burst.hpp"
#include "sim/fx/vfx/explosion_sprite.hpp"
#include "sim/fx/vfx/landing_dust.hpp"
#include "sim/fx/vfx/screen_flash.hpp"
#include "sim/fx/vfx/shockwave.hpp"
#include "sim/fx/vfx/speech_bubble.hpp"
#include "sim/fx/vfx/teleport_poof.hpp"
#include "sim/fx/vfx/water_splash.hpp"

namespace zorps {

namespace {

// The position is set before add_child(), so the effect is already in place when it joins the
// parent. The returned pointer does not own the node.
template <typename T>
T* place(Node* parent, std::unique_ptr<T> effect, Vec2 pos) {
    effect->set_position(pos);
    return parent->add_child(std::move(effect));
}

}  // namespace

// A light blast gets only the burst, the sprite and one dust puff. A full one adds the shockwave,
// debris and two more puffs at 35% of the radius on either side: radius 40 puts them 14 left and
// right. A null terrain is accepted.
void VFX::explode(Node* parent, Vec2 pos, double radius, PixelTerrain* terrain, bool light) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::ExplosionBurst>(radius, light), pos);
    if (!light) place(parent, std::make_unique<vfx::Shockwave>(radius), pos);
    place(parent, std::make_unique<vfx::ExplosionSprite>(radius), pos);
    landing_dust(parent, pos + Vec2{0.0, 6.0});
    if (!light) {
        landing_dust(parent, pos + Vec2{-0.35 * radius, 4.0});
        landing_dust(parent, pos + Vec2{0.35 * radius, 4.0});
        debris_scatter(parent, pos, radius, terrain);
    }
}

void VFX::debris_scatter(Node* parent, Vec2 pos, double radius, PixelTerrain* terrain) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::DebrisScatter>(radius, terrain), pos);
}

// The sign comes from the unrounded amount and the digits from its absolute value, so healing is a
// negative amount shown with a plus.
std::string VFX::damage_text(double amount) {
    const long shown = std::lround(std::abs(amount));
    char buf[32];
    std::snprintf(buf, sizeof buf, amount < 0.0 ? "+%ld" : "-%ld", shown);
    return buf;
}

// The random sideways shift keeps numbers spawned at one spot from covering each other exactly.
void VFX::damage_number(Node* parent, Vec2 pos, double amount, Color color) {
    if (!parent) return;
    const double dx = cosmetic_random().randf_range(-10.0, 10.0);
    place(parent, std::make_unique<vfx::DamageFloat>(damage_text(amount), color), pos + Vec2{dx, -20.0});
}

void VFX::speech(Node* parent, Vec2 pos, const std::string& text) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::SpeechBubble>(text), pos + Vec2{0.0, -48.0});
}

// Takes no position because the flash covers the whole window. Strength is held to 0.05 to 0.7, so
// it is never invisible or fully opaque.
void VFX::screen_flash(Node* parent, double strength) {
    if (!parent) return;
    parent->add_child(std::make_unique<vfx::ScreenFlash>(std::clamp(strength, 0.05, 0.7)));
}

void VFX::landing_dust(Node* parent, Vec2 pos) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::LandingDust>(), pos);
}

void VFX::teleport_poof(Node* parent, Vec2 pos) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::TeleportPoof>(), pos);
}

void VFX::water_splash(Node* parent, Vec2 pos, double strength) {
    if (!parent) return;
    place(parent, std::make_unique<vfx::WaterSplash>(std::clamp(strength, 0.4, 2.0)), pos);
}

}  // namespace zorps
