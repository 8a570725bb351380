#pragma once

#include <vector>

#include "engine/core/vec2.hpp"

namespace zorps {

// Triangles of a simple polygon (convex or concave, either winding) by ear clipping, as index
// triples into `points`. Collinear and duplicate points are tolerated; a self-intersecting outline
// still yields triangles covering most of it rather than nothing. Fewer than three points: empty.
std::vector<int> triangulate_polygon(const std::vector<Vec2>& points);

}  // namespace zorps
