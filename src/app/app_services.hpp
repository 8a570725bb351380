#pragma once

#include <memory>
#include <optional>

#include "services/debug_log.hpp"

namespace zorps {

class Net;
class SceneTree;
struct AppOptions;

// What a run that is not the game (a test, a benchmark) may change of the service set.
struct ServiceChoices {
    std::optional<DebugLog::Options> log;  // empty: the game's own log
    bool audio = true;                     // the game always has the audio service
};

// Creates every process-wide service at the root, in start-up order: DebugLog, Settings, Game,
// Weapons, Schemes, Teams, AudioBus, InputBootstrap (after the keyboard and mouse bindings),
// Cutscenes, Net, ZorpsAPI, then the map pool. Game learns the theme catalogue's ids here.
void create_services(SceneTree& tree, const AppOptions& options, const ServiceChoices& choices = {});
// The online service with the map catalogues its match configurations draw from.
std::unique_ptr<Net> make_net();

}  // namespace zorps
