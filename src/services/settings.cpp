#include "services/settings.hpp"

#include "engine/audio/audio_server.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/core/log.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/window_control.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorps {

namespace {

constexpr std::array<std::string_view, 5> SPAWN_MODES = {"sides", "scatter", "cliffs", "wild", "pick"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A gain may exceed one; a negative or non-finite one would break the decibel conversion, and a
// huge one would overflow the bus gains it is multiplied into.
double sane_gain(double value, double fallback) {
    if (!std::isfinite(value) || value < 0.0) return fallback;
    return std::min(value, Settings::MAX_GAIN);
}

double clamp_scale(double value, double fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, 0.5, 2.0);
}

}  // namespace

Settings::Settings() : Settings(user_data_dir() / PATH) {}

Settings::Settings(std::filesystem::path file) : Node(NAME), _path(std::move(file)) {}

void Settings::ready() {
    load_settings();
    apply();
}

void Settings::load_settings() {
    ConfigFile cfg;
    ConfigFile::Status status = ConfigFile::Status::Ok;
    if (!cfg.load(_path, &status)) {
        if (status == ConfigFile::Status::Unreadable) {
            // Not corrupt, only out of reach (permissions, a folder in its place): it may hold
            // the player's settings, so it is neither moved nor written over.
            _keep_file_untouched = true;
            engine_log(LogLevel::Warning, "settings",
                       "settings.cfg exists but cannot be read; defaults used for this run and the file left as it is");
        } else if (status == ConfigFile::Status::Invalid) {
            engine_log(LogLevel::Warning, "settings", "settings.cfg cannot be parsed; defaults kept");
            keep_bad_file(_path);
        }
        return;
    }
    master_volume = cfg.get_value("audio", "master", master_volume);
    music_volume = cfg.get_value("audio", "music", music_volume);
    sfx_volume = cfg.get_value("audio", "sfx", sfx_volume);
    show_weapon_tooltips = cfg.get_value("ui", "tooltips", show_weapon_tooltips);
    fullscreen = cfg.get_value("video", "fullscreen", fullscreen);
    default_scheme_id = cfg.get_value("match", "scheme_id", default_scheme_id);
    default_damage_scale = cfg.get_value("match", "damage_scale", default_damage_scale);
    default_blast_scale = cfg.get_value("match", "blast_scale", default_blast_scale);
    default_spawn_mode = cfg.get_value("match", "spawn_mode", default_spawn_mode);
    default_arena_filter = cfg.get_value("match", "arena_filter", default_arena_filter);
    default_ai_difficulty = cfg.get_value("match", "ai_difficulty", default_ai_difficulty);
    api_base = cfg.get_value("net", "api_base", api_base);
    relay_url = cfg.get_value("net", "relay_url", relay_url);
    player_name = cfg.get_value("net", "player_name", player_name);
    _apply_load_rules();
}

void Settings::_apply_load_rules() {
    master_volume = sane_gain(master_volume, 1.0);
    music_volume = sane_gain(music_volume, 0.8);
    sfx_volume = sane_gain(sfx_volume, 1.0);
    default_damage_scale = clamp_scale(default_damage_scale, 1.0);
    default_blast_scale = clamp_scale(default_blast_scale, 1.15);
    if (default_spawn_mode == "random") default_spawn_mode = "scatter";
    if (!listed(SPAWN_MODES, default_spawn_mode)) default_spawn_mode = "sides";
    if (!listed(Game::ARENA_FILTERS, default_arena_filter)) default_arena_filter = "any";
    default_ai_difficulty = std::clamp(default_ai_difficulty, 1, 5);
}

bool Settings::save_settings() const {
    if (_keep_file_untouched) {
        engine_log(LogLevel::Warning, "settings", "settings.cfg could not be read at start-up; not written over");
        return false;
    }
    ConfigFile cfg;
    cfg.set_value("audio", "master", master_volume);
    cfg.set_value("audio", "music", music_volume);
    cfg.set_value("audio", "sfx", sfx_volume);
    cfg.set_value("ui", "tooltips", show_weapon_tooltips);
    cfg.set_value("video", "fullscreen", fullscreen);
    cfg.set_value("match", "scheme_id", default_scheme_id);
    cfg.set_value("match", "damage_scale", default_damage_scale);
    cfg.set_value("match", "blast_scale", default_blast_scale);
    cfg.set_value("match", "spawn_mode", default_spawn_mode);
    cfg.set_value("match", "arena_filter", default_arena_filter);
    cfg.set_value("match", "ai_difficulty", default_ai_difficulty);
    if (!api_base.empty()) cfg.set_value("net", "api_base", api_base);
    if (!relay_url.empty()) cfg.set_value("net", "relay_url", relay_url);
    if (!player_name.empty()) cfg.set_value("net", "player_name", player_name);
    if (!cfg.save(_path)) {
        engine_log(LogLevel::Warning, "settings", "settings.cfg could not be written; the old file is kept");
        return false;
    }
    return true;
}

void Settings::apply() {
    SceneTree* t = tree();
    if (!t) return;
    t->extension<AudioServer>().set_bus_volume_db(0, linear_to_db(master_volume));
    if (auto* bus = t->root().get_node<AudioBus>(AudioBus::NAME)) bus->_apply_volumes();
    if (WindowControl* window = t->window()) window->set_fullscreen(fullscreen);
}

}  // namespace zorps
