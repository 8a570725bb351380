// How long the turn waits between a shot and the next turn: whole seeded matches between two
// computer teams, nothing drawn and no sound device. For every settle, the match time from its
// start to the turn's (or the match's) end; reported as mean and longest, how many took more
// than 3 s, and how many ended at a cap with the warning line (and of those, how many with
// nothing busy); the settles that end the matches also on their own. The third argument lights
// fires under creatures as the turns start.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "sim/match/turn_machine.hpp"
#include "tests/support/headless_match.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/match_probe.hpp"

namespace zorps {
namespace {

constexpr std::uint64_t SEEDS = 8;

void BM_SettleTimes(benchmark::State& state) {
    const int first_level = static_cast<int>(state.range(0));
    const int second_level = static_cast<int>(state.range(1));
    // Burning ground as a petrol bomb leaves it: at every turn's start, one patch under a creature
    // of the team not playing, so the settles that follow meet creatures hopping in fires.
    const bool fires = state.range(2) != 0;
    const auto folder = std::filesystem::temp_directory_path() / ("zorps_settle_bench_" + std::to_string(::getpid()));
    int settles = 0, long_settles = 0, timeouts = 0, quiet_timeouts = 0, unfinished = 0;
    double total = 0.0, longest = 0.0, match_seconds = 0.0;
    // The settles that end matches, also counted among all.
    double final_total = 0.0, final_longest = 0.0;
    for (auto _ : state) {
        for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            {
                testing::HeadlessMatch::Options options;
                options.audio = false;
                if (fires) {
                    options.on_turn_started = [](testing::HeadlessMatch& m, Node* node) {
                        const auto* z = dynamic_cast<const ZorpActor*>(node);
                        if (z == nullptr) return;
                        for (ZorpActor* other : m.tree.nodes_in_group_as<ZorpActor>("zorps"))
                            if (other->is_alive() && other->team_id() != z->team_id()) {
                                testing::MatchProbe::spawn_fire_patch(*m.mc, other->global_position(), 20.0, 26.0);
                                return;
                            }
                    };
                }
                testing::HeadlessMatch match(folder, seed, first_level, second_level, options);
                // After the match's own log service has taken the engine's lines.
                testing::LogCapture log;
                if (!match.start()) {
                    state.SkipWithError("a match did not start");
                    return;
                }
                const double t0 = match.tree.physics_now();
                double began = -1.0;
                const auto settling = [&] {
                    const TurnMachine* tm = match.mc->turn_machine();
                    return tm != nullptr && tm->state == TurnMachine::State::SETTLE;
                };
                const auto count = [&](double took, bool last) {
                    ++settles;
                    total += took;
                    longest = std::max(longest, took);
                    if (took > 3.0) ++long_settles;
                    if (last) {
                        final_total += took;
                        final_longest = std::max(final_longest, took);
                    }
                };
                while (!match.over() && match.tree.physics_now() - t0 < 3600.0) {
                    match.frame();
                    const double now = match.tree.physics_now();
                    if (settling() && began < 0.0) {
                        began = now;
                    } else if (!settling() && began >= 0.0) {
                        count(now - began, match.over());
                        began = -1.0;
                    }
                }
                if (!match.over()) ++unfinished;
                match_seconds += match.tree.physics_now() - t0;
                timeouts += log.count_containing("settle timeout");
                quiet_timeouts += log.count_containing("busy=false");
            }
        }
        std::filesystem::remove_all(folder);
    }
    state.counters["matches"] = static_cast<double>(SEEDS);
    state.counters["match_seconds"] = match_seconds;
    state.counters["settles"] = settles;
    state.counters["settle_mean_s"] = settles > 0 ? total / settles : 0.0;
    state.counters["settle_max_s"] = longest;
    state.counters["settles_over_3s"] = long_settles;
    state.counters["final_settle_mean_s"] = final_total / static_cast<double>(SEEDS);
    state.counters["final_settle_max_s"] = final_longest;
    state.counters["timeout_lines"] = timeouts;
    state.counters["timeout_quiet"] = quiet_timeouts;
    state.counters["unfinished"] = unfinished;
}
BENCHMARK(BM_SettleTimes)->Args({3, 3, 0})->Args({5, 1, 0})->Args({3, 3, 1})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorps
