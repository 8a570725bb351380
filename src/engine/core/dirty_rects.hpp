#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/rect2.hpp"

namespace zorps {

// Changed parts of a picture as a short list of rectangles. Rectangles whose box covers no more
// than they do apart, give or take MERGE_SLACK pixels (what one more upload call is worth), are
// merged; far-apart changes stay apart: two small carves at both ends of the map upload two
// small rectangles, not the box spanning both. Past MAX_RECTS the pair whose box adds the least
// area is merged.
class DirtyRects {
public:
    static constexpr std::size_t MAX_RECTS = 8;
    static constexpr long long MERGE_SLACK = 32 * 32;

    void add(Rect2i r);
    bool empty() const { return _rects.empty(); }
    void clear() { _rects.clear(); }
    const std::vector<Rect2i>& rects() const { return _rects; }
    // Returns the rectangles and clears the list.
    std::vector<Rect2i> take();
    // The box around every rectangle (empty when none).
    Rect2i bounds() const;
    // Pixels the rectangles cover, overlaps counted once for each rectangle.
    long long area() const;

private:
    std::vector<Rect2i> _rects;
};

}  // namespace zorps
