// Plays the determinism test's seeded computer-against-computer matches and prints what each
// came to, one line a seed, with the state digest at every turn's start and at the end; and a
// line of the simulation's maths functions over a grid of arguments. Built for the desktop and
// for the browser, the two must print the same lines (tests/web/page_test.mjs compares them).
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

#include "engine/core/det_math.hpp"
#include "tests/support/seeded_match.hpp"

namespace {

std::uint64_t mix(std::uint64_t h, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        h ^= (bits >> (8 * i)) & 0xFF;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t maths_digest() {
    using namespace zorps::det_math;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int i = -3000; i <= 3000; ++i) {
        const double t = i * 0.01237;
        h = mix(h, det_sin(t));
        h = mix(h, det_cos(t));
        h = mix(h, det_atan2(t, 0.73));
        h = mix(h, det_atan2(-1.9, t));
        h = mix(h, det_exp(t / 3.0));
        h = mix(h, det_pow(1.0 + std::abs(t), 1.37));
        h = mix(h, det_acos(t / 37.2));
    }
    return h;
}

}  // namespace

// seeded_match_check [--trace SEED] [FOLDER]: --trace plays that seed alone and prints its digest
// after every frame, to find the tick where two builds part.
int main(int argc, char** argv) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zorps_seeded_match";
    std::uint64_t trace_seed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace" && i + 1 < argc) trace_seed = std::strtoull(argv[++i], nullptr, 10);
        else folder = arg;
    }
    std::printf("maths %016" PRIx64 "\n", maths_digest());
    const auto trace = [](zorps::testing::HeadlessMatch& m) {
        std::printf("tick %" PRIu64 " %016" PRIx64 "\n", m.tree.physics_frame_count(),
                    zorps::match_state_digest(*m.mc));
    };
    for (const std::uint64_t seed : {3u, 8u, 21u}) {
        if (trace_seed != 0 && seed != trace_seed) continue;
        const std::filesystem::path run = folder / ("seed" + std::to_string(seed));
        std::filesystem::remove_all(run);
        std::filesystem::create_directories(run);
        const zorps::testing::SeededMatchOutcome out = zorps::testing::play_seeded_match(
            run, seed, nullptr, false, trace_seed != 0 ? std::function<void(zorps::testing::HeadlessMatch&)>(trace) : nullptr);
        std::string turns;
        for (const std::uint64_t d : out.turn_digests) {
            char hex[20];
            std::snprintf(hex, sizeof hex, " %016" PRIx64, d);
            turns += hex;
        }
        std::printf("seed %" PRIu64 ": %s, %s; end %016" PRIx64 "; turns%s\n", seed,
                    out.ended ? "ended" : "did not end", out.describe().c_str(), out.end_digest, turns.c_str());
        std::filesystem::remove_all(run);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
