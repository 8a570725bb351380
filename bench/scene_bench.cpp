/*
 * Times one step of a scene tree whose leaf nodes do only tiny per-frame and per-tick updates, so
 * the tree's own walk weighs heavily in the result.
 */
#include <benchmark/benchmark.h>

#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace {

struct Busy : zorps::Node2D {
    double acc = 0.0;
    void process(double dt) override { acc += dt; }
    void physics_process(double dt) override { set_position(position() + zorps::Vec2{dt, 0.0}); }
};

// One headless frame (one physics tick) over 10,000 processing nodes in a shallow tree.
void BM_TreeStep10kNodes(benchmark::State& state) {
    zorps::SceneTree tree;
    for (int g = 0; g < 100; ++g) {
        auto* group = tree.root().emplace_child<zorps::Node2D>();
        // The groups count as nodes too: 100 x (1 + 99) gives the 10,000 items reported.
        for (int i = 0; i < 99; ++i) group->emplace_child<Busy>()->add_to_group("busy");
    }
    for (auto _ : state) tree.step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TreeStep10kNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
