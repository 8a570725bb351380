#pragma once

#include <functional>

namespace zorps {

class Control;
class Label;
class Node;
class SceneTree;

// The logo's motion: a slow float of a logo picture or title, and the spin-out, a 0.95 s
// full-screen overlay (layer 120, at the tree root so that it outlives a screen change) in
// which the logo whirls in and out while the screen goes dark. Screens change behind the spin
// when its veil is fully dark, in its completion.
class BrandMotion {
public:
    static constexpr const char* LOGO_PATH = "assets/generated/brand/zorps_logo.png";
    static constexpr const char* SPIN_NAME = "ZorpsBrandSpin";
    static constexpr int SPIN_LAYER = 120;
    static constexpr double SPIN_SECONDS = 0.95;

    // One float per control: a second call, or a missing target, changes nothing.
    static void attach_float(Control* target, double strength = 1.0);
    static void attach_text_float(Label* label, double strength = 1.0);
    // A draw of the process's unseeded source at most the chance (clamped to 0..1).
    static bool should_spin(double chance = 0.45);
    // Ends a spin still up, running its completion first.
    static void clear_spin(SceneTree& tree);
    // Plays the spin, or not; on_done runs exactly once in every case (at once when no overlay
    // is made: missing host, a lost draw, no logo picture, a host outside a tree).
    static void spin_out(Node* host, bool force = true, double chance = 1.0, std::function<void()> on_done = {});
    // Side of the spinning logo's square for a visible area of that size.
    static double spin_logo_side(double visible_w, double visible_h);
};

}  // namespace zorps
