/*
 * Sends a walking charge out ahead of the firer: it settles the direction and start point, gives
 * the walker to the host node and has the camera follow it.
 */
#include "weapons/behaviors/walker_weapon.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/explosive_walker.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

bool WalkerWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 aim_dir, WeaponHost& match_controller) {
    // A nearly vertical or non-finite aim says nothing about left or right, so the facing decides.
    const double x = std::isfinite(aim_dir.x) && std::abs(aim_dir.x) >= VERTICAL_AIM ? aim_dir.x
                                                                                      : static_cast<double>(zorp.aim().facing);
    const double d = x >= 0.0 ? 1.0 : -1.0;

    auto made = std::make_unique<ExplosiveWalker>();
    made->setup(weapon, &zorp, &match_controller, d);
    made->world_width = match_controller.weapon_world_size().x;

    Vec2 start = zorp.get_muzzle_position() + Vec2{26.0 * d, -8.0};
    if (const PixelTerrain* t = match_controller.world_terrain()) {
        const double floor = t->floor_y_near(start.x, zorp.global_position().y + 20.0);
        // Since y grows downward, min can only raise the start: at 300 over a floor of 305 it
        // becomes 291. A floor near or under the water line is ignored.
        if (floor < t->water_line_y - 24.0) start.y = std::min(start.y, floor - 14.0);
    }
    made->set_position(start);
    ExplosiveWalker* walker = match_controller.world_host_node().add_child(std::move(made));
    if (CameraFX* cam = match_controller.world_camera()) cam->follow(walker, 1.05, CameraFX::FollowMode::FULL, true);
    return true;
}

}  // namespace zorps
