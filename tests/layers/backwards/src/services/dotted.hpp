#pragma once

// The same backwards include, spelled from this folder.
#include "../sim/match/score_board.hpp"
