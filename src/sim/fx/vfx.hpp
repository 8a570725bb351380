#pragma once

#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class Node;
class PixelTerrain;

// Spawners of the match's short-lived visual effects. Each creates its effect node(s) under the
// given parent (the match root, so positions are world positions); every effect animates itself
// and frees itself when its time is up. Effects draw from the process's unseeded random source,
// never a match generator, so they cannot change a match or its replays.
class VFX {
public:
    static void explode(Node* parent, Vec2 pos, double radius, PixelTerrain* terrain = nullptr, bool light = false);
    static void debris_scatter(Node* parent, Vec2 pos, double radius, PixelTerrain* terrain = nullptr);
    static void damage_number(Node* parent, Vec2 pos, double amount, Color color = {1.0, 0.85, 0.2, 1.0});
    static void speech(Node* parent, Vec2 pos, const std::string& text);
    static void screen_flash(Node* parent, double strength = 0.3);
    static void landing_dust(Node* parent, Vec2 pos);
    static void teleport_poof(Node* parent, Vec2 pos);
    static void water_splash(Node* parent, Vec2 pos, double strength = 1.0);

    // "-13" for 12.5, "+7" for -7: halves round away from zero.
    static std::string damage_text(double amount);
};

}  // namespace zorps
