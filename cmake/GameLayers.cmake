# Which game folder may include which. Layers run from the bottom up: a file may include its own
# layer and those below it, never one above. A folder or file listed deeper than its parent takes
# the deeper row (src/ui is the interface theme, src/ui/hud is part of the match). Every source
# under src/ must sit in a row. Checked by cmake/CheckLayers.cmake, run as the test layer_check.
#
#   layer     folders
#   engine    src/engine
#   services  src/services, and the match terms the layout keeps in src/modes
#   maps      src/sim/terrain src/sim/maps
#   look      src/sim/fx src/visual src/ui (the interface theme)
#   match     src/sim/creature src/sim/world src/sim/tools src/sim/match src/weapons src/ai
#             src/modes src/net src/ui/hud
#   screens   src/ui/menus src/ui/editors
#   app       src/app (wires the services and the screens together)
#
# Inside the match layer the parts meet through MatchController and narrow interfaces.
set(ZORPS_GAME_LAYERS
  "engine=src/engine"
  "services=src/services src/modes/match_terms.hpp src/modes/match_terms.cpp src/modes/match_terms_record.hpp src/modes/match_terms_record.cpp"
  "maps=src/sim/terrain src/sim/maps"
  "look=src/sim/fx src/visual src/ui"
  "match=src/sim/creature src/sim/world src/sim/tools src/sim/match src/weapons src/ai src/modes src/net src/ui/hud"
  "screens=src/ui/menus src/ui/editors"
  "app=src/app")
