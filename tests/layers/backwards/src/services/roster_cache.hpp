#pragma once

// A service reaching up into the match: the layer check must name this include.
#include "sim/match/score_board.hpp"
