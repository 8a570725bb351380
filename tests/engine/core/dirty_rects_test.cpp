/*
 * Checks how a list of changed rectangles stays short: near ones are merged on being added, and a
 * full list gives up its closest pair.
 */
#include "engine/core/dirty_rects.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zorps {
namespace {

TEST(DirtyRects, NearChangesMergeAndFarOnesStayApart) {
    struct Case {
        const char* what;
        std::vector<Rect2i> added;
        std::vector<Rect2i> kept;
    };
    // Rectangles are x, y, width, height. The first pair spans 10 to 22 across and 10 to 16 down,
    // hence {10, 10, 12, 6}. Merely touching is near enough to merge.
    const Case cases[] = {
        {"overlapping", {{10, 10, 8, 4}, {14, 12, 8, 4}}, {{10, 10, 12, 6}}},
        {"side by side", {{0, 0, 40, 40}, {40, 0, 40, 40}}, {{0, 0, 80, 40}}},
        {"both ends of a map", {{20, 300, 40, 40}, {3500, 320, 40, 40}}, {{20, 300, 40, 40}, {3500, 320, 40, 40}}},
        {"empty ones ignored", {{5, 5, 0, 9}, {100, 100, 3, 3}, {7, 7, 4, 0}}, {{100, 100, 3, 3}}},
        // The third bridges the first two: all three become one.
        {"a bridge between two", {{0, 0, 40, 40}, {80, 0, 40, 40}, {30, 0, 60, 40}}, {{0, 0, 120, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyRects d;
        for (const Rect2i& r : c.added) d.add(r);
        // rects() only looks, while take() hands over the same list and leaves it empty.
        EXPECT_EQ(d.rects(), c.kept);
        EXPECT_EQ(d.take(), c.kept);
        EXPECT_TRUE(d.empty());
    }
}

TEST(DirtyRects, PastTheLimitTheClosestPairMerges) {
    DirtyRects d;
    // A row of far-apart carves, one more than the list holds; the last comes nearest the first.
    for (int i = 0; i < static_cast<int>(DirtyRects::MAX_RECTS); ++i) d.add({i * 400, 0, 30, 30});
    d.add({0, 70, 30, 30});
    ASSERT_EQ(d.rects().size(), DirtyRects::MAX_RECTS);
    int holding_both = 0;
    // (5, 5) lies in the first carve and (5, 95) in the last, so only their union holds both.
    for (const Rect2i& r : d.rects()) holding_both += r.has_point(5, 5) && r.has_point(5, 95);
    EXPECT_EQ(holding_both, 1);
    EXPECT_EQ(d.bounds(), (Rect2i{0, 0, 7 * 400 + 30, 100}));
    // The area sums the rectangles, not their bounds: seven untouched carves of 900 and the merged
    // one of 30 by 100.
    EXPECT_EQ(d.area(), 7 * 30 * 30 + 30 * 100);
}

}  // namespace
}  // namespace zorps
