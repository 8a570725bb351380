#pragma once

namespace zorps {

class MatchController;

// Whether the asynchronous match's driver hands the local user the turn of the team; true when
// the match has no driver.
bool async_hands_turn(const MatchController& mc, int team_id);

}  // namespace zorps
