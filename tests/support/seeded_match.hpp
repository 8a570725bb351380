#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_digest.hpp"
#include "sim/match/turn_machine.hpp"
#include "tests/support/headless_match.hpp"

namespace zorps::testing {

// The seeded computer-against-computer match that builds and frame rates must agree on: levels 5
// and 4, read at the start of the eighth turn or when it is won, whichever comes first.
inline constexpr int SEEDED_MATCH_MAX_TURNS = 7;
inline constexpr double SEEDED_MATCH_MAX_SECONDS = 900.0;

// What one run of the match came to, read inside the tick where it happened.
struct SeededMatchOutcome {
    int winner = TurnMachine::NO_RESULT;
    int turns = 0;
    std::uint64_t end_tick = 0;
    std::vector<std::uint64_t> turn_digests;  // at the start of every turn
    std::uint64_t end_digest = 0;
    std::map<std::string, double> health;  // by team and name
    bool ended = false;

    std::string describe() const {
        std::ostringstream s;
        s << "winner " << winner << ", " << turns << " turns, tick " << end_tick << ", health";
        for (const auto& [who, h] : health) s << " " << who << "=" << h;
        return s.str();
    }
};

// Seconds of the n-th drawn frame; empty: one physics tick each.
using FramePace = std::function<double(std::uint64_t)>;

// `after_frame`, when given, sees the match after every drawn frame (to find the first tick where
// two runs part).
inline SeededMatchOutcome play_seeded_match(const std::filesystem::path& folder, std::uint64_t seed,
                                            const FramePace& pace, bool audio,
                                            const std::function<void(HeadlessMatch&)>& after_frame = {}) {
    SeededMatchOutcome out;
    const auto read_end = [&out](HeadlessMatch& m) {
        out.ended = true;
        out.turns = m.turns();
        out.end_tick = m.tree.physics_frame_count();
        out.end_digest = match_state_digest(*m.mc);
        for (ZorpActor* z : m.tree.nodes_in_group_as<ZorpActor>("zorps"))
            out.health[std::to_string(z->team_id()) + "/" + z->zorp_name()] = z->health();
    };
    HeadlessMatchOptions options;
    options.audio = audio;
    options.frame_time = pace;
    options.on_turn_started = [&out, read_end](HeadlessMatch& m, Node*) {
        if (out.ended) return;
        out.turn_digests.push_back(match_state_digest(*m.mc));
        if (m.turns() > SEEDED_MATCH_MAX_TURNS) read_end(m);
    };
    HeadlessMatch match(folder, seed, 5, 4, options);
    if (!match.start()) return out;
    match.mc->turn_machine()->match_over.connect(match.mc->handle(), [&out, &match, read_end](int winner) {
        if (out.ended) return;
        out.winner = winner;
        read_end(match);
    });
    const double end = match.tree.physics_now() + SEEDED_MATCH_MAX_SECONDS;
    while (!out.ended && !match.over() && match.tree.physics_now() < end) {
        match.frame();
        if (after_frame) after_frame(match);
    }
    return out;
}

}  // namespace zorps::testing
