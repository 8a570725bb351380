#include "services/game.hpp"

namespace zorps {

Game::Game() : Node(NAME) { rng.randomize(); }

}  // namespace zorps
