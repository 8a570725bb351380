/*
 * Drives Signal through changes made to its listeners while an emit is running: a listener
 * disconnects itself or another, adds one, frees an owner, or emits again. The lambdas capture
 * locals by reference and record their calls there; the checks read those records and, in two
 * tests, the number of connections left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {
namespace {

TEST(Signal, ListenerDisconnectingAnotherMidEmitSkipsIt) {
    Signal<int> sig;
    std::vector<int> heard;
    // Declared before the first listener so that its lambda can capture it by reference; it is
    // filled in before the first emit.
    Connection second;
    sig.connect([&](int v) {
        heard.push_back(v * 10);
        second.disconnect();
    });
    second = sig.connect([&](int v) { heard.push_back(v); });
    sig.emit(1);
    sig.emit(2);
    EXPECT_EQ(heard, (std::vector<int>{10, 20}));
}

TEST(Signal, ListenerAddedDuringEmitHearsOnlyTheNextOne) {
    Signal<> sig;
    int late_calls = 0;
    bool added = false;
    sig.connect([&] {
        if (!added) {
            added = true;
            sig.connect([&] { ++late_calls; });
        }
    });
    sig.emit();
    EXPECT_EQ(late_calls, 0);
    sig.emit();
    EXPECT_EQ(late_calls, 1);
}

TEST(Signal, OwnerFreedDuringEmitIsSkippedAndDropped) {
    Signal<> sig;
    auto owner = std::make_unique<Node>("owner");
    int owner_calls = 0;
    sig.connect([&] { owner.reset(); });
    sig.connect(owner->handle(), [&] { ++owner_calls; });
    sig.emit();
    EXPECT_EQ(owner_calls, 0);
    // The one left is the listener that frees the owner; the owner's own connection went with it.
    EXPECT_EQ(sig.connection_count(), 1u);
}

TEST(Signal, ListenerDisconnectingItselfAndOneShot) {
    Signal<> sig;
    int self_calls = 0;
    int once_calls = 0;
    Connection self;
    self = sig.connect([&] {
        ++self_calls;
        self.disconnect();
    });
    sig.connect_once([&] { ++once_calls; });
    sig.emit();
    sig.emit();
    EXPECT_EQ(self_calls, 1);
    EXPECT_EQ(once_calls, 1);
    EXPECT_FALSE(self.connected());
    EXPECT_EQ(sig.connection_count(), 0u);
}

TEST(Signal, ReentrantEmitDoesNotRepeatOneShots) {
    Signal<int> sig;
    int once = 0;
    sig.connect_once([&](int depth) {
        ++once;
        if (depth == 0) sig.emit(1);
    });
    sig.emit(0);
    EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace zorps
