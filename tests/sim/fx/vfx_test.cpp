/*
 * Spawns effects through VFX under a parent node and checks the nodes that appear: their counts,
 * positions, depths, drawing and lifetimes. Each effect is a child of the given parent and removes
 * itself as the tree is stepped, so the tests find effects by type among the children and step
 * 1/60 s frames up to and past their end. Resource roots and the sprite cache are shared beyond a
 * single test, so the fixture points them at a temporary folder and resets them afterwards.
 */
#include "sim/fx/vfx.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "tests/support/temp_dir.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/fx/vfx/damage_float.hpp"
#include "sim/fx/vfx/debris_scatter.hpp"
#include "sim/fx/vfx/explosion_burst.hpp"
#include "sim/fx/vfx/explosion_sprite.hpp"
#include "sim/fx/vfx/landing_dust.hpp"
#include "sim/fx/vfx/screen_flash.hpp"
#include "sim/fx/vfx/shockwave.hpp"
#include "sim/fx/vfx/speech_bubble.hpp"
#include "sim/fx/vfx/teleport_poof.hpp"
#include "sim/fx/vfx/water_splash.hpp"
#include "visual/sprite_sheets.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;

// Returns the direct children that are a T, in child order. Nodes already queued for deletion are
// left out, so an effect counts as gone once it has ended, even if the tree still holds it. The
// pointers are borrowed and must not be used after the effect is freed.
template <typename T>
std::vector<T*> kids(Node& n) {
    std::vector<T*> out;
    for (const auto& c : n.children())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion()) out.push_back(t);
    return out;
}

struct VfxFixture : ::testing::Test {
    SceneTree tree;
    Node* root = nullptr;
    // Declared before assets, which is initialised from its path; members are built in declaration
    // order.
    testing::TempDir dir{"zorps_vfx_assets"};
    fs::path assets = dir.path();
    // Keeps the effects' random choices repeatable for the whole life of the fixture.
    std::unique_ptr<ScopedCosmeticRandom> seeded = std::make_unique<ScopedCosmeticRandom>(99);
    void SetUp() override {
        // The folder holds no artwork until a test writes some, so explosions have no sprite
        // frames by default. The cache is cleared too, since sheets loaded earlier would otherwise
        // still be found.
        set_resource_roots({assets});
        SpriteSheets::clear_cache();
        root = tree.root().add_child(std::make_unique<Node2D>("Match"));
    }
    void TearDown() override {
        set_resource_roots({});
        SpriteSheets::clear_cache();
        fs::remove_all(assets);
    }
    // Writes n plain 16 x 16 frames numbered from 1. Call it before the explosion that should use
    // them.
    void explosion_frames(int n) {
        fs::create_directories(assets / "assets/artpack/fx/explosion");
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(Image(16, 16, Rgba8{255, 200, 0, 255})
                            .save_png(assets / ("assets/artpack/fx/explosion/Explosion" + std::to_string(i) + ".png")));
    }
};

TEST_F(VfxFixture, LightExplosionIsSmall) {
    VFX::explode(root, {100, 100}, 16, nullptr, true);
    auto bursts = kids<vfx::ExplosionBurst>(*root);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->spark_count(), 10);
    // The total is larger than the spark count because a burst also holds particles that are not
    // sparks: 14 against 10.
    EXPECT_EQ(bursts[0]->particles().size(), 14u);
    EXPECT_EQ(bursts[0]->z_index(), 40);
    EXPECT_TRUE(kids<vfx::Shockwave>(*root).empty());
    EXPECT_TRUE(kids<vfx::DebrisScatter>(*root).empty());
    ASSERT_EQ(kids<vfx::LandingDust>(*root).size(), 1u);
    // The single dust puff of a light explosion sits 6 units below its centre.
    EXPECT_EQ(kids<vfx::LandingDust>(*root)[0]->position(), Vec2(100, 106));
    // 0.45 s: frame 27 is the first past it.
    tree.step(27);
    EXPECT_EQ(kids<vfx::ExplosionBurst>(*root).size(), 1u);
    tree.step(1);
    EXPECT_TRUE(kids<vfx::ExplosionBurst>(*root).empty());
}

TEST_F(VfxFixture, FullExplosionWithoutFramesStillShowsTheRest) {
    VFX::explode(root, {0, 0}, 50);
    tree.step(1);
    EXPECT_EQ(kids<vfx::ExplosionBurst>(*root)[0]->particles().size(), 34u);
    EXPECT_EQ(kids<vfx::Shockwave>(*root).size(), 1u);
    EXPECT_EQ(kids<vfx::LandingDust>(*root).size(), 3u);
    EXPECT_EQ(kids<vfx::DebrisScatter>(*root).size(), 1u);
    EXPECT_TRUE(kids<vfx::ExplosionSprite>(*root).empty());  // no frames: gone at once
    const auto dust = kids<vfx::LandingDust>(*root);
    // The side puffs stand 0.35 of the radius to either side: 0.35 * 50 = 17.5.
    EXPECT_EQ(dust[1]->position(), Vec2(-17.5, 4));
    EXPECT_EQ(dust[2]->position(), Vec2(17.5, 4));
}

