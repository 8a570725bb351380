// The computer opponent's shot plan: every candidate weapon of one level-5 turn solved on a
// generated match terrain, as the turn script runs it within one frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ballistic_solver.hpp"
#include "ai/shot_planner.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {
namespace {

constexpr int W = 3600;
constexpr int H = 900;

const Image& generated_image() {
    static const Image img = [] {
        PixelTerrain t;
        t.layout_profile = *MapLayouts::procedural().front();
        t.water_line_y = H - 60;
        RandomNumberGenerator rng(20240611);
        t.generate_hills(W, H, rng);
        return t.image ? *t.image : Image(W, H);
    }();
    return img;
}

// The ammo of a team that holds every weapon's default stock.
class DefaultAmmoHost : public ShotPlanner::Host {
public:
    explicit DefaultAmmoHost(const Weapons& weapons) { _runtime.weapons = &weapons; }
    bool can_use(int team_id, std::string_view weapon_id) const override { return _runtime.can_use(team_id, weapon_id); }
    void set_aim_point(Vec2) override {}
    void arm_homing_target(Vec2) override {}

private:
    WeaponRuntime _runtime;
};

struct Stage {
    SceneTree tree;
    Weapons weapons;
    PixelTerrain* terrain = nullptr;
    ZorpActor* firer = nullptr;
    ZorpActor* target = nullptr;

    explicit Stage(double distance) {
        Node* scene = tree.set_current_scene(std::make_unique<Node>("Match"));
        auto t = std::make_unique<PixelTerrain>();
        t->auto_generate = false;
        t->defer_ready_build = true;
        t->image = generated_image();
        t->water_line_y = H - 60;
        terrain = scene->add_child(std::move(t));
        const double x0 = 1200.0;
        firer = stand(*scene, x0, 0);
        target = stand(*scene, x0 + distance, 1);
    }

    ZorpActor* stand(Node& scene, double x, int team) {
        auto z = std::make_unique<ZorpActor>();
        z->team_id = team;
        z->set_position({x, terrain->surface_y_at(x) - 18.0});
        return scene.add_child(std::move(z));
    }
};

void BM_ShotPlanLevel5(benchmark::State& state) {
    Stage stage(static_cast<double>(state.range(0)));
    DefaultAmmoHost host(stage.weapons);
    RandomNumberGenerator rng(99);
    long flights = 0;
    for (auto _ : state) {
        const BallisticSolver solver(stage.terrain, stage.weapons, 0.35);
        ShotPlanner planner(stage.weapons, solver, stage.terrain, host, rng);
        const ShotPlan plan = planner._plan_shot(*stage.firer, *stage.target, 5, "spore_bazooka");
        benchmark::DoNotOptimize(plan.score);
        flights = solver.flights();
    }
    state.counters["flights"] = static_cast<double>(flights);
}
// Distances of the middle three candidate lists: the longest lists of the plan.
BENCHMARK(BM_ShotPlanLevel5)->Arg(200)->Arg(400)->Arg(700)->Unit(benchmark::kMillisecond);

void BM_OneFlight(benchmark::State& state) {
    Stage stage(400.0);
    const BallisticSolver solver(stage.terrain, stage.weapons, 0.0);
    const WeaponRecord& grenade = *stage.weapons.find("culture_grenade");
    const BallisticSolver::Launch l = solver.launch_for(grenade, 0.8);
    const Vec2 muzzle = stage.firer->get_muzzle_position();
    double a = -85.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solver.simulate(muzzle, a, 1, l));
        a = a >= 50.0 ? -85.0 : a + 1.0;
    }
}
BENCHMARK(BM_OneFlight);

}  // namespace
}  // namespace zorps
