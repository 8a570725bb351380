#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "match_fixture.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/vfx/speech_bubble.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_digest.hpp"
#include "sim/match/turn_machine.hpp"
#include "tests/support/cosmetic_draws.hpp"
#include "tests/support/headless_match.hpp"
#include "tests/support/seeded_match.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using testing::play_seeded_match;
using Outcome = testing::SeededMatchOutcome;

struct Pace {
    const char* name;
    testing::FramePace frame_time;
};

// A window's frame times: uneven, now and then a long one that hits the catch-up cap.
double window_frame(std::uint64_t n) {
    static constexpr double pattern[] = {0.0161, 0.0172, 0.0093, 0.0334, 0.0158, 0.0069, 0.0211, 0.0166, 0.1502, 0.0127};
    return pattern[n % std::size(pattern)];
}

Outcome play(const std::filesystem::path& folder, std::uint64_t seed, const Pace& pace, bool audio) {
    return play_seeded_match(folder, seed, pace.frame_time, audio);
}

// The same computer-against-computer match, seed by seed, plays the same at any frame rate and
// with or without the audio service: same winner, turns, health and state digest at every turn.
TEST(Determinism, SameMatchAtAnyFrameRate) {
    testing::TempDir dir("zorps_determinism");
    const std::vector<Pace> paces = {
        {"60 fps", nullptr},
        {"30 fps", [](std::uint64_t) { return 1.0 / 30.0; }},
        {"120 fps", [](std::uint64_t) { return 1.0 / 120.0; }},
        {"window", window_frame},
    };
    std::string figures;
    for (const std::uint64_t seed : {3u, 8u, 21u}) {
        const Outcome reference = play(dir.path() / ("ref" + std::to_string(seed)), seed, paces[0], false);
        ASSERT_TRUE(reference.ended) << "seed " << seed;
        ASSERT_GE(reference.turn_digests.size(), 2u) << "seed " << seed;
        figures += "seed " + std::to_string(seed) + " (60 fps, no audio): " + reference.describe() + "\n";
        int runs = 0;
        for (const Pace& pace : paces) {
            for (const bool audio : {false, true}) {
                if (&pace == &paces[0] && !audio) continue;
                const std::string what = "seed " + std::to_string(seed) + ", " + pace.name + (audio ? ", audio" : "");
                SCOPED_TRACE(what);
                const Outcome run =
                    play(dir.path() / (std::to_string(seed) + "_" + std::to_string(runs++)), seed, pace, audio);
                ASSERT_TRUE(run.ended);
                EXPECT_EQ(run.winner, reference.winner);
                EXPECT_EQ(run.turns, reference.turns);
                EXPECT_EQ(run.end_tick, reference.end_tick);
                EXPECT_EQ(run.health, reference.health);
                EXPECT_EQ(run.end_digest, reference.end_digest);
                ASSERT_EQ(run.turn_digests.size(), reference.turn_digests.size());
                for (std::size_t i = 0; i < run.turn_digests.size(); ++i)
                    ASSERT_EQ(run.turn_digests[i], reference.turn_digests[i]) << "first differs at turn " << i + 1;
                figures += "  " + what + ": " + run.describe() + "\n";
            }
        }
    }
    std::printf("%s", figures.c_str());
}

// Counts the draws made from the process's default stream.
class CountingSource final : public RandomSource {
public:
    std::uint32_t randi() override {
        ++draws;
        return _inner.randi();
    }
    int draws = 0;

private:
    RandomNumberGenerator _inner{1};
};

// A whole start-up and several turns, sound included, never touch the process's default stream:
// the rules draw from the match's stream, looks and sounds from the cosmetic one.
TEST(Determinism, AMatchNeverDrawsFromTheProcessDefaultStream) {
    testing::TempDir dir("zorps_determinism_default");
    // The services are made first, as the game makes them before any match.
    testing::HeadlessMatch match(dir.path(), 5, 5, 5);
    auto counting = std::make_unique<CountingSource>();
    const CountingSource* counter = counting.get();
    struct Restore {
        std::unique_ptr<RandomSource> previous;
        ~Restore() { set_default_random(std::move(previous)); }
    } restore{set_default_random(std::move(counting))};
    ASSERT_TRUE(match.start());
    const double end = match.tree.physics_now() + 240.0;
    while (!match.over() && match.turns() <= 4 && match.tree.physics_now() < end) match.frame();
    EXPECT_GE(match.turns(), 2);
    EXPECT_EQ(counter->draws, 0);
}

