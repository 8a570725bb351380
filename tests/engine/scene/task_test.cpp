/*
 * Runs coroutine tasks and tweens on a SceneTree whose time moves only when a test steps it, so
 * waits can be checked against known amounts of time. A node starts the task or tween and bounds
 * its life: freeing the node ends the coroutine, with a child it awaits, and stops the tween.
 * Tasks report through references to the test's locals, which must still exist whenever a task
 * resumes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

Task<int> add_later(SceneTree& tree, int a, int b) {
    co_await next_frame(tree);
    co_return a + b;
}

Task<> sequence(SceneTree& tree, std::vector<std::string>& log) {
    log.push_back("start");
    co_await wait_seconds(tree, 0.25);
    log.push_back("waited");
    const int sum = co_await add_later(tree, 2, 3);
    log.push_back("sum " + std::to_string(sum));
    co_await next_physics_frame(tree);
    log.push_back("physics");
}

TEST(Task, RunsThroughWaitsInOrder) {
    SceneTree tree;
    std::vector<std::string> log;
    auto* owner = tree.root().emplace_child<Node>("owner");
    owner->start(sequence(tree, log));
    // The body runs inside start() up to its first suspension, so "start" is logged before the
    // tree has stepped.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    tree.step_seconds(0.2);
    EXPECT_EQ(log.size(), 1u);
    // 0.2 fell short of the 0.25 wait; this brings the total to 0.3. The task may get beyond
    // "waited" within the same call, hence the check for at least two entries.
    tree.step_seconds(0.1);
    ASSERT_GE(log.size(), 2u);
    tree.step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "waited", "sum 5", "physics"}));
    EXPECT_EQ(owner->running_task_count(), 0u);
}

// Lives as a local across a co_await, so its destructor runs when the coroutine frame is
// destroyed, even if the body never gets to its end.
struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
};

Task<> wait_then_mark(SceneTree& tree, bool& resumed, bool& frame_destroyed) {
    Flag f{&frame_destroyed};
    co_await wait_seconds(tree, 0.5);
    resumed = true;
}

TEST(Task, TaskOfFreedOwnerNeverResumesAndItsFrameIsDestroyed) {
    SceneTree tree;
    bool resumed = false;
    bool destroyed = false;
    auto* owner = tree.root().emplace_child<Node>("owner");
    owner->start(wait_then_mark(tree, resumed, destroyed));
    owner->queue_free();
    tree.step();
    EXPECT_TRUE(destroyed);
    tree.step_seconds(1.0);
    EXPECT_FALSE(resumed);
}

Task<> nested_child(SceneTree& tree, bool& resumed) {
    co_await wait_seconds(tree, 0.5);
    resumed = true;
}

Task<> nested_parent(SceneTree& tree, bool& resumed) { co_await nested_child(tree, resumed); }

TEST(Task, AwaitedChildDiesWithItsParentsOwner) {
    SceneTree tree;
    bool resumed = false;
    auto* owner = tree.root().emplace_child<Node>("owner");
    owner->start(nested_parent(tree, resumed));
    owner->queue_free();
    tree.step_seconds(1.0);
    EXPECT_FALSE(resumed);
}

Task<> wait_for(Signal<int, std::string>& sig, int& got_int, std::string& got_text) {
    auto [i, s] = co_await wait_signal(sig);
    got_int = i;
    got_text = s;
}

TEST(Task, WaitSignalDeliversArguments) {
    SceneTree tree;
    Signal<int, std::string> sig;
    int i = 0;
    std::string s;
    tree.root().start(wait_for(sig, i, s));
    // No step follows: the emit itself resumes the waiting task, and both values are there when it
    // returns.
    sig.emit(7, "boom");
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, "boom");
}

TEST(Tween, ReachesEndValuesWithEasings) {
    SceneTree tree;
    auto* owner = tree.root().emplace_child<Node>("owner");
    double a = 0.0;
    Vec2 b;
    Color c = colors::BLACK;
    bool done = false;
    Tween& tw = owner->create_tween();
    tw.tween_property([&](double v) { a = v; }, 0.0, 10.0, 0.5).set_ease(Ease::BACK_OUT);
    // Runs beside the 0.5 tween before it, so b is done at 0.3. The colour follows that pair,
    // ending at 0.5 + 0.25 = 0.75, and the callback comes after it; 0.3 + 0.6 = 0.9 covers the
    // whole chain.
    tw.parallel().tween_property([&](Vec2 v) { b = v; }, Vec2{}, Vec2{4, 8}, 0.25).set_ease(Ease::SINE_IN_OUT);
    tw.tween_property([&](Color v) { c = v; }, colors::BLACK, colors::WHITE, 0.25).set_ease(Ease::CUBIC_IN);
    tw.tween_callback([&] { done = true; });
    tree.step_seconds(0.3);
    EXPECT_EQ(b, (Vec2{4, 8}));
    EXPECT_FALSE(done);
    tree.step_seconds(0.6);
    EXPECT_DOUBLE_EQ(a, 10.0);
    EXPECT_EQ(c, colors::WHITE);
    EXPECT_TRUE(done);
}

TEST(Tween, StopsWhenOwnerFreed) {
    SceneTree tree;
    auto* owner = tree.root().emplace_child<Node>("owner");
    double v = 0.0;
    owner->create_tween().tween_property([&](double x) { v = x; }, 0.0, 1.0, 1.0);
    tree.step_seconds(0.1);
    owner->queue_free();
    tree.step();  // the owner still lives through this frame
    // Read after the step, since that frame may still move v.
    const double before = v;
    EXPECT_GT(before, 0.0);
    tree.step_seconds(1.0);
    EXPECT_DOUBLE_EQ(v, before);
}

TEST(Ease, EndpointsAndOvershoot) {
    for (Ease e : {Ease::LINEAR, Ease::SINE_IN_OUT, Ease::BACK_OUT, Ease::CUBIC_IN}) {
        EXPECT_NEAR(apply_ease(e, 0.0), 0.0, 1e-12);
        EXPECT_NEAR(apply_ease(e, 1.0), 1.0, 1e-12);
    }
    EXPECT_GT(apply_ease(Ease::BACK_OUT, 0.7), 1.0);
    EXPECT_LT(apply_ease(Ease::CUBIC_IN, 0.5), 0.5);
}

}  // namespace
}  // namespace zorps
