/*
 * Builds small one-colour PNG strips in a temporary folder, points the resource roots at it and
 * checks the animations SpriteSheets cuts from them. Frame counts, frame rates, loop flags and
 * shared textures tell which picture an animation came from. Hero and explosion sets are cached by
 * static functions, so the fixture has to reset roots and cache around each test.
 */
#include "visual/sprite_sheets.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/texture.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;

class SpriteSheetsTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // The test name keeps the folders of two tests apart; what an earlier run left there is
        // removed before use.
        root = fs::temp_directory_path() / ("zorps_sheets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        set_resource_roots({root});
        // Hero 1 is asked for both with and without pictures in these tests. A set kept from the
        // first case would hide the empty idle expected in the second.
        SpriteSheets::clear_cache();
    }
    void TearDown() override {
        set_resource_roots({});
        SpriteSheets::clear_cache();
        fs::remove_all(root);
    }
    // The assertion returns from this helper only, so a failed save marks the test as failed but
    // the test body runs on.
    void strip(const std::string& rel, int w, int h = 42) {
        fs::create_directories((root / rel).parent_path());
        ASSERT_TRUE(Image(w, h, Rgba8{200, 100, 50, 255}).save_png(root / rel));
    }
    // Each file is 126 px wide, which gives the three frames the tests count on.
    void art_pack(int hero) {
        for (const char* f : {"Idle.png", "Walk.png", "Jump.png", "Hurt.png", "Death.png"})
            strip("assets/artpack/characters/hero" + std::to_string(hero) + "/" + f, 42 * 3);
    }
};

TEST_F(SpriteSheetsTest, StripCutsWholeFramesOnly) {
    // 250 / 42 leaves five whole frames and 40 px unused; frame 4 starts at 4 * 42 = 168.
    strip("a.png", 250);
    strip("narrow.png", 30);
    strip("short.png", 84, 30);
    auto five = SpriteSheets::horizontal_strip("a.png", 42, 42, "walk", 10, true);
    ASSERT_EQ(five->frame_count("walk"), 5u);
    const SpriteAnimation* a = five->find("walk");
    EXPECT_EQ(a->frames[4].region, (Rect2{168, 0, 42, 42}));
    EXPECT_EQ(a->frames[0].texture, a->frames[4].texture);  // regions of one picture
    EXPECT_DOUBLE_EQ(a->speed, 10.0);
    // A strip smaller than one frame gives no frame instead of one reaching outside it.
    EXPECT_TRUE(SpriteSheets::horizontal_strip("narrow.png", 42, 42, "x")->has_animation("x"));
    EXPECT_EQ(SpriteSheets::horizontal_strip("narrow.png", 42, 42, "x")->frame_count("x"), 0u);
    // Wide enough for two frames but only 30 px high, so height rules a frame out too.
    EXPECT_EQ(SpriteSheets::horizontal_strip("short.png", 42, 42, "x")->frame_count("x"), 0u);
    // A missing file leaves the set without the animation, while a picture too small still gives
    // the name with zero frames.
    EXPECT_EQ(SpriteSheets::horizontal_strip("missing.png", 42, 42, "x")->animation_count(), 0u);
}

TEST_F(SpriteSheetsTest, MergeReplacesFramesAndIgnoresMissing) {
    strip("a.png", 84);
    SpriteFrames into;
    // Seven old frames against two new ones: a result of 2 proves replacement, where appending
    // would give 9.
    into.add_animation("idle").frames.resize(7);
    auto from = SpriteSheets::horizontal_strip("a.png", 42, 42, "idle", 3, false);
    SpriteSheets::merge_anims(into, from.get(), "idle");
    EXPECT_EQ(into.frame_count("idle"), 2u);
    EXPECT_FALSE(into.find("idle")->loop);
    SpriteSheets::merge_anims(into, nullptr, "idle");
    // The source has no walk, and the merge must not create an empty one in the target.
    SpriteSheets::merge_anims(into, from.get(), "walk");
    EXPECT_EQ(into.frame_count("idle"), 2u);
    EXPECT_FALSE(into.has_animation("walk"));
}

