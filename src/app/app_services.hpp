#pragma once

namespace zorps {

class SceneTree;
struct AppOptions;

// Creates every process-wide service at the root, in start-up order: DebugLog, Settings, Game,
// Weapons, Schemes, Teams, AudioBus, InputBootstrap (after the keyboard and mouse bindings),
// Cutscenes, ZorpsAPI, then the map pool. Game learns the theme catalogue's ids here.
void create_services(SceneTree& tree, const AppOptions& options);

}  // namespace zorps
