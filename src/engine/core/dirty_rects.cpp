/*
 * Keeps a short list of changed rectangles: add absorbs stored ones that are cheap to join, then
 * forces joins until the list fits its cap. Callers read the list in place, or empty it with take.
 */
#include "engine/core/dirty_rects.hpp"

#include <limits>
#include <utility>

namespace zorps {

namespace {

long long area_of(const Rect2i& r) { return r.empty() ? 0 : static_cast<long long>(r.w) * r.h; }

bool cheaper_together(const Rect2i& a, const Rect2i& b) {
    // Two 10x10 rectangles 20 apart in a row share a 40x10 box: 400 <= 100 + 100 + 1024, so they
    // merge. At 200 apart the box is 2200 and they stay separate.
    return area_of(a.merge(b)) <= area_of(a) + area_of(b) + DirtyRects::MERGE_SLACK;
}

}  // namespace

void DirtyRects::add(Rect2i r) {
    if (r.empty()) return;
    // A merge can make the grown rectangle worth merging with one passed before: look again.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < _rects.size(); ++i) {
            if (!cheaper_together(_rects[i], r)) continue;
            r = r.merge(_rects[i]);
            // List order carries no meaning, so the last entry fills the hole. The scan then
            // restarts, because r has grown.
            _rects[i] = _rects.back();
            _rects.pop_back();
            merged = true;
            break;
        }
    }
    _rects.push_back(r);
    while (_rects.size() > MAX_RECTS) {
        std::size_t best_a = 0, best_b = 1;
        long long best_growth = std::numeric_limits<long long>::max();
        for (std::size_t a = 0; a < _rects.size(); ++a) {
            for (std::size_t b = a + 1; b < _rects.size(); ++b) {
                const long long growth = area_of(_rects[a].merge(_rects[b])) - area_of(_rects[a]) - area_of(_rects[b]);
                if (growth < best_growth) {
                    best_growth = growth;
                    best_a = a;
                    best_b = b;
                }
            }
        }
        const Rect2i joined = _rects[best_a].merge(_rects[best_b]);
        // best_a < best_b, so dropping the last slot never removes best_a's. joined is computed
        // first because best_b's slot is overwritten here.
        _rects[best_b] = _rects.back();
        _rects.pop_back();
        _rects[best_a] = joined;
    }
}

std::vector<Rect2i> DirtyRects::take() {
    std::vector<Rect2i> out;
    out.swap(_rects);
    return out;
}

Rect2i DirtyRects::bounds() const {
    Rect2i box;
    for (const Rect2i& r : _rects) box = box.merge(r);
    return box;
}

long long DirtyRects::area() const {
    long long total = 0;
    for (const Rect2i& r : _rects) total += area_of(r);
    return total;
}

}  // namespace zorps
