#include <benchmark/benchmark.h>

#include <string>

#include "services/team_record.hpp"

namespace zorps {
namespace {

// Writing a team record should cost in proportion to its size: time per creature stays flat as
// the team grows.
void BM_TeamRecordToJson(benchmark::State& state) {
    TeamRecord team;
    team.name = "Big Culture";
    for (int i = 0; i < state.range(0); ++i) {
        const std::string name = "Zorp " + std::to_string(i);
        team.zorp_names.push_back(name);
        team.zorp_looks[name] = LookRecord{1 + i % 3, "none", "none", "none"};
    }
    for (auto _ : state) {
        nlohmann::ordered_json j;
        to_json(j, team);
        benchmark::DoNotOptimize(j);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TeamRecordToJson)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace
}  // namespace zorps
