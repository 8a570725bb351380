/*
 * Finds the service nodes by name under the tree root and works out the address of the web API.
 * The accessors are thin lookups that differ in type and name, so a node of the wrong name is
 * simply not found. For the address, api_base gathers the candidates, choose_api_base picks and
 * checks one, and join_api_url adds an endpoint to it.
 */
#include "services/services.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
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

namespace zorps::services {

namespace {
// Compares just the scheme prefix, in lower case; host and path are not examined.
bool is_http_address(std::string_view s) { return s.starts_with("http://") || s.starts_with("https://"); }
}  // namespace

Game* game(SceneTree& tree) { return find<Game>(tree, Game::NAME); }
Settings* settings(SceneTree& tree) { return find<Settings>(tree, "Settings"); }
Weapons* weapons(SceneTree& tree) { return find<Weapons>(tree, "Weapons"); }
Schemes* schemes(SceneTree& tree) { return find<Schemes>(tree, "Schemes"); }
Teams* teams(SceneTree& tree) { return find<Teams>(tree, "Teams"); }
AudioBus* audio_bus(SceneTree& tree) { return find<AudioBus>(tree, AudioBus::NAME); }
DebugLog* debug_log(SceneTree& tree) { return find<DebugLog>(tree, DebugLog::NAME); }
InputBootstrap* input_bootstrap(SceneTree& tree) { return find<InputBootstrap>(tree, InputBootstrap::NAME); }
Cutscenes* cutscenes(SceneTree& tree) { return find<Cutscenes>(tree, Cutscenes::NAME); }
ZorpsAPI* zorps_api(SceneTree& tree) { return find<ZorpsAPI>(tree, ZorpsAPI::NAME); }
Net* net(SceneTree& tree) { return find<Net>(tree, Net::NAME); }

Game* game(const Node& from) { return find<Game>(from, Game::NAME); }
Settings* settings(const Node& from) { return find<Settings>(from, "Settings"); }
Weapons* weapons(const Node& from) { return find<Weapons>(from, "Weapons"); }
Schemes* schemes(const Node& from) { return find<Schemes>(from, "Schemes"); }
Teams* teams(const Node& from) { return find<Teams>(from, "Teams"); }
AudioBus* audio_bus(const Node& from) { return find<AudioBus>(from, AudioBus::NAME); }
DebugLog* debug_log(const Node& from) { return find<DebugLog>(from, DebugLog::NAME); }

bool is_web_build(const Node& from) {
    // Looked up, never made: making an extension while the tree walks its extensions would move them.
    const SceneTree* t = from.tree();
    // A node outside a tree, or a tree with no page host, counts as not being in the browser.
    const PageHost* host = t != nullptr ? t->find_extension<PageHost>() : nullptr;
    return host != nullptr && host->page().is_web();
}
Cutscenes* cutscenes(const Node& from) { return find<Cutscenes>(from, Cutscenes::NAME); }
ZorpsAPI* zorps_api(const Node& from) { return find<ZorpsAPI>(from, ZorpsAPI::NAME); }
Net* net(const Node& from) { return find<Net>(from, Net::NAME); }

std::string choose_api_base(std::string_view env_value, std::string_view settings_value) {
    std::string_view chosen = !env_value.empty() ? env_value : settings_value;
    if (chosen.empty()) chosen = DEFAULT_API_BASE;
    if (!is_http_address(chosen)) {
        engine_log(LogLevel::Warning, "net",
                   "web API address is not http or https, using " + std::string(DEFAULT_API_BASE));
        chosen = DEFAULT_API_BASE;
    }
    std::string out(chosen);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string api_base(SceneTree& tree) {
    const char* env = std::getenv("ZORPS_API_BASE");
    const Settings* s = settings(tree);
    // getenv gives null for an unset variable, which must not reach a string_view, so it becomes
    // an empty text. The field is read afresh on each call, so a changed Settings::api_base counts
    // from the next one.
    return choose_api_base(env ? env : "", s ? std::string_view(s->api_base) : std::string_view());
}

std::string join_api_url(std::string_view base, std::string_view endpoint) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!endpoint.empty() && endpoint.front() == '/') endpoint.remove_prefix(1);
    return std::string(base) + "/" + std::string(endpoint);
}

}  // namespace zorps::services
