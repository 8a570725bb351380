/*
 * Drives a PreviewCreature through real key events on flat synthetic ground, checking first where
 * it stands and how it moves, then what a blast does to it and the terrain. Pushed input is
 * followed by a tree step before its effect is checked.
 */
#include "sim/preview_creature.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

TEST(PreviewCreature, StandsOnTheTerrainReadyToSteer) {
    SyntheticWorld w(testing::flat_terrain_image(1280, 720, 400), 650.0);
    auto* host = w.scene->add_child(std::make_unique<PreviewCreature>(w.terrain, nullptr, nullptr));
    ZorpActor* z = host->zorp();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->_find_terrain(), w.terrain);
    EXPECT_EQ(z->state, ZorpActor::State::ACTIVE);
    EXPECT_TRUE(z->input_enabled);
    // Y grows downward and the ground starts at 400, so the creature's origin rests FLOOR_OFFSET
    // above that line.
    EXPECT_DOUBLE_EQ(z->global_position().y, 400 - ZorpActor::FLOOR_OFFSET);
    EXPECT_DOUBLE_EQ(z->water_line_y, 650.0);

    // The match keys steer it: "d" walks right.
    const double x0 = z->global_position().x;
    w.tree.step(1);
    w.tree.push_input(InputEvent::key(key::D, true));
    w.tree.step(30);
    // D is still held during all 30 steps, since its release is pushed only afterwards.
    EXPECT_GT(z->global_position().x, x0 + 50.0);
    w.tree.push_input(InputEvent::key(key::D, false));
    w.tree.push_input(InputEvent::key(key::RETURN, true));
    w.tree.step(1);
    // Negative y is upward, so this expects a jump.
    EXPECT_LT(z->velocity.y, -300.0);
}

TEST(PreviewCreature, BlastKeyDropsAnExplosionAtThePointer) {
    SyntheticWorld w(testing::flat_terrain_image(1280, 720, 300), 650.0);
    auto* host = w.scene->add_child(std::make_unique<PreviewCreature>(w.terrain, nullptr, nullptr));
    ZorpActor* z = host->zorp();
    // Standing at x 640 puts the creature in the same column as the pointer, within reach of the
    // blast.
    z->place_on_surface(*w.terrain, 640);
    // No camera: the pointer's canvas point is the world point.
    Viewport::of(w.tree).set_pointer_position({640, 330});
    // The ground starts at 300, so y 330 lies 30 below the surface; without solid ground here
    // first, the later check would prove nothing.
    ASSERT_TRUE(w.terrain->is_solid({640, 330}));
    w.tree.push_input(InputEvent::key(PreviewCreature::BLAST_KEY, true));
    w.tree.step(1);
    EXPECT_FALSE(w.terrain->is_solid({640, 330}));
    EXPECT_LT(z->health, 100.0);
    EXPECT_TRUE(z->is_knocked());
}

}  // namespace
}  // namespace zorps
