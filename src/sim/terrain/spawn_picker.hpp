#pragma once

#include <optional>
#include <vector>

#include "engine/core/vec2.hpp"
#include "sim/terrain/spawn_spot.hpp"

namespace zorps {

class PixelTerrain;
class RandomSource;

// Chooses where creatures start on a finished terrain: columns of one side of a classic match,
// spots anywhere on the surface or in caves, and the floor under the pointer for a creature
// placed by hand. Dramatic ground (peaks, ledges over drops, steps) first, spots kept apart,
// plain dry columns as the fallback. Reads the terrain only; every draw comes from the caller's
// generator in a fixed order, so the same terrain and generator state give the same spots.
class SpawnPicker {
public:
    explicit SpawnPicker(const PixelTerrain& terrain);

    // Exactly `count` spots (none for count <= 0 or without an image), in shuffled order.
    std::vector<SpawnSpot> pick_mixed_spawn_spots(int count, RandomSource& rng, bool allow_caves = true,
                                                  double cave_frac = 0.2, double drama_bias = 0.0) const;
    // Exactly `count` columns of one side band, from the outer edge of the map inward.
    std::vector<float> pick_exciting_spawn_xs(int count, bool on_right, RandomSource& rng,
                                              double min_spacing = -1.0) const;
    // The floor of one column nearest a wanted height, or nothing.
    std::optional<SpawnSpot> find_placeable_floor_at(double world_x, double prefer_y) const;

    // --- the rules the pickers share ---
    double _spawn_drama_score(int x, int sy, int height) const;
    struct SpawnCandidate {
        double x = 0.0;
        double y = 0.0;
        double score = 0.0;
        bool cave = false;
        int sy = 0;
    };
    static void _pick_spaced(std::vector<SpawnCandidate>& picked, const std::vector<SpawnCandidate>& pool, int want,
                             double min_spacing);
    // How many of n surface candidates the mixed picker keeps for a drama bias.
    static int _drama_keep_count(int n, double drama_bias);
    static double _best_spawn_in_range(const std::vector<SpawnCandidate>& candidates, double x0, double x1,
                                       const std::vector<double>& avoid, double min_spacing);

private:
    bool has_image() const;
    int width() const;
    int height() const;
    bool solid_px(int x, int y) const;
    int _column_surface_y(int x, int rows) const;
    bool has_headroom(Vec2 p, int height_px) const;
    double find_dry_spawn_x(double preferred_x, bool search_right) const;
    double spawn_y_at(double world_x) const;

    const PixelTerrain& _t;
    const double water_line_y;
};

}  // namespace zorps
