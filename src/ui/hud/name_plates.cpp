/*
 * Each frame this turns the camera zoom into one scale for all plates, gathers the living, visible
 * creatures outside the menu that have a look, and lays their plates out one after another. A
 * plate is tested only against those already placed, so the sort order decides which ones give
 * way. No lift carries over between frames, as each pass starts again from zero.
 */
#include "ui/hud/name_plates.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/creature/zorp_look.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

NamePlates::NamePlates(MatchController* match) : Node(NAME), _match(match) {}

void NamePlates::process(double /*dt*/) {
    const MatchController* mc = _match.get();
    const CameraFX* cam = mc != nullptr ? mc->camera() : nullptr;
    arrange(cam != nullptr ? cam->zoom() : 1.0);
}

void NamePlates::arrange(double zoom) {
    SceneTree* st = tree();
    if (st == nullptr) return;
    // Zoom 0.5 gives 2.0, and 0.38 would give 2.63 but is held at 2.4; a zoom of 1 or more gives
    // 1, as does a zero, negative or non-finite one.
    const double scale = std::isfinite(zoom) && zoom > 0.0 ? std::clamp(1.0 / zoom, 1.0, MAX_SCALE) : 1.0;
    const MatchController* mc = _match.get();
    const Node* active = mc != nullptr ? mc->active_creature() : nullptr;

    struct Shown {
        const ZorpActor* body;
        ZorpLook* look;
    };
    std::vector<Shown> shown;
    for (ZorpActor* z : st->nodes_in_group_as<ZorpActor>("zorps")) {
        if (z == nullptr || z->is_queued_for_deletion() || !z->is_alive() || !z->is_visible_in_tree()) continue;
        if (z->is_menu_figure()) continue;
        if (ZorpLook* look = ZorpLook::of(*z)) shown.push_back({z, look});
    }
    // The active creature sorts first, so its plate meets an empty list and gets no lift.
    std::stable_sort(shown.begin(), shown.end(), [active](const Shown& a, const Shown& b) {
        if ((a.body == active) != (b.body == active)) return a.body == active;
        return a.body->global_position().x < b.body->global_position().x;
    });

    std::vector<Rect2> placed;
    for (const Shown& s : shown) {
        ZorpLook* z = s.look;
        z->set_plate_layout(0.0, scale);
        Rect2 r = z->plate_rect();
        double lift = 0.0;
        // Each lift clears one plate and only moves up, so this ends within a pass per plate.
        for (std::size_t guard = 0; guard <= placed.size(); ++guard) {
            const auto hit = std::find_if(placed.begin(), placed.end(), [&r](const Rect2& p) {
                return r.position.x < p.end().x && p.position.x < r.end().x && r.position.y < p.end().y + GAP &&
                       p.position.y < r.end().y + GAP;
            });
            if (hit == placed.end()) break;
            // With y growing downwards, a bottom edge at 30 over a top at 20 moves up 12 to 18.
            // The overlap test is strict, so a gap of exactly GAP is no longer a hit.
            const double up = r.end().y - hit->position.y + GAP;
            lift += up;
            r.position.y -= up;
        }
        z->set_plate_layout(lift, scale);
        placed.push_back(z->plate_rect());
    }
}

}  // namespace zorps
