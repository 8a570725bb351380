#pragma once

// The match may include the services below it.
#include "services/roster_cache.hpp"
