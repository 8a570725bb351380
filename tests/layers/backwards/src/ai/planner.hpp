#pragma once

// One part of the players reaching into another.
#include "ui/hud/banner.hpp"
