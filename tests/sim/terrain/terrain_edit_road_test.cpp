/*
 * Edits one terrain while recording what it announces, then feeds the recorded edits to a second
 * terrain with the same start image and expects identical pixels. Calls that change nothing must
 * leave no record, and a terrain without an image must refuse every kind of edit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/sim/terrain/pixel_terrain_fixture.hpp"

namespace zorps {
namespace {

using namespace terrain_test;
using Kind = TerrainEdit::Kind;

// A terrain in a headless tree, built by its owner, that records what it announces.
struct Recorded {
    // Not owned: the tree holds the node, so it must outlive any use of this pointer.
    PixelTerrain* terrain = nullptr;
    std::vector<TerrainEdit> edits;
    int changed = 0;

    // The start image is set before the listeners connect, so the setup itself isn't recorded.
    // Both listeners capture this, so the object must stay at its address while the terrain can
    // still announce.
    Recorded(SceneTree& tree, const Image& start, const char* name) {
        auto t = std::make_unique<PixelTerrain>(name);
        t->auto_generate = false;
        t->defer_ready_build = true;
        t->set_image(start);
        terrain = tree.root().add_child(std::move(t));
        terrain->rebuild_collision();
        // Checks the order of the two signals: at the third edit both counts must be 2, which
        // holds only if edited fires before its own terrain_changed.
        terrain->edited.connect([this](const TerrainEdit& e) {
            // The listener already sees the edited pixels.
            EXPECT_EQ(changed, static_cast<int>(edits.size()));
            edits.push_back(e);
        });
        terrain->terrain_changed.connect([this] { ++changed; });
    }
};

// The fixed seed makes the land repeatable; the image is copied out because the generator dies on
// return.
Image generated_start() {
    PixelTerrain gen;
    RandomNumberGenerator rng;
    rng.set_seed(4242);
    gen.generate_hills(400, 200, rng);
    return *gen.image();
}

TEST(TerrainEditRoad, EachKindIsAnnouncedOnceAndReplaysToTheSamePixels) {
    SceneTree tree;
    const Image start = generated_start();
    Recorded live(tree, start, "Live");
    PixelTerrain& t = *live.terrain;

    Image loaded = start;
    fill(loaded, 0, 150, 400, 50);
    clear(loaded, 180, 0, 40, 200);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    t.carve_circle({120.3, 140.8}, 23.7);
    t.add_circle({300.0, 60.0}, 14.0, Color::from_rgba8(10, 200, 30));
    t.carve_rect(Rect2{50.7, 20.2, 30.9, 40.5});
    EXPECT_TRUE(t.fill_girder({200.0, 100.0}, 168.0, 18.0, 0.3));
    EXPECT_FALSE(t.fill_girder({200.0, 100.0}, 4.0, 18.0, 0.3));  // refused: announces nothing
    t.carve_circle({nan, 10.0}, 20.0);                              // untrusted: nothing
    t.carve_rect(Rect2{-80.0, -80.0, 20.0, 20.0});                  // wholly outside: nothing
    EXPECT_FALSE(t.load_from_image(Image(10, 10)));                 // another size: nothing
    EXPECT_TRUE(t.load_from_image(loaded));
    // The centre is about 354 px from the image corner and about 547 px from (100.5, 170.5), so
    // the cap has to lie between these for the corner to go and that point to stay solid.
    t.carve_circle({-250.0, -250.0}, 1.0e6);  // capped: only the top-left corner goes
    t.carve_circle({190.0, 160.0}, 30.0);

    // Eleven calls were made and four of them changed nothing, which leaves seven.
    ASSERT_EQ(live.edits.size(), 7u);
    EXPECT_EQ(live.changed, 7);
    const std::vector<Kind> kinds{Kind::CARVE_CIRCLE, Kind::ADD_CIRCLE, Kind::CARVE_RECT, Kind::GIRDER,
                                  Kind::IMAGE,        Kind::CARVE_CIRCLE, Kind::CARVE_CIRCLE};
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(live.edits[i].kind, kinds[i]) << i;

    // The values are compared unrounded, 120.3 and not 120, since a replay must start from the
    // same input to reach the same pixels.
    const auto& e = live.edits;
    EXPECT_EQ(e[0].at, Vec2(120.3, 140.8));
    EXPECT_DOUBLE_EQ(e[0].radius, 23.7);
    EXPECT_EQ(e[1].at, Vec2(300.0, 60.0));
    EXPECT_DOUBLE_EQ(e[1].radius, 14.0);
    EXPECT_EQ(e[1].color, Color::from_rgba8(10, 200, 30));
    EXPECT_EQ(e[2].rect, Rect2(50.7, 20.2, 30.9, 40.5));
    EXPECT_EQ(e[3].at, Vec2(200.0, 100.0));
    EXPECT_DOUBLE_EQ(e[3].length, 168.0);
    EXPECT_DOUBLE_EQ(e[3].thickness, 18.0);
    EXPECT_DOUBLE_EQ(e[3].angle_rad, 0.3);
    ASSERT_TRUE(e[4].image);
    EXPECT_EQ(*e[4].image, loaded);
    EXPECT_DOUBLE_EQ(e[5].radius, PixelTerrain::MAX_EDIT_RADIUS);  // as applied, not as asked
    EXPECT_TRUE(t.is_solid({100.5, 170.5}));                         // the cap kept the rest

    // Order matters, as the last two carves cut into the pixels the IMAGE edit brings. Replayed
    // edits are announced too, hence the equal counts below.
    Recorded mirror(tree, start, "Mirror");
    for (const TerrainEdit& edit : live.edits) EXPECT_TRUE(mirror.terrain->apply_edit(edit));
    EXPECT_EQ(*mirror.terrain->image(), *t.image());
    EXPECT_EQ(mirror.edits.size(), live.edits.size());
}

TEST(TerrainEditRoad, NothingIsAnnouncedWithoutAnImage) {
    PixelTerrain t;
    int announced = 0;
    t.edited.connect([&](const TerrainEdit&) { ++announced; });
    // One edit of each kind.
    const std::vector<TerrainEdit> edits{
        TerrainEdit::carve_circle({10, 10}, 5), TerrainEdit::add_circle({10, 10}, 5, colors::WHITE),
        TerrainEdit::carve_rect(Rect2{0, 0, 10, 10}), TerrainEdit::girder({10, 10}, 168, 18, 0),
        TerrainEdit::whole_image(Image())};
    for (const TerrainEdit& e : edits) EXPECT_FALSE(t.apply_edit(e));
    EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace zorps
