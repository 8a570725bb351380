#include <benchmark/benchmark.h>

#include <string>

#include "engine/io/config_file.hpp"

namespace zorps {
namespace {

// Reading a settings file should cost in proportion to its size: time per key stays flat as
// the key count grows.
void BM_ConfigFileParse(benchmark::State& state) {
    std::string text = "[big]\n";
    for (int i = 0; i < state.range(0); ++i) text += "key_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    for (auto _ : state) {
        ConfigFile cfg;
        benchmark::DoNotOptimize(cfg.parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConfigFileParse)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace
}  // namespace zorps
