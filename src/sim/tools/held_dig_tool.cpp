/*
 * Keeps the timing shared by the hold-to-dig tools: a subclass calls _live_digger, then
 * _dig_this_tick, carves when that is true, and pays with _burn_fuel.
 */
#include "sim/tools/held_dig_tool.hpp"

#include <algorithm>

#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

HeldDigTool::HeldDigTool(std::string name, double fuel, double self_run)
    : ZorpTool(std::move(name)), _fuel(fuel), _self_run(self_run) {}

ZorpActor* HeldDigTool::_live_digger(double dt) {
    if (is_finished()) return nullptr;
    ZorpActor* z = _live_zorp();
    if (z == nullptr || !terrain) {
        finish();
        return nullptr;
    }
    _grace = std::max(0.0, _grace - dt);
    _sfx_cd = std::max(0.0, _sfx_cd - dt);
    return z;
}

bool HeldDigTool::_dig_this_tick(double dt) {
    if (_auto_ai > 0.0) {
        _auto_ai -= dt;
        if (_auto_ai <= 0.0) {
            // The last cut is made here, before ending, and the false result keeps the caller from
            // cutting a second time.
            carve_step(dt);
            finish();
            return false;
        }
        return true;
    }
    if (_grace > 0.0) return false;
    const PlayerIntent& in = _intent();
    // Letting go counts only once _digging is set, which the subclass does on its first cut.
    if (in.skip || (_digging && !in.fire_held)) {
        finish();
        return false;
    }
    return in.fire_held;
}

void HeldDigTool::_burn_fuel(double dt) {
    _fuel -= dt;
    if (_fuel <= 0.0) finish();
}

}  // namespace zorps