TEST_F(VfxFixture, ExplosionSpritePlaysOnceAndEndsByItsAnimation) {
    explosion_frames(4);  // 4 frames at 18 fps: done after about 0.22 s
    VFX::explode(root, {0, 0}, 96);
    auto sprites = kids<vfx::ExplosionSprite>(*root);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_TRUE(sprites[0]->has_sprite());
    EXPECT_EQ(sprites[0]->z_index(), 41);
    EXPECT_DOUBLE_EQ(static_cast<Node2D*>(sprites[0]->child(0))->scale().x, 2.0);
    // Ten steps are 0.167 s, inside the 0.222 s animation; ten more make 0.333 s, well past it.
    tree.step(10);
    EXPECT_EQ(kids<vfx::ExplosionSprite>(*root).size(), 1u);
    tree.step(10);
    EXPECT_TRUE(kids<vfx::ExplosionSprite>(*root).empty());
    // One frame is not an animation.
    SpriteSheets::clear_cache();
    // The old frames must go from disk as well as from the cache, or files 2 to 4 would still
    // complete the animation.
    fs::remove_all(assets / "assets/artpack/fx/explosion");
    explosion_frames(1);
    VFX::explode(root, {0, 0}, 30, nullptr, true);
    tree.step(1);
    EXPECT_TRUE(kids<vfx::ExplosionSprite>(*root).empty());
}

TEST_F(VfxFixture, DebrisCountsAndLifetime) {
    struct Case {
        double radius;
        int count;
    };
    // The count grows with the radius between two bounds: 5 gives 12 pieces, 36 gives 20 and 200
    // gives 28.
    for (const Case& c : {Case{36, 20}, Case{200, 28}, Case{5, 12}}) EXPECT_EQ(vfx::DebrisScatter::count_for(c.radius), c.count);
    VFX::debris_scatter(root, {0, 0}, 36);
    auto d = kids<vfx::DebrisScatter>(*root);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->bits().size(), 20u);
    // The floor lies below the blast by 0.85 of the radius plus 28: 30.6 + 28 = 58.6.
    EXPECT_DOUBLE_EQ(d[0]->floor_y(), 0.85 * 36 + 28);
    for (const auto& b : d[0]->bits()) EXPECT_LT(b.p.vel.y, 0.0);  // an upward fan
    tree.step(101);  // 1.683 s
    // This also shows that d[0] still points to a live node before the loop reads it again.
    ASSERT_EQ(kids<vfx::DebrisScatter>(*root).size(), 1u);
    int resting = 0;
    for (const auto& b : d[0]->bits()) {
        // resting is a flag, so the sum counts the pieces that have come to rest.
        resting += b.resting;
        EXPECT_LE(b.alpha, 1.0);
    }
    EXPECT_GT(resting, 0);
    // 103 steps in all are 1.717 s, just past the 1.7 s lifetime.
    tree.step(2);  // 1.7 s reached
    EXPECT_TRUE(kids<vfx::DebrisScatter>(*root).empty());
}

TEST_F(VfxFixture, DamageNumbersTexts) {
    struct Case {
        double amount;
        const char* text;
    };
    // The sign is the reverse of the amount's, and the size is rounded with halves going away from
    // zero: 12.5 gives -13 and -2.5 gives +3. The sign comes from the unrounded amount, so 0.4
    // reads -0.
    for (const Case& c : {Case{12.5, "-13"}, Case{-7, "+7"}, Case{0.4, "-0"}, Case{-2.5, "+3"}, Case{30, "-30"}})
        EXPECT_EQ(VFX::damage_text(c.amount), c.text) << c.amount;
    VFX::damage_number(root, {100, 100}, 12.5);
    auto f = kids<vfx::DamageFloat>(*root);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->text(), "-13");
    // The number starts 20 units above the given point, with a random sideways shift of at most
    // 10.
    EXPECT_DOUBLE_EQ(f[0]->position().y, 80.0);
    EXPECT_NEAR(f[0]->position().x, 100.0, 10.0);
    EXPECT_EQ(f[0]->z_index(), 50);
    Canvas c;
    f[0]->draw(c);
    const auto texts = c.all<CanvasText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->style.size, 22);
    EXPECT_TRUE(texts[0]->style.shadow);
    EXPECT_EQ(texts[0]->position, Vec2(-18, -10));
    tree.step(27);  // 0.45 s: full opacity
    EXPECT_DOUBLE_EQ(f[0]->modulate().a, 1.0);
    // It rises steadily at 46 units per second: after 0.45 s it is 20.7 higher, at 59.3.
    EXPECT_NEAR(f[0]->position().y, 80.0 - 46.0 * 0.45, 1e-6);
    tree.step(20);  // 0.783 s: faded out
    EXPECT_DOUBLE_EQ(f[0]->modulate().a, 0.0);
    // The node outlives its fade; after 55 steps, 0.917 s, it has been removed too.
    tree.step(8);
    EXPECT_TRUE(kids<vfx::DamageFloat>(*root).empty());
}

