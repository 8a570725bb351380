#pragma once

// A companion may include the rules below it.
#include "sim/match/score_board.hpp"
