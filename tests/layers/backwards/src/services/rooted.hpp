#pragma once

// The same backwards include, spelled from the root.
#include "src/sim/match/score_board.hpp"
