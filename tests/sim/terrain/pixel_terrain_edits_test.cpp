/*
 * Checks how PixelTerrain edits its image and when those edits reach the signals, the collision
 * boxes and the display. Terrains from off_scene have no tree and so no collision; Scene puts one
 * in a tree, rebuilds its collision once and records its signals. Carves queue a delayed rebuild,
 * so tests step the tree before they expect new boxes, while girders and loaded images rebuild at
 * once. The last part compares whole images with a plain carve and cull in the reference
 * namespace, on random ground.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/terrain_display.hpp"
#include "tests/sim/terrain/pixel_terrain_fixture.hpp"

namespace zorps {
namespace {

using namespace terrain_test;

std::unique_ptr<PixelTerrain> off_scene(Image img) {
    auto t = std::make_unique<PixelTerrain>();
    t->set_image(std::move(img));
    return t;
}

// A terrain in a headless tree, built by its owner (no generation on entry).
struct Scene {
    // The tree owns the terrain and the pointer below only refers to it, so it dangles once a test
    // frees the node. The signal handlers capture `this`, so a Scene has to stay where it was
    // built.
    SceneTree tree;
    PixelTerrain* terrain = nullptr;
    int changed = 0;
    std::vector<std::pair<Vec2, double>> carves;

    explicit Scene(Image img) {
        auto t = std::make_unique<PixelTerrain>();
        t->auto_generate = false;
        t->defer_ready_build = true;
        t->set_image(std::move(img));
        terrain = tree.root().add_child(std::move(t));
        terrain->rebuild_collision();
        terrain->terrain_changed.connect([this] { ++changed; });
        terrain->carved_circle.connect([this](Vec2 p, double r) { carves.emplace_back(p, r); });
    }
    std::optional<RayHit> ray(Vec2 from, Vec2 to) {
        RayQuery q;
        q.from = from;
        q.to = to;
        q.collision_mask = 1;
        return tree.extension<PhysicsWorld>().intersect_ray(q);
    }
};

// A rectangle without its four corner pixels: the loose-pixel scrub leaves it alone.
void stable_block(Image& img, int x, int y, int w, int h) {
    // A corner of a full rectangle has 3 solid neighbours, and the scrub takes pixels with fewer
    // than 4. With the corner gone, the pixel beside it still has exactly 4, one along the edge
    // and three in the next row, so nothing more comes loose.
    fill(img, x, y, w, h);
    clear(img, x, y, 1, 1);
    clear(img, x + w - 1, y, 1, 1);
    clear(img, x, y + h - 1, 1, 1);
    clear(img, x + w - 1, y + h - 1, 1, 1);
}

TEST(PixelTerrainEdits, CarveClearsExactlyTheDisc) {
    Image img(200, 200);
    fill(img, 0, 0, 200, 200);
    auto t = off_scene(img);
    const Vec2 c{100.3, 90.8};
    const double r = 23.7;
    t->carve_circle(c, r);
    for (int y = 50; y < 130; ++y) {
        for (int x = 60; x < 140; ++x) {
            const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
            // A pixel belongs to the disc when its centre does, hence the 0.5. Between r and r + 3
            // nothing is asserted, because the clean-up may take loose pixels off the rim; beyond
            // that band the ground has to stay solid.
            if (dx * dx + dy * dy <= r * r) {
                ASSERT_EQ(t->image()->get_rgba8(x, y), Rgba8{}) << x << "," << y;
            } else if (dx * dx + dy * dy > (r + 3) * (r + 3)) {
                ASSERT_TRUE(t->is_solid({x + 0.5, y + 0.5})) << x << "," << y;
            }
        }
    }
}

// An end pixel of the strip has 3 solid neighbours and an inner one has 5, so a pass takes 2
// pixels at each end. Length 81 keeps 79 columns after one pass and 75 after three; 75 * 2 = 150
// is below the 220 an island needs. Length 121 keeps 115 columns, 230 pixels, and then 111 after
// the last two passes.
TEST(PixelTerrainEdits, LightCarveScrubsOncePastSixteenThreePassesCullAndTwoMore) {
    // A strip two pixels thick loses one column at each end per scrub pass.
    struct Case {
        double radius;
        int strip_len;
        int left_after;  // solid pixels of the strip afterwards
    };
    const Case cases[] = {
        {15.9, 81, 2 * 79},    // one pass
        {16.0, 81, 0},         // 3 passes leave 150 pixels: culled
        {16.0, 121, 2 * 111},  // 3 passes leave 230 (kept), then 2 more passes
    };
    for (const Case& c : cases) {
        Image img(1000, 600);
        // The strip lies in rows 330 and 331, below the disc, which ends near 316. Even 121
        // columns, 440..560, stay clear of the cleaned area's border at 432 and 569, so the lower
        // border threshold does not apply.
        const int x0 = 500 - c.strip_len / 2;
        fill(img, x0, 330, c.strip_len, 2);
        auto t = off_scene(img);
        t->carve_circle({500.5, 300.5}, c.radius);
        EXPECT_EQ(count_solid(*t->image(), {0, 320, 1000, 20}), c.left_after) << c.radius << " " << c.strip_len;
    }
}

TEST(PixelTerrainEdits, IslandsWhollyInsideTheCleanUpVanishBelow220) {
    for (const int pixels : {219, 220}) {
        Image img(1000, 600);
        stable_block(img, 450, 240, 14, 16);  // 224 - 4 = 220
        // Taken from the middle of the top edge, where the pixels beside it keep 4 solid
        // neighbours each. The scrub before the cull thus removes nothing, and the cull sees
        // exactly 219 pixels.
        if (pixels == 219) clear(img, 457, 240, 1, 1);
        ASSERT_EQ(count_solid(img, {440, 230, 40, 40}), pixels);
        auto t = off_scene(img);
        t->carve_circle({500.5, 300.5}, 16.0);
        EXPECT_EQ(count_solid(*t->image(), {440, 230, 40, 40}), pixels == 220 ? 220 : 0) << pixels;
    }
}

TEST(PixelTerrainEdits, IslandsTouchingTheCleanUpBorderNeed121PixelsInside) {
    // The carve at (500.5, 300.5) r 16 cleans columns 432..569, rows 232..369. A bar of 11 rows
    // enters from the left to column 443 (132 pixels inside); its inner end lost its corners and
    // a notch of 9 in its bottom edge leaves 121 inside; one more pixel off its top edge, 120.
    for (const int inside_want : {121, 120}) {
        Image img(1000, 600);
        fill(img, 380, 280, 64, 11);
        clear(img, 443, 280, 1, 1);
        clear(img, 443, 290, 1, 1);
        // The notch is one straight run, so the pixels left around it still have at least 4 solid
        // neighbours and the scrub cannot shift the count before the cull. The 121 is 0.55 * 220,
        // the share an island on the border needs.
        clear(img, 432, 290, 9, 1);
        if (inside_want == 120) clear(img, 437, 280, 1, 1);
        ASSERT_EQ(count_solid(img, {432, 232, 138, 138}), inside_want);
        auto t = off_scene(img);
        t->carve_circle({500.5, 300.5}, 16.0);
        EXPECT_EQ(count_solid(*t->image(), {432, 232, 138, 138}), inside_want == 121 ? 121 : 0) << inside_want;
        EXPECT_EQ(count_solid(*t->image(), {380, 280, 52, 11}), 52 * 11);  // outside: untouched
    }
}

TEST(PixelTerrainEdits, CullTinyIslandsThresholds) {
    struct Case {
        Rect2i blob;
        bool stays;
    };
    // Rectangle 100..199 x 100..199 with 220 pixels; 121 for blobs on its border.
    const Case cases[] = {
        {{120, 120, 3, 73}, false},  // 219 inside
        {{120, 120, 11, 20}, true},  // 220
        {{90, 150, 20, 12}, false},  // 10 x 12 = 120 inside, on the border
        {{89, 150, 22, 11}, true},   // 11 x 11 = 121 inside, on the border
    };
    for (const Case& c : cases) {
        Image img(300, 300);
        fill(img, c.blob.x, c.blob.y, c.blob.w, c.blob.h);
        TerrainEdits::_cull_tiny_islands(img, 100, 100, 199, 199, 220);
        const Rect2i inside = c.blob.intersection({100, 100, 100, 100});
        EXPECT_EQ(count_solid(img, inside), c.stays ? inside.w * inside.h : 0) << c.blob.x << " " << c.blob.w;
        // Pixels outside the rectangle are never touched.
        const Rect2i outside = c.blob.intersection({0, 0, 100, 300});
        EXPECT_EQ(count_solid(img, outside), outside.w * outside.h);
    }
    // A reversed rectangle does nothing.
    Image img(300, 300);
    fill(img, 120, 120, 2, 2);
    TerrainEdits::_cull_tiny_islands(img, 199, 100, 100, 199, 220);
    EXPECT_EQ(count_solid(img, {0, 0, 300, 300}), 4);
}

TEST(PixelTerrainEdits, OutlineDarkensEdgePixelsOnce) {
    Image img(50, 50);
    fill(img, 10, 10, 20, 20, {200, 200, 200, 200});
    TerrainEdits::_paint_edge_outline_region(img, 0, 0, 49, 49);
    const Rgba8 edge = img.get_rgba8(10, 15);
    EXPECT_EQ(edge.r, Color::to_byte(0.65 * 200 / 255.0 + 0.35 * 0.22));
    EXPECT_EQ(edge.g, Color::to_byte(0.65 * 200 / 255.0 + 0.35 * 0.14));
    EXPECT_EQ(edge.b, Color::to_byte(0.65 * 200 / 255.0 + 0.35 * 0.08));
    EXPECT_EQ(edge.a, 255);
    EXPECT_EQ(img.get_rgba8(15, 15), (Rgba8{200, 200, 200, 200}));  // inner pixel
    EXPECT_EQ(img.get_rgba8(11, 11), (Rgba8{200, 200, 200, 200}));
    // Image borders count as air.
    Image full(10, 10);
    fill(full, 0, 0, 10, 10, {100, 100, 100, 255});
    TerrainEdits::_paint_edge_outline_region(full, 0, 0, 9, 9);
    EXPECT_NE(full.get_rgba8(0, 5).r, 100);
    EXPECT_EQ(full.get_rgba8(5, 5).r, 100);
}

TEST(PixelTerrainEdits, UntrustedNumbersDoNothingAndTheRadiusIsCapped) {
    Image img(1000, 1000);
    fill(img, 0, 0, 1000, 1000);
    auto t = off_scene(img);
    int changed = 0, carved = 0;
    double last_r = -1;
    t->terrain_changed.connect([&] { ++changed; });
    t->carved_circle.connect([&](Vec2, double r) {
        ++carved;
        last_r = r;
    });
    const double bad[] = {NAN, INFINITY, -INFINITY};
    // A NaN or infinite centre, radius, size or angle has to be dropped before it reaches the
    // pixels or the signals; converting such a value to int is undefined behaviour in C++.
    for (double b : bad) {
        t->carve_circle({b, 10}, 10);
        t->carve_circle({10, b}, 10);
        t->carve_circle({10, 10}, b);
        t->add_circle({b, 10}, 10);
        t->add_circle({10, 10}, b);
        EXPECT_FALSE(t->fill_girder({b, 10}, 168, 18, 0));
        EXPECT_FALSE(t->fill_girder({10, 10}, 168, 18, b));
        t->carve_rect(Rect2(b, 0, 10, 10));
        t->carve_rect(Rect2(0, 0, b, 10));
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(carved, 0);
    EXPECT_EQ(count_solid(*t->image(), {0, 0, 1000, 1000}), 1000 * 1000);

    t->carve_circle({500, 500}, 1e12);
    EXPECT_EQ(carved, 1);
    // The signal carries the capped radius, not the 1e12 asked for, so listeners work with the
    // disc that was cut. The two probes bracket the cap in the image: cleared 398.5 pixels from
    // the centre, solid at 440.5.
    EXPECT_DOUBLE_EQ(last_r, PixelTerrain::MAX_EDIT_RADIUS);
    EXPECT_FALSE(t->is_solid({500 + 398.5, 500.5}));
    EXPECT_TRUE(t->is_solid({500 + 440.5, 500.5}));
    // Far away but finite coordinates are safe.
    t->carve_circle({1e300, -1e300}, 50);
    t->carve_rect(Rect2(-1e300, -1e300, 1e300, 1e300));
    EXPECT_EQ(carved, 2);
}

TEST(PixelTerrainEdits, CarveSignalCarriesThePositionEvenOutsideTheImage) {
    Scene s(Image(100, 100));
    s.terrain->carve_circle({-250.25, 30.5}, 12.5);
    ASSERT_EQ(s.carves.size(), 1u);
    EXPECT_EQ(s.carves[0].first, Vec2(-250.25, 30.5));
    EXPECT_DOUBLE_EQ(s.carves[0].second, 12.5);
    EXPECT_EQ(s.changed, 1);
    EXPECT_TRUE(s.terrain->collision()->rebuild_queued());
}

TEST(PixelTerrainEdits, CarveSignalSeesTheNewImageButTheOldCollision) {
    Image img(400, 200);
    fill(img, 0, 100, 400, 100);
    Scene s(img);
    bool checked = false;
    // The handler runs inside carve_circle, which fixes the order: pixels first, then the signal,
    // then the delayed collision. A listener that casts a ray here still hits the old ground.
    s.terrain->carved_circle.connect([&](Vec2 p, double) {
        EXPECT_FALSE(s.terrain->is_solid(p));
        EXPECT_TRUE(s.ray({200.5, 60}, {200.5, 150}).has_value());
        checked = true;
    });
    s.terrain->carve_circle({200.5, 130.5}, 40);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(s.terrain->is_solid({200.5, 130.5}));
    // Until the queued rebuild the body keeps its old boxes.
    auto before = s.ray({200.5, 60}, {200.5, 150});
    ASSERT_TRUE(before);
    // The ground starts at row 100, but the block of rows 96..107 has its centre sample at row 102
    // and counts as solid, so the box top is at 96.
    EXPECT_NEAR(before->position.y, 96.0, 1e-9);
    s.tree.step_seconds(0.1);
    auto after = s.ray({200.5, 60}, {200.5, 150});
    EXPECT_FALSE(after.has_value());
}

TEST(PixelTerrainEdits, CarvesWithinTheDelayShareOneRebuild) {
    Image img(400, 300);
    fill(img, 0, 150, 400, 150);
    Scene s(img);
    const int base = s.terrain->rebuild_count();
    const double t0 = s.tree.now();
    s.terrain->carve_circle({100, 160}, 20);
    double rebuilt_at = -1;
    int second_carve_done = 0;
    // The second carve comes at 0.03 s or later. A timer restarted by it would fire at 0.09 s at
    // the earliest and miss the upper bound of 0.06 + 1/60, about 0.077 s. Running on to 0.5 s
    // would also show a second rebuild, if one came.
    while (s.tree.now() - t0 < 0.5) {
        s.tree.step(1);
        if (!second_carve_done && s.tree.now() - t0 >= 0.03 - 1e-9) {
            s.terrain->carve_circle({250, 160}, 20);
            second_carve_done = 1;
        }
        if (rebuilt_at < 0 && s.terrain->rebuild_count() > base) rebuilt_at = s.tree.now() - t0;
    }
    EXPECT_EQ(s.terrain->rebuild_count(), base + 1);
    EXPECT_GE(rebuilt_at, 0.06 - 1e-9);
    EXPECT_LT(rebuilt_at, 0.06 + 1.0 / 60.0 + 1e-9);
    // Made from the latest image: both holes are open in the collision.
    EXPECT_FALSE(s.ray({100.5, 120}, {100.5, 170}).has_value());
    EXPECT_FALSE(s.ray({250.5, 120}, {250.5, 170}).has_value());
    EXPECT_FALSE(s.terrain->collision()->rebuild_queued());
    EXPECT_FALSE(s.terrain->collision()->rebuild_dirty());
}

TEST(PixelTerrainEdits, TheRebuildTimerBelongsToTheTerrain) {
    Image img(200, 200);
    fill(img, 0, 100, 200, 100);
    {
        // Outside any tree nothing is queued.
        auto t = off_scene(img);
        t->carve_circle({50, 110}, 10);
        t->carve_rect(Rect2(0, 150, 20, 20));
        t->add_circle({80, 80}, 5);
        EXPECT_EQ(t->collision(), nullptr);
        EXPECT_EQ(t->rebuild_count(), 0);
        EXPECT_EQ(t->collision_body(), nullptr);
    }
    {
        // Taken out of the tree with a rebuild pending: the rebuild never comes.
        Scene s(img);
        const int base = s.terrain->rebuild_count();
        s.terrain->carve_circle({50, 110}, 10);
        // remove_child hands the node over, and `kept` holds it so that s.terrain stays valid for
        // the checks below. Leaving the tree also drops the queued rebuild: rebuild_queued is
        // false although no rebuild ran.
        std::unique_ptr<Node> kept = s.tree.root().remove_child(s.terrain);
        s.tree.step_seconds(0.2);
        EXPECT_EQ(s.terrain->rebuild_count(), base);
        EXPECT_FALSE(s.terrain->collision()->rebuild_queued());
    }
    {
        // Freed with a rebuild pending: nothing runs afterwards (the sanitizers watch this).
        Scene s(img);
        s.terrain->carve_circle({50, 110}, 10);
        s.terrain->queue_free();
        s.tree.step_seconds(0.2);
        EXPECT_EQ(s.tree.first_node_in_group("terrain"), nullptr);
    }
}

// Builds a terrain in a tree of its own and returns the boxes of its body. They are returned by
// value because the tree, and the body with it, dies at the end of the call.
std::vector<Rect2> rebuilt_boxes(const Image& img, int block_size = 12) {
    SceneTree tree;
    auto t = std::make_unique<PixelTerrain>();
    t->auto_generate = false;
    t->defer_ready_build = true;
    t->collision_block_size = block_size;
    t->set_image(img);
    PixelTerrain* terrain = tree.root().add_child(std::move(t));
    terrain->rebuild_collision();
    StaticBody2D* body = terrain->collision_body();
    EXPECT_NE(body, nullptr);
    if (!body) return {};
    EXPECT_EQ(body->collision_layer(), 1u);
    EXPECT_EQ(body->collision_mask(), 0u);
    EXPECT_EQ(body->parent(), terrain->collision());
    EXPECT_EQ(terrain->collision()->name(), "TerrainCollision");
    return body->boxes();
}

TEST(PixelTerrainEdits, CollisionIsA300By75BlockGridOfRowRuns) {
    Image img(3600, 900);
    fill(img, 0, 0, 3600, 900);
    auto boxes = rebuilt_boxes(img);
    // Solid blocks join along a row but not across rows: 3600 / 12 = 300 blocks form one box, and
    // 900 / 12 = 75 rows give 75 boxes. Box 74 starts at 74 * 12 = 888.
    ASSERT_EQ(boxes.size(), 75u);  // one run per block row
    EXPECT_EQ(boxes[0], Rect2(0, 0, 3600, 12));
    EXPECT_EQ(boxes[74], Rect2(0, 888, 3600, 12));
    // Every other block column cleared: 150 runs a row.
    for (int bx = 0; bx < 300; bx += 2) clear(img, bx * 12, 0, 12, 900);
    EXPECT_EQ(rebuilt_boxes(img).size(), 150u * 75u);
}

// The samples are the centre and the four corners one pixel in; for size 12 the offsets used here
// are (6, 6), (1, 1) and (10, 10). The centre alone or two corners make a block solid, one corner
// does not. Blocks 0 and 1 pass and join into one box 24 wide.
TEST(PixelTerrainEdits, BlockSolidityByFiveSamples) {
    Image img(60, 12);
    put(img, 6, 6);                    // block 0: the centre alone
    put(img, 13, 1);                   // block 1: two corners
    put(img, 22, 10);
    put(img, 25, 1);                   // block 2: one corner only
    put(img, 43, 7);                   // block 3: next to the centre only
    fill(img, 48, 0, 12, 12, {0, 0, 0, 127});  // block 4: alpha 127 everywhere
    auto boxes = rebuilt_boxes(img);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Rect2(0, 0, 24, 12));
    // Block sizes are held in 8..16.
    Image full(64, 64);
    fill(full, 0, 0, 64, 64);
    EXPECT_EQ(rebuilt_boxes(full, 2)[0], Rect2(0, 0, 64, 8));
    EXPECT_EQ(rebuilt_boxes(full, 40)[0], Rect2(0, 0, 64, 16));
}

TEST(PixelTerrainEdits, EditorSizedImageBlocksReachPastTheEdge) {
    Image img(1280, 720);
    fill(img, 0, 0, 1280, 720);
    // 1280 / 12 is not whole, so a 107th column starts at 1272 and runs to 1284. Its centre sample
    // at 1278 is still inside the image, which makes it solid. The 720 rows divide evenly into 60.
    const auto boxes = rebuilt_boxes(img);
    ASSERT_EQ(boxes.size(), 60u);
    EXPECT_EQ(boxes[0].size.x, 107 * 12.0);
}

TEST(PixelTerrainEdits, GirderPaintsSteelAndRebuildsAtOnce) {
    Image img(400, 300);
    fill(img, 0, 200, 400, 100);
    clear(img, 150, 200, 100, 40);  // a hole in the ground
    Scene s(img);
    s.terrain->carve_circle({20, 210}, 5);  // a rebuild is pending
    ASSERT_TRUE(s.terrain->collision()->rebuild_queued());
    // Read after the carve, so the one extra rebuild belongs to the girder alone. It runs inside
    // fill_girder and takes over the carve's pending one, which is why the queued and dirty flags
    // are both down afterwards.
    const int base = s.terrain->rebuild_count();
    const int changed = s.changed;
    ASSERT_TRUE(s.terrain->fill_girder({200.0, 200.0}, 168, 18, 0.0));
    EXPECT_EQ(s.terrain->rebuild_count(), base + 1);
    EXPECT_FALSE(s.terrain->collision()->rebuild_queued());
    EXPECT_FALSE(s.terrain->collision()->rebuild_dirty());
    EXPECT_EQ(s.changed, changed + 1);
    EXPECT_TRUE(s.carves.size() == 1u);  // a girder is no carve
    // Steel inside, highlight in the edge band, the outermost ring outlined.
    const Rgba8 steel = Rgba8::from_color({0.52, 0.58, 0.68, 1.0});
    const Rgba8 light = Rgba8::from_color({0.78, 0.84, 0.94, 1.0});
    EXPECT_EQ(s.terrain->image()->get_rgba8(200, 200), steel);
    // The bar is 18 thick, so it reaches 9 pixels to each side of y 200. Row 192 has its centre at
    // -7.5 and row 191 at -8.5; of the two, row 191 touches air and gets the outline on top of the
    // highlight.
    EXPECT_EQ(s.terrain->image()->get_rgba8(200, 192), light);  // across -7.5: band, inner ring
    const Rgba8 rim = s.terrain->image()->get_rgba8(200, 191);  // across -8.5: the bar's top edge
    EXPECT_EQ(rim.r, Color::to_byte(0.65 * light.r / 255.0 + 0.35 * 0.22));
    EXPECT_EQ(rim.a, 255);
    EXPECT_FALSE(s.terrain->is_solid({200.5, 190.5}));  // |across| 9.5 > 9
    // Across the hole the bar is ordinary ground now, and it can be carved again.
    EXPECT_TRUE(s.ray({200.5, 150}, {200.5, 230}).has_value());
    s.terrain->carve_circle({200.5, 200.5}, 20);
    EXPECT_FALSE(s.terrain->is_solid({200.5, 200.5}));
    // The timer that was running finds nothing left to do; only the carve's own rebuild comes.
    s.tree.step_seconds(0.3);
    EXPECT_EQ(s.terrain->rebuild_count(), base + 2);
}

TEST(PixelTerrainEdits, GirderRefusals) {
    Image img(300, 300);
    struct Case {
        Vec2 at;
        double length, thickness;
    };
    // Pixels off the image do not count. At x -77 the bar, 84 to each side, ends at 7 and covers
    // the centres 0.5 to 6.5; its lower edge is at -8.4 + 9 = 0.6, so it reaches row 0 alone. At
    // -76 it ends at 8, gives 8 pixels and is accepted.
    const Case cases[] = {
        {{150, 150}, 7.9, 18},   // too short
        {{150, 150}, 168, 3.9},  // too thin
        {{-77, -8.4}, 168, 18},  // a sliver: 7 bar pixels in row 0
        {{-500, -500}, 168, 18},
    };
    for (const Case& c : cases) {
        auto t = off_scene(img);
        int changed = 0;
        t->terrain_changed.connect([&] { ++changed; });
        EXPECT_FALSE(t->fill_girder(c.at, c.length, c.thickness, 0.0)) << c.at.x;
        EXPECT_EQ(*t->image(), img);
        EXPECT_EQ(changed, 0);
    }
    // Eight bar pixels are a bar.
    auto t = off_scene(img);
    EXPECT_TRUE(t->fill_girder({-76, -8.4}, 168, 18, 0.0));
    EXPECT_EQ(count_solid(*t->image(), {0, 0, 300, 300}), 8);
    PixelTerrain none;
    EXPECT_FALSE(none.fill_girder({0, 0}, 168, 18, 0));
}

TEST(PixelTerrainEdits, CarveRectTruncatesAndClips) {
    Image img(100, 100);
    fill(img, 0, 0, 100, 100);
    Scene s(img);
    s.terrain->carve_rect(Rect2(10.7, 5.2, 0.9, 20));
    EXPECT_EQ(count_solid(*s.terrain->image(), {0, 0, 100, 100}), 10000);
    EXPECT_EQ(s.changed, 0);
    EXPECT_FALSE(s.terrain->collision()->rebuild_queued());
    // Position and size are truncated separately: 10.7 to 10 and 3.9 to 3. Truncating the far edge
    // instead, 14.6 to 14, would also take column 13, which the check below finds solid.
    s.terrain->carve_rect(Rect2(10.7, 5.2, 3.9, 2.9));  // columns 10..12, rows 5..6
    EXPECT_EQ(count_solid(*s.terrain->image(), {0, 0, 100, 100}), 10000 - 6);
    EXPECT_FALSE(s.terrain->is_solid({12.5, 6.5}));
    EXPECT_TRUE(s.terrain->is_solid({13.5, 6.5}));
    EXPECT_EQ(s.changed, 1);
    EXPECT_TRUE(s.terrain->collision()->rebuild_queued());
    s.terrain->carve_rect(Rect2(95, 95, 50, 50));  // clipped to the corner
    EXPECT_EQ(count_solid(*s.terrain->image(), {95, 95, 5, 5}), 0);
    s.terrain->carve_rect(Rect2(200, 0, 10, 10));  // outside
    EXPECT_EQ(s.changed, 2);
}

TEST(PixelTerrainEdits, AddCirclePaintsOneColourAndNothingElse) {
    Image img(100, 100);
    Scene s(img);
    s.terrain->add_circle({50, 50}, 10);
    EXPECT_EQ(s.terrain->image()->get_rgba8(50, 50), (Rgba8{138, 84, 45, 255}));
    EXPECT_EQ(s.terrain->image()->get_rgba8(50, 41), (Rgba8{138, 84, 45, 255}));  // an edge pixel: no outline
    s.terrain->add_circle({20, 20}, 3, Color(0, 0, 1, 1));
    EXPECT_EQ(s.terrain->image()->get_rgba8(20, 20), (Rgba8{0, 0, 255, 255}));
    EXPECT_TRUE(s.carves.empty());
    EXPECT_EQ(s.changed, 2);
    EXPECT_TRUE(s.terrain->collision()->rebuild_queued());
}

TEST(PixelTerrainEdits, LoadFromImageRefusesAnotherSize) {
    Image img(120, 80);
    fill(img, 0, 40, 120, 40);
    Scene s(img);
    s.terrain->water_line_y = 71.5;
    Image other(120, 80);
    fill(other, 0, 60, 120, 20);
    ASSERT_TRUE(s.terrain->load_from_image(other));
    EXPECT_EQ(*s.terrain->image(), other);
    EXPECT_DOUBLE_EQ(s.terrain->water_line_y, 71.5);
    EXPECT_EQ(s.changed, 1);
    EXPECT_TRUE(s.ray({10.5, 0}, {10.5, 70}).has_value());  // collision rebuilt at once
    const int rebuilt = s.terrain->rebuild_count();

    EXPECT_FALSE(s.terrain->load_from_image(Image(121, 80)));
    // This image has the terrain's own size, but the expected size in the second argument decides
    // and does not match. Each refusal leaves the image, the signal count and the rebuild count as
    // they were.
    EXPECT_FALSE(s.terrain->load_from_image(Image(120, 80), PixelTerrain::IntSize{3600, 900}));
    EXPECT_FALSE(s.terrain->load_from_image(Image()));
    EXPECT_EQ(*s.terrain->image(), other);
    EXPECT_EQ(s.changed, 1);
    EXPECT_EQ(s.terrain->rebuild_count(), rebuilt);

    // A terrain without an image takes the size it is told.
    PixelTerrain fresh;
    EXPECT_FALSE(fresh.load_from_image(Image(10, 10), PixelTerrain::IntSize{20, 10}));
    EXPECT_TRUE(fresh.load_from_image(Image(20, 10), PixelTerrain::IntSize{20, 10}));
}

TEST(PixelTerrainEdits, DecodingATerrainChecksSizeBeforeAllocating) {
    Image img(64, 32);
    fill(img, 0, 16, 64, 16);
    const auto png = img.encode_png();
    ASSERT_FALSE(png.empty());
    auto ok = PixelTerrain::decode_terrain_png(png, {64, 32});
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, img);
    EXPECT_FALSE(PixelTerrain::decode_terrain_png(png, {32, 64}));  // same pixel count, other shape
    EXPECT_FALSE(PixelTerrain::decode_terrain_png(png, {32, 32}));  // over the limit
    EXPECT_FALSE(PixelTerrain::decode_terrain_png(png, {0, 0}));
    const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_FALSE(PixelTerrain::decode_terrain_png(junk, {64, 32}));
}

TEST(PixelTerrainEdits, EnteringTheSceneBringsTheDisplayAndTheCollisionHolder) {
    Image img(64, 32);
    fill(img, 0, 16, 64, 16);
    Scene s(img);
    Sprite2D* display = TerrainDisplay::display_of(*s.terrain);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(s.terrain->child(0), display);
    EXPECT_EQ(s.terrain->collision()->name(), "TerrainCollision");
    // With a display already in place, attach returns that one, so calling it again is harmless to
    // the child order.
    EXPECT_EQ(TerrainDisplay::attach(*s.terrain), display);  // the owner's own call changes nothing
    s.tree.step(1);
    ASSERT_NE(display->texture(), nullptr);
    EXPECT_EQ(display->texture()->width(), 64);
    // Four bytes per pixel in row order: this is the alpha of pixel (5, 20), which lies in the
    // ground that starts at row 16.
    EXPECT_EQ(display->texture()->pixels()[(20 * 64 + 5) * 4 + 3], 255);
    // Off the scene there is neither.
    PixelTerrain bake;
    bake.set_image(img);
    EXPECT_EQ(TerrainDisplay::display_of(bake), nullptr);
    EXPECT_EQ(bake.collision(), nullptr);
}

TEST(PixelTerrainEdits, DisplayTakesTheDirtyRectangleOncePerFrame) {
    Image img(400, 300);
    fill(img, 0, 150, 400, 150);
    Scene s(img);
    struct Upload {
        std::vector<Rect2i> dirty;
        bool remake;
        int w;
    };
    std::vector<Upload> uploads;
    s.terrain->set_display_uploader(
        [&](const Image& i, const std::vector<Rect2i>& d, bool remake) { uploads.push_back({d, remake, i.width()}); });
    s.tree.step(1);
    ASSERT_EQ(uploads.size(), 1u);  // the first upload makes the texture from the whole image
    EXPECT_TRUE(uploads[0].remake);
    EXPECT_EQ(uploads[0].dirty, (std::vector<Rect2i>{{0, 0, 400, 300}}));
    s.tree.step(2);
    EXPECT_EQ(uploads.size(), 1u);  // nothing changed, nothing sent

    s.terrain->carve_circle({100, 160}, 6);
    s.terrain->carve_circle({300, 160}, 6);
    s.terrain->carve_rect(Rect2(0, 290, 10, 10));
    s.tree.step(1);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_FALSE(uploads[1].remake);
    // Three far-apart edits: three small rectangles, each holding its own edit.
    const std::vector<Rect2i>& d = uploads[1].dirty;
    ASSERT_EQ(d.size(), 3u);
    const int spots[3][2] = {{100, 160}, {300, 160}, {5, 295}};
    for (const auto& p : spots) {
        EXPECT_EQ(std::count_if(d.begin(), d.end(), [&](const Rect2i& r) { return r.has_point(p[0], p[1]); }), 1);
    }
    for (const Rect2i& r : d) {
        // A carve of radius 6 at x 100 scans columns 94..106 and cleans 6 + 14 = 20 more on each
        // side: 74..126, or 53 columns, which fits in 64.
        EXPECT_LE(r.w, 64);
        EXPECT_LE(r.h, 64);
    }

    // A new image of another size makes the texture again (the editor's second generation).
    Image small(128, 72);
    s.terrain->set_image(small);
    s.terrain->_refresh_display();
    s.tree.step(1);
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_TRUE(uploads[2].remake);
    EXPECT_EQ(uploads[2].w, 128);
    EXPECT_EQ(uploads[2].dirty, (std::vector<Rect2i>{{0, 0, 128, 72}}));
}

}  // namespace
}  // namespace zorps

namespace zorps {
namespace {

using namespace terrain_test;

// Plain, pixel-by-pixel forms of the carve and its clean-up, to hold the word-parallel code to.
namespace reference {

struct Box {
    int x0, y0, x1, y1;
};

// Clamps each edge on its own. A box wholly beside the image shrinks to a border line instead of
// becoming empty: with w 100, columns 120..130 become 99..99. Reversed edges can stay reversed:
// 103 and -5 become 99 and 0. The image must be at least 1 by 1, because std::clamp needs ordered
// bounds.
Box clamped(Box b, int w, int h) {
    return {std::clamp(b.x0, 0, w - 1), std::clamp(b.y0, 0, h - 1), std::clamp(b.x1, 0, w - 1), std::clamp(b.y1, 0, h - 1)};
}

bool solid(const Image& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.alpha_at(x, y) >= 128;
}

// Removes pixels with fewer than 4 solid neighbours out of 8. Each pass collects them first and
// clears them afterwards; clearing at once would make the result depend on the scan order.
// Neighbours outside the box are read but not cleared.
void scrub(Image& img, Box b, int passes) {
    for (int p = 0; p < passes; ++p) {
        std::vector<std::pair<int, int>> loose;
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) {
                if (!solid(img, x, y)) continue;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) n += (dx || dy) && solid(img, x + dx, y + dy);
                if (n < 4) loose.emplace_back(x, y);
            }
        if (loose.empty()) return;
        for (auto [x, y] : loose) img.set_rgba8(x, y, Rgba8{});
    }
}

// Flood fill through the 4 side neighbours, so blobs that touch by a corner count separately. Size
// is measured inside the box alone; a blob on its border may go on outside and needs just
// min_pixels * 0.55, cut to int: 121 for 220, 120 for 219.
void cull(Image& img, Box b, int min_pixels) {
    if (b.x1 < b.x0 || b.y1 < b.y0) return;
    const int bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
    std::vector<char> seen(static_cast<std::size_t>(bw) * bh, 0);
    auto idx = [&](int x, int y) { return static_cast<std::size_t>(y - b.y0) * bw + (x - b.x0); };
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            if (!solid(img, x, y) || seen[idx(x, y)]) continue;
            std::vector<std::pair<int, int>> blob{{x, y}};
            seen[idx(x, y)] = 1;
            bool border = false;
            // The vector is both the list of pixels and the queue: it grows while k walks it. The
            // pair is copied, not bound by reference, because emplace_back may move the storage.
            for (std::size_t k = 0; k < blob.size(); ++k) {
                const auto [px, py] = blob[k];
                border = border || px == b.x0 || px == b.x1 || py == b.y0 || py == b.y1;
                const int nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
                for (int i = 0; i < 4; ++i) {
                    if (nx[i] < b.x0 || nx[i] > b.x1 || ny[i] < b.y0 || ny[i] > b.y1) continue;
                    if (!solid(img, nx[i], ny[i]) || seen[idx(nx[i], ny[i])]) continue;
                    // Marked when queued, not when visited, so a pixel reached from two sides is
                    // counted once.
                    seen[idx(nx[i], ny[i])] = 1;
                    blob.emplace_back(nx[i], ny[i]);
                }
            }
            const int n = static_cast<int>(blob.size());
            const bool keep = n >= min_pixels || (border && n >= static_cast<int>(min_pixels * 0.55));
            if (!keep)
                for (auto [px, py] : blob) img.set_rgba8(px, py, Rgba8{});
        }
}

// Works in place: it changes colours and lifts alpha to 255 but leaves solid pixels solid, so
// repainting one cannot alter the test of the next. A pixel that is still an edge on a later call
// is darkened again.
void outline(Image& img, Box b) {
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            if (!solid(img, x, y)) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || ((dx || dy) && !solid(img, x + dx, y + dy));
            if (!edge) continue;
            const Rgba8 c = img.get_rgba8(x, y);
            img.set_rgba8(x, y,
                          {Color::to_byte(0.65 * Color::from_byte(c.r) + 0.35 * 0.22),
                           Color::to_byte(0.65 * Color::from_byte(c.g) + 0.35 * 0.14),
                           Color::to_byte(0.65 * Color::from_byte(c.b) + 0.35 * 0.08), 255});
        }
}

void carve(Image& img, Vec2 c, double r) {
    const int w = img.width(), h = img.height();
    // Cut to the image, and reversed when the disc lies off it, so the loop clears nothing. The
    // clean-up can still touch the border: for c.x -40 and r 10 the columns are 0..-30, g is 24,
    // and -24..-6 clamps to 0..0.
    const Box scan{std::max(0, static_cast<int>(std::floor(c.x - r))), std::max(0, static_cast<int>(std::floor(c.y - r))),
                   std::min(w - 1, static_cast<int>(std::ceil(c.x + r))), std::min(h - 1, static_cast<int>(std::ceil(c.y + r)))};
    for (int y = scan.y0; y <= scan.y1; ++y)
        for (int x = scan.x0; x <= scan.x1; ++x) {
            const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
            if (dx * dx + dy * dy <= r * r) img.set_rgba8(x, y, Rgba8{});
        }
    // Exactly 16 already takes the longer clean-up. The margin g jumps there too: r 15.9 gives 16
    // + 14 = 30, r 16 gives 16 + 36 = 52.
    const bool light = r < 16;
    const int g = static_cast<int>(std::ceil(r)) + (light ? 14 : 36);
    const Box region = clamped({scan.x0 - g, scan.y0 - g, scan.x1 + g, scan.y1 + g}, w, h);
    if (light) {
        scrub(img, region, 1);
    } else {
        // The order matters: scrubbing first can push an island below 220, while the two later
        // passes run on what the cull has kept and may leave it smaller than that.
        scrub(img, region, 3);
        cull(img, region, 220);
        scrub(img, region, 2);
    }
    // Comes last, so that it paints the edges the clean-up has left. It reaches 2 pixels past the
    // scan box, less than the clean-up does, so edges farther out keep their colour.
    outline(img, clamped({scan.x0 - 2, scan.y0 - 2, scan.x1 + 2, scan.y1 + 2}, w, h));
}

}  // namespace reference

// Ground with noise at its surface, crumbs and thin bars in the air: material for every pass.
Image ragged_ground(RandomNumberGenerator& rng, int w, int h) {
    Image img(w, h);
    for (int x = 0; x < w; ++x) {
        const int top = h / 2 + rng.randi_range(-6, 6);
        fill(img, x, top, 1, h - top, {static_cast<std::uint8_t>(rng.randi_range(60, 200)), 90, 40, 255});
    }
    for (int i = 0; i < w * h / 12; ++i) {
        const int x = rng.randi_range(0, w - 1), y = rng.randi_range(0, h - 1);
        // About half the specks are holes. The others have alpha 100..255, on both sides of 128,
        // so some are painted and still count as air.
        put(img, x, y, rng.randf() < 0.5 ? Rgba8{} : Rgba8{200, 120, 60, static_cast<std::uint8_t>(rng.randi_range(100, 255))});
    }
    for (int i = 0; i < 12; ++i)
        fill(img, rng.randi_range(0, w - 20), rng.randi_range(0, h / 2), rng.randi_range(2, 30), rng.randi_range(1, 12));
    return img;
}

TEST(PixelTerrainEdits, CarveMatchesThePixelByPixelDefinition) {
    RandomNumberGenerator rng(2024);
    for (int round = 0; round < 40; ++round) {
        const int w = rng.randi_range(40, 330), h = rng.randi_range(40, 220);
        Image img = ragged_ground(rng, w, h);
        const Vec2 c{rng.randf_range(-40.0, w + 40.0), rng.randf_range(-40.0, h + 40.0)};
        // Every fourth round draws the radius around 16, where the clean-up changes its form; the
        // others range over 0..70. Centres may lie up to 40 pixels off the image, which brings in
        // empty scan boxes.
        const double r = round % 4 == 0 ? rng.randf_range(15.5, 16.5) : rng.randf_range(0.0, 70.0);
        Image want = img;
        reference::carve(want, c, r);
        auto t = off_scene(img);
        t->carve_circle(c, r);
        // Compares whole images, colours included, so a pixel changed outside the expected area
        // fails as well. The seed is fixed, and the message gives size, centre and radius to
        // identify a failing round.
        ASSERT_EQ(*t->image(), want) << "round " << round << " " << w << "x" << h << " at " << c.x << "," << c.y << " r " << r;
    }
}

TEST(PixelTerrainEdits, IslandCullMatchesAFloodFill) {
    RandomNumberGenerator rng(77);
    for (int round = 0; round < 40; ++round) {
        const int w = rng.randi_range(20, 300), h = rng.randi_range(20, 160);
        Image img = ragged_ground(rng, w, h);
        const int x0 = rng.randi_range(-20, w + 5), x1 = rng.randi_range(-5, w + 20);
        const int y0 = rng.randi_range(-20, h + 5), y1 = rng.randi_range(-5, h + 20);
        const int min_pixels = rng.randi_range(1, 400);
        Image want = img;
        reference::cull(want, reference::clamped({x0, y0, x1, y1}, w, h), min_pixels);
        // Gets the raw box while the reference gets the clamped one, so the tested function has to
        // do the same clamping itself. The ranges above also yield reversed boxes.
        TerrainEdits::_cull_tiny_islands(img, x0, y0, x1, y1, min_pixels);
        ASSERT_EQ(img, want) << "round " << round << " box " << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

}  // namespace
}  // namespace zorps
