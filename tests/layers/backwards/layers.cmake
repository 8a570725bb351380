# The table of the layer check's own fixture: services below the rules below the players, whose
# two parts include none of each other; one crossing is known, another is listed but gone.
set(ZORPS_GAME_LAYERS
  "services=src/services"
  "rules=src/sim/match"
  "players=src/ai | src/ui/hud")
set(ZORPS_LAYER_CROSSINGS
  "src/sim/match/known_crossing.hpp>src/ui/hud/banner.hpp"
  "src/sim/match/score_board.hpp>src/ai/planner.hpp")
