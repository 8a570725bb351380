/*
 * Creates mines and hands them to the match, which then owns them; callers get a plain pointer.
 * The scatter at match start draws a count, tries random columns until enough spots pass the
 * ground, water and spacing tests, and sends each spot through the same spawn_mine as any other
 * mine. The number and order of its random draws must stay the same on every peer, or their maps
 * differ.
 */
#include "sim/match/mine_spawner.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/zorp_mine.hpp"

namespace zorps {

ZorpMine* MineSpawner::spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer,
                                  Vec2 initial_velocity, bool prearmed) {
    MatchController& mc = _mc;
    auto made = std::make_unique<ZorpMine>();
    made->configure(weapon, placer, &mc, mc._terrain.get(), initial_velocity, prearmed);
    made->set_position(world_pos);
    ZorpMine* mine = mc.add_child(std::move(made));
    // Only a mine that still has to arm draws the camera and extends the action; prearmed ones
    // appear quietly.
    if (!prearmed) {
        mc._frame_loop.set_action_point(mine->global_position());
        mc._frame_loop.extend_action_time(0.8);
        if (CameraFX* cam = mc._camera.get()) cam->look_at_world(mine->global_position(), 1.05, true);
    }
    return mine;
}

int MineSpawner::spawn_landscape_mines(const SchemeRecord& scheme) {
    MatchController& mc = _mc;
    const PixelTerrain* t = mc._terrain.get();
    if (t == nullptr || !t->has_image()) return 0;
    // Schemes from files are clamped when read; one from elsewhere must not overflow the tries.
    const int lo = std::clamp(scheme.mines_min, 0, SchemeRanges::MINES_MAX);
    const int hi = std::clamp(scheme.mines_max, 0, SchemeRanges::MINES_MAX);
    if (hi <= 0) return 0;
    // The bounds may come in either order: within the cap, a minimum of 5 and a maximum of 2 draw
    // from 2 to 5.
    const int count = mc._rng.randi_range(std::min(lo, hi), std::max(lo, hi));
    const Weapons* weapons = services::weapons(mc);
    if (weapons == nullptr) return 0;
    const WeaponRecord record = weapons->get_weapon("mine");
    if (record.empty()) return 0;

    const double w = t->width();
    std::vector<Vec2> placed;
    const std::vector<ZorpActor*> zorps = mc.creatures();
    // Rejected columns use up tries too: 3 mines get at most 72, so a map without room ends the
    // loop with fewer.
    for (int attempt = 0; attempt < count * TRIES_PER_MINE && static_cast<int>(placed.size()) < count; ++attempt) {
        const double x = mc._rng.randf_range(EDGE_MARGIN, w - EDGE_MARGIN);
        // On a map 2000 wide the draws span 80 to 1920, but only 560 to 1440 pass.
        if (x < w * BAND_MIN || x > w * BAND_MAX) continue;
        const double surface = t->surface_y_at(x);
        if (surface <= TOP_MARGIN || surface >= t->water_line_y - WATER_MARGIN) continue;
        const Vec2 spot{x, surface - 8.0};
        // The mine sits 8 above the surface in open space, and the point 12 below it, 4 inside the
        // ground, must be solid.
        if (t->is_solid(spot) || !t->is_solid(spot + Vec2{0.0, 12.0})) continue;
        const bool crowded = std::any_of(placed.begin(), placed.end(),
                                         [&](Vec2 p) { return p.distance_to(spot) < MINE_GAP; }) ||
                             std::any_of(zorps.begin(), zorps.end(), [&](const ZorpActor* z) {
                                 return z->global_position().distance_to(spot) < ZORP_GAP;
                             });
        if (crowded) continue;
        placed.push_back(spot);
        spawn_mine(spot, record, nullptr, {}, true);
    }
    if (!placed.empty()) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%d MINES ON THE MAP", static_cast<int>(placed.size()));
        mc._flash(buf, 1.3);
    }
    return static_cast<int>(placed.size());
}

}  // namespace zorps
