/*
 * Checks which loading clip is requested from the page and how long a caller is held until that
 * clip has had its minimum time. The fixture records page scripts and supplies the clock that
 * stamps a clip's start, while the waiting itself advances with the stepped tree. The last test
 * runs without a page, where waits end at once.
 */
#include "services/cutscenes.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

// Turns the end of the wait into a flag a test can read. The coroutine keeps references, so the
// cutscene node and the flag must outlive it.
Task<void> wait_minimum(Cutscenes& c, double seconds, bool& done) {
    co_await c.await_minimum(seconds);
    done = true;
}

class CutscenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = tree.extension<PageHost>().set_page(std::make_unique<RecordingPageScripts>(true));
        cut = tree.root().add_child(std::make_unique<Cutscenes>());
        cut->set_clock([this] { return now; });
    }
    SceneTree tree;
    RecordingPageScripts* page = nullptr;
    Cutscenes* cut = nullptr;
    std::int64_t now = 0;
};

TEST_F(CutscenesTest, PreferredClipIsHeldToTheThreeClips) {
    EXPECT_EQ(cut->play_loading(7), 2);
    EXPECT_EQ(cut->play_loading(0), 0);
    EXPECT_EQ(cut->play_loading(1), 1);
    ASSERT_EQ(page->scripts.size(), 3u);
    EXPECT_EQ(page->scripts[0], Cutscenes::play_script(2));
    EXPECT_NE(page->scripts[0].find("c.play(2)"), std::string::npos);
    EXPECT_NE(page->scripts[0].find("window.ZORPS_htmlCutscene"), std::string::npos);
}

TEST_F(CutscenesTest, AnyClipComesFromTheUnseededSourceAndLeavesSeededOnesAlone) {
    ScopedCosmeticRandom seeded(3);
    std::set<int> seen;
    // With even draws, the chance that 60 of them miss one of the three clips is below one in a
    // billion.
    for (int i = 0; i < 60; ++i) {
        const int clip = cut->play_loading();
        EXPECT_GE(clip, 0);
        EXPECT_LE(clip, 2);
        seen.insert(clip);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(CutscenesTest, StopIsSentEvenWithNoClipPlaying) {
    cut->stop_loading();
    ASSERT_EQ(page->scripts.size(), 1u);
    EXPECT_EQ(page->scripts[0], Cutscenes::stop_script());
}

TEST_F(CutscenesTest, AwaitMinimumWaitsOnlyForWhatIsLeft) {
    struct Row {
        std::int64_t played_at;
        std::int64_t called_at;
        double wait;  // seconds the wait should take; 0 returns at once
    };
    // In the second row 4 s have passed and 5.5 s remain, which implies a hold of about 9.5 s.
    // With that hold, the rows at 9.46 and 9.47 s show that a few hundredths left over are not
    // waited for.
    const Row rows[] = {{1000, 10470, 0.0}, {1000, 5000, 5.5}, {1000, 10460, 0.0}, {1000, 20000, 0.0}};
    for (const Row& r : rows) {
        now = r.played_at;
        cut->play_loading(0);
        now = r.called_at;
        bool done = false;
        cut->start(wait_minimum(*cut, Cutscenes::MATCH_HOLD_SEC, done));
        if (r.wait == 0.0) {
            EXPECT_TRUE(done) << r.called_at;
            continue;
        }
        EXPECT_FALSE(done);
        tree.step_seconds(r.wait - 0.1);
        EXPECT_FALSE(done);
        tree.step_seconds(0.2);
        EXPECT_TRUE(done);
    }
}

TEST_F(CutscenesTest, AwaitBeforeAnyClipCountsFromTheProgramStart) {
    now = 4000;
    bool done = false;
    cut->start(wait_minimum(*cut, 9.5, done));
    // The start time defaults to 0, so at 4000 ms a 9.5 s minimum has 5.5 s left: unfinished after
    // 5.4 s, finished after 5.6 s.
    tree.step_seconds(5.4);
    EXPECT_FALSE(done);
    tree.step_seconds(0.2);
    EXPECT_TRUE(done);
}

TEST(CutscenesDesktop, NoPageCallsAndNoWait) {
    SceneTree tree;
    // No clock is set here, so the start stamp comes from the tree's own time: 0 before any step,
    // later equal to now_msec().
    auto* cut = tree.root().add_child(std::make_unique<Cutscenes>());
    cut->play_loading(1);
    EXPECT_EQ(cut->last_start_msec(), 0);
    bool done = false;
    cut->start(wait_minimum(*cut, 100.0, done));
    EXPECT_TRUE(done);
    tree.step_seconds(1.0);
    cut->play_loading(1);
    EXPECT_EQ(cut->last_start_msec(), static_cast<std::int64_t>(tree.now_msec()));
}

}  // namespace
}  // namespace zorps
