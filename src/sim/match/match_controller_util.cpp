#include "sim/match/match_controller_util.hpp"

#include <cmath>

#include "engine/io/image.hpp"
#include "engine/scene/node.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/services.hpp"

namespace zorps::match_util {

const nlohmann::json* online_config(const Game* game) {
    if (game == nullptr || !game->is_online) return nullptr;
    const nlohmann::json& cfg = game->online_match_config;
    if (!cfg.is_object() || cfg.empty()) return nullptr;
    return &cfg;
}

const nlohmann::json* async_config(const Game* game) {
    static const nlohmann::json EMPTY = nlohmann::json::object();
    if (game == nullptr || game->mode != Game::Mode::ASYNC) return nullptr;
    const nlohmann::json& data = game->async_match_data;
    if (!data.is_object() || data.empty()) return nullptr;
    const auto it = data.find("config");
    if (it == data.end() || !it->is_object()) return &EMPTY;
    return &*it;
}

std::optional<std::uint64_t> seed_of(const nlohmann::json& config, const char* key) {
    if (!config.is_object()) return std::nullopt;
    const auto it = config.find(key);
    if (it == config.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer()) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::trunc(d)));
    }
    return std::nullopt;
}

std::string text_of(const nlohmann::json& object, const char* key, std::string_view fallback) {
    if (object.is_object()) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string()) return it->get<std::string>();
    }
    return std::string(fallback);
}

std::uint32_t hash32(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

double fit_image_to_world(Image& image, double water_line_y, int width, int height) {
    const int src_h = image.height();
    if (image.width() == width && src_h == height) return water_line_y;
    if (src_h <= 0 || !image.resize_nearest(width, height)) return water_line_y;
    return water_line_y * static_cast<double>(height) / static_cast<double>(src_h);
}

void leave_online_game(Node& from, Game& game) {
    // Clearing the session alone would leave the transport open and the peers waiting.
    if (Net* net = services::net(from); net != nullptr && (net->peer || game.is_online))
        net->disconnect_match();
    game.clear_online_session();
}

}  // namespace zorps::match_util
