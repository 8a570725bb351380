#pragma once

#include "engine/core/vec2.hpp"
#include "services/scheme_record.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class MatchController;
class ZorpActor;
class ZorpMine;

// Where mines come into a match: the mine weapon, checkpoint restores, and the prearmed mines the
// match start scatters over the middle of the map (drawn from the crate generator, so every peer
// that shares the seed places the same ones).
class MineSpawner {
public:
    static constexpr double EDGE_MARGIN = 80.0;
    static constexpr double BAND_MIN = 0.28;
    static constexpr double BAND_MAX = 0.72;
    static constexpr double TOP_MARGIN = 20.0;
    static constexpr double WATER_MARGIN = 36.0;
    static constexpr double MINE_GAP = 55.0;
    static constexpr double ZORP_GAP = 70.0;
    static constexpr int TRIES_PER_MINE = 24;

    explicit MineSpawner(MatchController& match) : _mc(match) {}

    ZorpMine* spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity,
                         bool prearmed);
    // The number placed (fewer than drawn when the map has no room).
    int spawn_landscape_mines(const SchemeRecord& scheme);

private:
    MatchController& _mc;
};

}  // namespace zorps
