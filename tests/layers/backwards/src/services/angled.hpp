#pragma once

// The same backwards include, spelled with angles.
#include <sim/match/score_board.hpp>
