#pragma once

// The rules reaching up to a companion of the match, spelled relative to this folder.
#include "../../ui/hud/banner.hpp"
