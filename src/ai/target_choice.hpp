#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ai/ground_probes.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class RandomSource;
class ZorpActor;

// What the computer opponent goes after in its turn: a supply crate worth a walk, whether to
// walk there now, and the enemy to shoot. Each is a scoring pass in group order; the highest
// score wins and the first one wins a tie.
class TargetChoice {
public:
    enum CrateType : int { WEAPON = 0, HEALTH = 1, UTILITY = 2 };

    // A live crate of the match as the choice reads it.
    struct Crate {
        Vec2 position;
        int crate_type = WEAPON;
        int allowed_team_id = -1;  // -1: any team
        double water_line_y = 620.0;
        bool is_physically_busy = false;
    };

    explicit TargetChoice(const PixelTerrain* terrain) : _probes(terrain) {}

    // The index of the best crate in `crates`, none when no crate qualifies.
    std::optional<std::size_t> _pick_crate(const ZorpActor& zorp, std::span<const Crate> crates, int level,
                                           RandomSource& rng) const;
    // Whether the crate run is made now; `zorps` is the group the target look-ahead reads.
    bool _should_seek_crate(const ZorpActor& zorp, const Crate* crate, std::span<ZorpActor* const> zorps, int level,
                            RandomSource& rng) const;
    // False when three 18-px columns in a row between the points have no ground near the line.
    bool _path_looks_walkable(Vec2 from, Vec2 to) const;
    // The best living enemy of `zorp` among `zorps`, null when none. Draws nothing.
    ZorpActor* _pick_target(const ZorpActor& zorp, std::span<ZorpActor* const> zorps, int level) const;

private:
    GroundProbes _probes;
};

}  // namespace zorps
