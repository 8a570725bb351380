// The computer opponent's shot plan: every candidate weapon of one level-5 turn solved on a
// generated match terrain, as the turn script runs it within one frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ballistic_solver.hpp"
#include "ai/shot_planner.hpp"
#include "ai/rehearsed_aim.hpp"
#include "ai/shot_rehearsal.hpp"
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
        return t.image() ? *t.image() : Image(W, H);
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
        t->set_image(generated_image());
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
    stage.terrain->rebuild_collision();
    DefaultAmmoHost host(stage.weapons);
    RandomNumberGenerator rng(99);
    long flights = 0, rehearsed = 0, ticks = 0;
    const std::vector<ZorpActor*> zorps = stage.tree.nodes_in_group_as<ZorpActor>("zorps");
    for (auto _ : state) {
        // As the turn script plans at level 5: the grid and its rehearsed bursts.
        BallisticSolver solver(stage.terrain, stage.weapons, 0.35);
        RehearsedAim aim(*stage.terrain, &stage.weapons, 0.35, *stage.firer, zorps, {});
        solver.rehearse_with(&aim);
        ShotPlanner planner(stage.weapons, solver, stage.terrain, host, rng);
        const ShotPlan plan = planner._plan_shot(*stage.firer, *stage.target, 5, "spore_bazooka");
        benchmark::DoNotOptimize(plan.score);
        flights = solver.flights();
        rehearsed = aim.flights();
        ticks = aim.ticks_spent();
    }
    state.counters["flights"] = static_cast<double>(flights);
    state.counters["rehearsed"] = static_cast<double>(rehearsed);
    state.counters["stage_ticks"] = static_cast<double>(ticks);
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

// One shell of the match flown on the rehearsal stage, by weapon.
void BM_RehearsedFlight(benchmark::State& state) {
    Stage stage(400.0);
    stage.terrain->rebuild_collision();
    const char* ids[] = {"spore_bazooka", "culture_grenade", "culture_mortar", "homing_antibody"};
    const WeaponRecord& w = *stage.weapons.find(ids[state.range(0)]);
    state.SetLabel(w.id);
    ShotRehearsal r(*stage.terrain, &stage.weapons, 0.2, {stage.firer->global_position(), 0},
                    {{stage.target->global_position(), 1}});
    double a = -60.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.fly(w, 0.8, a, 1, stage.target->global_position()).at);
        a = a >= 0.0 ? -60.0 : a + 3.0;
    }
    state.counters["ticks_per_flight"] = static_cast<double>(r.ticks()) / static_cast<double>(r.flights());
}
BENCHMARK(BM_RehearsedFlight)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorps

// A whole match between two level-5 computer teams, nothing drawn and no sound device, stepped
// as fast as the tree allows. Reports simulated seconds per wall-clock second and how it ended.
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "tests/support/headless_match.hpp"

namespace zorps {
namespace {

void BM_HeadlessComputerMatch(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("zorps_ai_bench_" + std::to_string(::getpid()));
    const std::uint64_t seed = static_cast<std::uint64_t>(state.range(0));
    double sim = 0.0, wall = 0.0;
    int winner = TurnMachine::NO_RESULT, turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        {
            testing::HeadlessMatch match(folder, seed, 5, 5);
            if (!match.start()) {
                state.SkipWithError("the match did not start");
                break;
            }
            state.ResumeTiming();
            const double t0 = match.tree.now();
            const auto w0 = std::chrono::steady_clock::now();
            match.run(3600.0);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
            sim += match.tree.now() - t0;
            winner = match.over() ? match.winner() : TurnMachine::NO_RESULT;
            turns = match.turns();
            state.PauseTiming();
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["x_real_time"] = wall > 0.0 ? sim / wall : 0.0;
    state.counters["match_seconds"] = benchmark::Counter(sim, benchmark::Counter::kAvgIterations);
    state.counters["turns"] = turns;
    state.counters["winner"] = winner;  // a team id; -1 a draw, -2 no result within the hour
}
BENCHMARK(BM_HeadlessComputerMatch)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorps
