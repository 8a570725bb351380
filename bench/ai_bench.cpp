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
        z->set_identity({.team_id = team});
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

// The level-5 grid of one weapon flown as points, by weapon: the plan's share that is not rehearsed.
void BM_GridPoints(benchmark::State& state) {
    Stage stage(400.0);
    const char* ids[] = {"spore_bazooka", "culture_grenade", "culture_mortar", "homing_antibody"};
    const WeaponRecord& w = *stage.weapons.find(ids[state.range(0)]);
    state.SetLabel(w.id);
    const BallisticSolver::Frame f = BallisticSolver::frame_for(stage.firer->global_position(),
                                                                stage.target->global_position(), w, 5, false);
    const BallisticSolver solver(stage.terrain, stage.weapons, 0.35);
    for (auto _ : state) benchmark::DoNotOptimize(solver._grid_pairs(f, w).size());
}
BENCHMARK(BM_GridPoints)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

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

// Level 5 against level 1 over 20 seeded whole matches, each level playing first on half of
// them. Reports level 5's wins and, for each level, the health its own team lost on its own
// turns (the shot, the settle after it and any walk), per turn, and how many turns cost it 10
// or more.
#include <map>

namespace zorps {
namespace {

struct LevelTally {
    int turns = 0;
    double own_loss = 0.0;
    double enemy_loss = 0.0;
    int costly_turns = 0;  // own loss of 10 or more
    double worst = 0.0;
};

struct Standing {
    int team_id = 0;
    double health = 0.0;
};

// Keyed by creature, never read through the key: a creature freed meanwhile is simply missing.
std::map<const ZorpActor*, Standing> health_by_creature(SceneTree& tree) {
    std::map<const ZorpActor*, Standing> out;
    for (const ZorpActor* z : tree.nodes_in_group_as<ZorpActor>("zorps"))
        if (!z->is_queued_for_deletion()) out[z] = {z->team_id(), std::max(0.0, z->health())};
    return out;
}

void BM_LevelFiveAgainstLevelOne(benchmark::State& state) {
    constexpr std::uint64_t SEEDS = 20;
    const auto folder = std::filesystem::temp_directory_path() / ("zorps_ai_series_" + std::to_string(::getpid()));
    int strong = 0, weak = 0, draws = 0, unfinished = 0;
    LevelTally tally[2];  // [0] level 1, [1] level 5
    for (auto _ : state) {
        for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const bool strong_first = seed % 2 == 1;
            // The turn running now: its team, its level, and every creature's health at its start.
            int turn_team = -1;
            bool turn_strong = false;
            std::map<const ZorpActor*, Standing> before;
            const auto close_turn = [&](SceneTree& tree) {
                if (turn_team < 0) return;
                LevelTally& t = tally[turn_strong ? 1 : 0];
                double own = 0.0, enemy = 0.0;
                const std::map<const ZorpActor*, Standing> after = health_by_creature(tree);
                for (const auto& [z, was] : before) {
                    const auto it = after.find(z);
                    const double lost = std::max(0.0, was.health - (it == after.end() ? 0.0 : it->second.health));
                    (was.team_id == turn_team ? own : enemy) += lost;
                }
                ++t.turns;
                t.own_loss += own;
                t.enemy_loss += enemy;
                if (own >= 10.0) ++t.costly_turns;
                t.worst = std::max(t.worst, own);
                turn_team = -1;
            };
            testing::HeadlessMatch::Options options;
            options.audio = false;
            options.on_turn_started = [&](testing::HeadlessMatch& m, Node* node) {
                close_turn(m.tree);
                const auto* z = dynamic_cast<const ZorpActor*>(node);
                if (z == nullptr) return;
                turn_team = z->team_id();
                turn_strong = (z->team_id() == m.first_team_id()) == strong_first;
                before = health_by_creature(m.tree);
            };
            testing::HeadlessMatch match(folder, seed, strong_first ? 5 : 1, strong_first ? 1 : 5, options);
            if (!match.start()) {
                state.SkipWithError("a match did not start");
                return;
            }
            match.run(3600.0);
            close_turn(match.tree);
            const int winner = match.winner();
            if (!match.over()) {
                ++unfinished;
            } else if (winner < 0) {
                ++draws;
            } else if ((winner == match.first_team_id()) == strong_first) {
                ++strong;
            } else {
                ++weak;
            }
        }
        std::filesystem::remove_all(folder);
    }
    state.counters["l5_wins"] = strong;
    state.counters["l1_wins"] = weak;
    state.counters["draws"] = draws;
    state.counters["unfinished"] = unfinished;
    const char* names[2] = {"l1", "l5"};
    for (int i = 0; i < 2; ++i) {
        const LevelTally& t = tally[i];
        const double turns = std::max(1, t.turns);
        state.counters[std::string(names[i]) + "_turns"] = t.turns;
        state.counters[std::string(names[i]) + "_self_per_turn"] = t.own_loss / turns;
        state.counters[std::string(names[i]) + "_enemy_per_turn"] = t.enemy_loss / turns;
        state.counters[std::string(names[i]) + "_self10_turns"] = t.costly_turns;
        state.counters[std::string(names[i]) + "_self_worst"] = t.worst;
    }
}
BENCHMARK(BM_LevelFiveAgainstLevelOne)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorps
