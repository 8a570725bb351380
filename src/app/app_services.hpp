#pragma once

#include <memory>

namespace zorps {

class Net;
class SceneTree;
struct AppOptions;

// Creates every process-wide service at the root, in start-up order: DebugLog, Settings, Game,
// Weapons, Schemes, Teams, AudioBus, InputBootstrap (after the keyboard and mouse bindings),
// Cutscenes, Net, ZorpsAPI, then the map pool. Game learns the theme catalogue's ids here.
void create_services(SceneTree& tree, const AppOptions& options);
// The online service with the map catalogues its match configurations draw from.
std::unique_ptr<Net> make_net();

}  // namespace zorps
