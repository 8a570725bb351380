#pragma once

// The rules may include the services below them and their own folder, by any spelling.
#include "services/roster_cache.hpp"
#include "turn_clock.hpp"
#include <vector>
