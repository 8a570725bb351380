#pragma once

#include <string>
#include <string_view>

#include "engine/scene/node.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

class AudioBus;
class Cutscenes;
class DebugLog;
class Game;
class InputBootstrap;
class Net;
class Schemes;
class Settings;
class Teams;
class Weapons;
class ZorpsAPI;

namespace services {

// The service node of that name at the root, as T; null when absent.
template <typename T>
T* find(SceneTree& tree, std::string_view name) {
    return tree.root().get_node<T>(name);
}
template <typename T>
T* find(const Node& from, std::string_view name) {
    return from.tree() ? find<T>(*from.tree(), name) : nullptr;
}

// Typed accessors of the process-wide services; null when a service is absent (tests that
// build only part of the game). Include the service's own header to use what they return.
Game* game(SceneTree& tree);
Settings* settings(SceneTree& tree);
Weapons* weapons(SceneTree& tree);
Schemes* schemes(SceneTree& tree);
Teams* teams(SceneTree& tree);
AudioBus* audio_bus(SceneTree& tree);
DebugLog* debug_log(SceneTree& tree);
InputBootstrap* input_bootstrap(SceneTree& tree);
Cutscenes* cutscenes(SceneTree& tree);
ZorpsAPI* zorps_api(SceneTree& tree);
Net* net(SceneTree& tree);

// The same from any node inside the tree; null outside one.
Game* game(const Node& from);
Settings* settings(const Node& from);
Weapons* weapons(const Node& from);
Schemes* schemes(const Node& from);
Teams* teams(const Node& from);
AudioBus* audio_bus(const Node& from);
DebugLog* debug_log(const Node& from);
Cutscenes* cutscenes(const Node& from);
ZorpsAPI* zorps_api(const Node& from);
Net* net(const Node& from);

// Whether the game runs in the browser build, inside its hosting page.
bool is_web_build(const Node& from);

// The web API base address: ZORPS_API_BASE when set, else the "api_base" the Settings service
// read from settings.cfg, else DEFAULT_API_BASE. An address that is not http(s) is logged and
// replaced by the default. Never ends in a slash. The settings file is read once, by Settings.
inline constexpr const char* DEFAULT_API_BASE = "http://127.0.0.1:8787/zorps/api";
std::string api_base(SceneTree& tree);
// The same choice from given values (empty when unset), for tests.
std::string choose_api_base(std::string_view env_value, std::string_view settings_value);
// `base` and `endpoint` joined by exactly one slash.
std::string join_api_url(std::string_view base, std::string_view endpoint);

}  // namespace services
}  // namespace zorps
