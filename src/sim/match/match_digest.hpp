#pragma once

#include <cstdint>

namespace zorps {

class MatchController;

// A 64-bit hash of what decides a match, read at a tick's end: every creature's position,
// velocity, health, state, facing and aim; the terrain's pixels and water line; the turn
// machine (state, turn count, clocks, whose turn, sudden death); every crate, mine, projectile,
// walker, charge and fire patch by place and kind; the wind; and the gameplay stream's position.
// Reals enter by their exact bits. Two runs of one match agree on it tick for tick, so online
// peers and replays compare it to find the tick where one went its own way. Looks, sounds, the
// camera and the HUD do not enter it.
std::uint64_t match_state_digest(const MatchController& match);

}  // namespace zorps