// No source of the rules calls the process's default stream or a standard generator.
TEST(Determinism, RulesSourcesNameNoProcessWideStream) {
    const std::filesystem::path root = ZORPS_SOURCE_DIR;
    const char* forbidden[] = {"default_random(", "std::rand(", "std::random_device", "std::mt19937",
                               "uniform_real_distribution", "uniform_int_distribution"};
    std::vector<std::string> found;
    int files = 0;
    for (const char* folder : {"src/sim", "src/weapons", "src/ai"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                for (const char* word : forbidden)
                    if (line.find(word) != std::string::npos)
                        found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                                        std::to_string(n) + ": " + word);
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string s;
        for (const std::string& f : found) s += f + "\n";
        return s;
    }();
}

// What the creatures say is drawn from the cosmetic stream only: the same scripted shot with
// every line drawn and with none leaves the same match, tick for tick.
TEST(Determinism, WhatTheCreaturesSayLeavesTheMatchAsItWas) {
    testing::TempDir dir("zorps_determinism_speech");
    struct Run {
        std::vector<std::uint64_t> digests;
        int fire_lines = 0;
        double health_lost = 0.0;
    };
    // `shape` bends a seeded stream's draws: all low says every line, all high says none.
    const auto play_shot = [&](const std::string& name, std::uint32_t (*shape)(std::uint32_t)) {
        Run run;
        RandomNumberGenerator inner(17);
        const testing::ScopedCosmeticDraws draws([&] { return shape(inner.randi()); });
        testing::HeadlessMatch match(dir.path() / name, 9, 5, 5);
        EXPECT_TRUE(match.start());
        if (match.mc == nullptr || ZorpAI::of(*match.mc) == nullptr) return run;
        ZorpAI::of(*match.mc)->set_process(false);
        ZorpActor* firer = match.mc->active_creature();
        if (firer == nullptr) return run;
        testing::MatchProbe::speech_cool_msec(*match.mc) = 0;
        firer->aim_at(80.0);  // at its own feet
        match.mc->set_selected_weapon_id("spore_bazooka");
        const auto bubbles = [&] {
            int n = 0;
            for (const auto& child : match.mc->children())
                if (dynamic_cast<const vfx::SpeechBubble*>(child.get()) != nullptr) ++n;
            return n;
        };
        const int before = bubbles();
        EXPECT_TRUE(testing::MatchProbe::fire_selected(*match.mc, firer, 0.3));
        run.fire_lines = bubbles() - before;
        for (int i = 0; i < 360; ++i) {
            match.frame();
            run.digests.push_back(match_state_digest(*match.mc));
        }
        for (ZorpActor* z : match.tree.nodes_in_group_as<ZorpActor>("zorps")) run.health_lost += 100.0 - z->health();
        return run;
    };
    const Run said = play_shot("said", [](std::uint32_t d) { return d >> 3; });           // below 0.125
    const Run unsaid = play_shot("unsaid", [](std::uint32_t d) { return d | 0xE0000000u; });  // 0.875 and up
    EXPECT_EQ(said.fire_lines, 1);
    EXPECT_EQ(unsaid.fire_lines, 0);
    EXPECT_GT(said.health_lost, 0.0) << "the shot hurt someone, so its hurt lines were drawn";
    EXPECT_EQ(said.health_lost, unsaid.health_lost);
    ASSERT_EQ(said.digests.size(), unsaid.digests.size());
    ASSERT_FALSE(said.digests.empty());
    for (std::size_t i = 0; i < said.digests.size(); ++i)
        ASSERT_EQ(said.digests[i], unsaid.digests[i]) << "first differs at tick " << i + 1;
}

}  // namespace
}  // namespace zorps