TEST_F(VfxFixture, ScreenFlashClampsAndCoversTheHud) {
    VFX::screen_flash(root, 1.0);
    VFX::screen_flash(root, 0.0);
    auto flashes = kids<vfx::ScreenFlash>(*root);
    ASSERT_EQ(flashes.size(), 2u);
    // Strength is held between 0.05 and 0.7, so a request for 0 still gives a faint flash.
    EXPECT_DOUBLE_EQ(flashes[0]->strength(), 0.7);
    EXPECT_DOUBLE_EQ(flashes[1]->strength(), 0.05);
    EXPECT_EQ(flashes[0]->layer(), 80);
    tree.step(15);  // 0.25 s: invisible
    EXPECT_NEAR(flashes[0]->opacity(), 0.0, 1e-9);
    // The flash has faded by step 15 but may stay in the tree a little longer; by step 19, 0.317
    // s, it must be gone.
    tree.step(4);
    EXPECT_TRUE(kids<vfx::ScreenFlash>(*root).empty());
}

TEST_F(VfxFixture, WaterSplashStrength) {
    VFX::water_splash(root, {0, 0}, 0.1);
    VFX::water_splash(root, {0, 0}, 1.15);
    VFX::water_splash(root, {0, 0}, 5.0);
    auto s = kids<vfx::WaterSplash>(*root);
    ASSERT_EQ(s.size(), 3u);
    // The droplet count follows the strength, from 6 for the weakest splash here to 28 for the
    // strongest.
    EXPECT_EQ(s[0]->droplets().size(), 6u);
    EXPECT_EQ(s[1]->droplets().size(), 16u);
    EXPECT_EQ(s[2]->droplets().size(), 28u);
    EXPECT_EQ(s[0]->rings().size(), 2u);
    tree.step(6);
    // Six steps are 0.1 s. The ring starts at radius 4 and grows by 55 + 40 * 1.15 = 101 per
    // second, reaching 14.1.
    EXPECT_NEAR(s[1]->rings()[0].radius, 4.0 + (55.0 + 40.0 * 1.15) * 0.1, 1e-9);
    // The second ring fades from 0.45 by 1.35 per second, which leaves 0.315.
    EXPECT_NEAR(s[1]->rings()[1].alpha, 0.45 - 1.35 * 0.1, 1e-9);
    tree.step(37);
    EXPECT_TRUE(kids<vfx::WaterSplash>(*root).empty());
}

TEST_F(VfxFixture, SmallEffectsCountsDepthsAndLifetimes) {
    VFX::teleport_poof(root, {5, 5});
    VFX::landing_dust(root, {5, 5});
    VFX::speech(root, {100, 200}, "Take that!");
    auto poof = kids<vfx::TeleportPoof>(*root);
    ASSERT_EQ(poof.size(), 1u);
    EXPECT_EQ(poof[0]->particles().size(), 16u);
    EXPECT_EQ(poof[0]->z_index(), 45);
    EXPECT_EQ(kids<vfx::LandingDust>(*root)[0]->particles().size(), 8u);
    EXPECT_EQ(kids<vfx::LandingDust>(*root)[0]->z_index(), 18);
    auto bubble = kids<vfx::SpeechBubble>(*root);
    ASSERT_EQ(bubble.size(), 1u);
    // The bubble is placed 48 units above the speaker's point: 200 - 48 = 152.
    EXPECT_EQ(bubble[0]->position(), Vec2(100, 152));
    EXPECT_EQ(bubble[0]->z_index(), 60);
    Canvas c;
    bubble[0]->draw(c);
    ASSERT_EQ(c.all<CanvasText>().size(), 1u);
    EXPECT_EQ(c.all<CanvasText>()[0]->position, Vec2(-32, -20));
    EXPECT_EQ(c.all<CanvasPolygon>().size(), 1u);
    tree.step(28);  // 0.467 s: poof and dust gone
    EXPECT_TRUE(kids<vfx::TeleportPoof>(*root).empty());
    EXPECT_TRUE(kids<vfx::LandingDust>(*root).empty());
    EXPECT_EQ(kids<vfx::SpeechBubble>(*root).size(), 1u);
    // 28 + 144 = 172 steps, or 2.867 s.
    tree.step(144);  // past 2.85 s
    EXPECT_TRUE(kids<vfx::SpeechBubble>(*root).empty());
}

// A null parent must be accepted quietly: the calls return without a crash and add nothing to the
// scene.
TEST_F(VfxFixture, NoParentNoEffect) {
    VFX::explode(nullptr, {}, 40);
    VFX::damage_number(nullptr, {}, 3);
    VFX::screen_flash(nullptr);
    VFX::water_splash(nullptr, {});
    EXPECT_EQ(root->child_count(), 0u);
}

}  // namespace
}  // namespace zorps
