# Which game folder may include which. Layers run from the bottom up: a file may include its own
# layer and those below it, never one above. A folder or file listed deeper than its parent takes
# the deeper row (src/ui is the interface theme, src/ui/hud is a companion of the match). Every
# source under src/ must sit in a row. Checked by cmake/CheckLayers.cmake, run as the test
# layer_check, whatever the include's spelling.
#
#   layer     folders
#   engine    src/engine
#   services  src/services, and the match terms the layout keeps in src/modes
#   maps      src/sim/terrain src/sim/maps
#   look      src/sim/fx src/visual src/ui (the interface theme)
#   rules     the rules core: src/sim/creature src/sim/world src/sim/tools src/sim/match
#             src/weapons (behaviours and runtime); one part, its folders include each other
#   players   the players and companions of a match, each a part of its own that includes none of
#             the others: src/ai | src/modes | src/net | src/ui/hud with the weapon panel. They
#             steer the rules core through its faces and learn what happened from its events.
#   screens   src/ui/menus src/ui/editors
#   app       src/app (wires the services and the screens together)
#
# Within a row, " | " separates parts: a file may include its own part, not another part of its
# layer.
set(ZORPS_GAME_LAYERS
  "engine=src/engine"
  "services=src/services src/modes/match_terms.hpp src/modes/match_terms.cpp src/modes/match_terms_record.hpp src/modes/match_terms_record.cpp"
  "maps=src/sim/terrain src/sim/maps"
  "look=src/sim/fx src/visual src/ui"
  "rules=src/sim/creature src/sim/world src/sim/tools src/sim/match src/weapons"
  "players=src/ai | src/modes | src/net | src/ui/hud src/weapons/weapon_panel.hpp src/weapons/weapon_panel.cpp"
  "screens=src/ui/menus src/ui/editors"
  "app=src/app")

# Includes that still cross the table, each "file>included file": the check lets these pass and
# fails when one of them is gone, so the list only shrinks. None cross now.
set(ZORPS_LAYER_CROSSINGS)
