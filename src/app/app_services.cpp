#include "app/app_services.hpp"

#include <memory>

#include "app/app_options.hpp"
#include "engine/input/input_map.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/input_bootstrap.hpp"
#include "services/net.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "services/zorps_api.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/maps/map_themes.hpp"

namespace zorps {

std::unique_ptr<Net> make_net() {
    auto net = std::make_unique<Net>();
    net->layout_for_seed = [](std::int64_t seed) { return MapLayouts::pick_from_seed(seed).id; };
    net->map_theme_ids = MapThemes::theme_ids();
    net->pick_weather = [](RandomNumberGenerator& rng) { return MapLayouts::pick_weather(rng); };
    return net;
}

void create_services(SceneTree& tree, const AppOptions& /*options*/, const ServiceChoices& choices) {
    Node& root = tree.root();
    // The log first, so every other service's start-up lines reach it.
    root.add_child(choices.log ? std::make_unique<DebugLog>(*choices.log) : std::make_unique<DebugLog>());
    // Settings before Game: Game copies the match defaults once, when it starts.
    root.add_child(std::make_unique<Settings>());
    auto game = std::make_unique<Game>();
    game->map_theme_ids = MapThemes::theme_ids();
    root.add_child(std::move(game));
    // Weapons before Schemes: the built-in schemes take their ammo from the catalogue.
    auto* weapons = root.add_child(std::make_unique<Weapons>());
    root.add_child(std::make_unique<Schemes>(*weapons));
    root.add_child(std::make_unique<Teams>());
    if (choices.audio) root.add_child(std::make_unique<AudioBus>());
    install_default_key_bindings(tree.extension<InputMap>());
    root.add_child(std::make_unique<InputBootstrap>());
    root.add_child(std::make_unique<Cutscenes>());
    // Online play, before the web service client, which hands it the sign-in token.
    root.add_child(make_net());
    // After Settings and Game: it reads the web API address and sends the game's version.
    root.add_child(std::make_unique<ZorpsAPI>());
    // The pre-baked maps a match may take instead of generating its terrain.
    root.add_child(std::make_unique<MapPool>());
}

}  // namespace zorps
