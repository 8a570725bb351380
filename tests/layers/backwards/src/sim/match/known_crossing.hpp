#pragma once

// A crossing the table lists: let through.
#include "ui/hud/banner.hpp"