TEST_F(SpriteSheetsTest, ArtPackOnlyGivesBaseAnimationsAndActionCopies) {
    art_pack(1);
    auto set = SpriteSheets::hero_frames(1);
    // Five files yield sixteen animations; the others reuse those pictures under their own speed
    // and loop flag.
    EXPECT_EQ(set->animation_count(), 16u);
    struct Want {
        const char* name;
        double fps;
        bool loop;
    };
    for (const Want& w : {Want{"idle", 6, true}, Want{"death", 10, false}, Want{"aim", 4, true},
                          Want{"frozen", 2, true}, Want{"drown", 8, false}, Want{"fire", 14, false}}) {
        const SpriteAnimation* a = set->find(w.name);
        ASSERT_NE(a, nullptr) << w.name;
        EXPECT_DOUBLE_EQ(a->speed, w.fps) << w.name;
        EXPECT_EQ(a->loop, w.loop) << w.name;
        EXPECT_EQ(a->frames.size(), 3u) << w.name;
    }
    EXPECT_EQ(set->find("aim")->frames[0].texture, set->find("idle")->frames[0].texture);
}

TEST_F(SpriteSheetsTest, GeneratedStripsWinAndOwnActionsPlayAt12) {
    art_pack(2);
    // Four frames against the art pack's three let the count show which source won.
    strip("assets/generated/characters/hero2/idle.png", 42 * 4);
    strip("assets/generated/characters/hero2/fire.png", 42 * 2);
    auto set = SpriteSheets::hero_frames(2);
    EXPECT_EQ(set->frame_count("idle"), 4u);  // generated replaces the art pack
    const SpriteAnimation* fire = set->find("fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->frames.size(), 2u);
    // A fire copied from the art pack runs at 14, so 12 shows that its own strip was used.
    EXPECT_DOUBLE_EQ(fire->speed, 12.0);
    EXPECT_FALSE(fire->loop);
    EXPECT_EQ(set->frame_count("throw"), 3u);  // still a copy of jump
}

TEST_F(SpriteSheetsTest, BodiesClampCacheAndFallBackToEmptyIdle) {
    auto a = SpriteSheets::hero_frames(0);
    // Comparing the pointers shows clamping and caching together: 0 becomes 1, 7 becomes 3, and a
    // repeated request returns the same set.
    EXPECT_EQ(a, SpriteSheets::hero_frames(1));
    EXPECT_EQ(SpriteSheets::hero_frames(7), SpriteSheets::hero_frames(3));
    EXPECT_NE(a, SpriteSheets::hero_frames(3));
    EXPECT_EQ(a->animation_names(), std::vector<std::string>{"idle"});
    EXPECT_EQ(a->frame_count("idle"), 0u);
}

TEST_F(SpriteSheetsTest, ExplosionFramesSkipGaps) {
    // Numbers 5 and 6 are left out. The width 10 + i identifies each picture, so the fifth frame
    // must be Explosion7 at 17 px.
    for (int i : {1, 2, 3, 4, 7}) strip("assets/artpack/fx/explosion/Explosion" + std::to_string(i) + ".png", 10 + i, 10);
    auto set = SpriteSheets::explosion_frames();
    const SpriteAnimation* boom = set->find("boom");
    ASSERT_NE(boom, nullptr);
    ASSERT_EQ(boom->frames.size(), 5u);
    EXPECT_EQ(boom->frames[4].texture->width(), 17);
    EXPECT_DOUBLE_EQ(boom->speed, 18.0);
    EXPECT_FALSE(boom->loop);
    EXPECT_EQ(set, SpriteSheets::explosion_frames());
}

}  // namespace
}  // namespace zorps
