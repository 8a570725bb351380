/*
 * Loads the player's settings from a config file, brings them into range, hands them to the audio
 * and window parts, and writes them back on request. Loading has two stages: typed readers copy
 * each key that is present into its field, then the load rules judge all the values together,
 * logging what they replace. The public fields are the shared state between loading, applying and
 * saving. A file that exists but cannot be read sets a flag that blocks later saves.
 */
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
#include <cstdio>
#include <string>

namespace zorps {

namespace {

constexpr std::array<std::string_view, 5> SPAWN_MODES = {"sides", "scatter", "cliffs", "wild", "pick"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Six significant digits at most, for the log alone: 1.23456789 is shown as 1.23457.
std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string shown(std::string_view text) {
    constexpr std::size_t MOST = 40;
    return "\"" + std::string(text.substr(0, MOST)) + (text.size() > MOST ? "...\"" : "\"");
}

std::string shown(const ConfigFile::Value& v) {
    // Text goes to the overload that adds quotes and cuts it; other types are shown as their
    // dumped form, cut at the same 40 characters.
    if (v.is_string()) return shown(std::string_view(v.get_ref<const std::string&>()));
    const std::string text = v.dump();
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// One line a replacement: which key, what was read, what is used and why.
void replaced(std::string_view key, const std::string& read, const std::string& used, std::string_view why) {
    engine_log(LogLevel::Warning, "settings",
               "settings.cfg " + std::string(key) + ": read " + read + ", using " + used + " (" + std::string(why) + ")");
}

std::string key_name(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

// A number of any size, as a real: the load rules below say what fits. A value of another type
// leaves the field as it is.
void read_real(const ConfigFile& cfg, std::string_view section, std::string_view key, double& field) {
    const auto v = cfg.find_value(section, key);
    // An absent key is normal and not logged, so the field keeps its default.
    if (!v) return;
    // Whole numbers count too: a file with master = 1 loads as 1.0.
    if (v->is_number()) {
        field = v->get<double>();
        return;
    }
    replaced(key_name(section, key), shown(*v), shown(field), "not a number");
}

// No conversion between types: a 1 or the text "true" is reported and the field stays as it was.
void read_flag(const ConfigFile& cfg, std::string_view section, std::string_view key, bool& field) {
    const auto v = cfg.find_value(section, key);
    if (!v) return;
    if (v->is_boolean()) {
        field = v->get<bool>();
        return;
    }
    replaced(key_name(section, key), shown(*v), field ? "true" : "false", "not true or false");
}

void read_text(const ConfigFile& cfg, std::string_view section, std::string_view key, std::string& field) {
    const auto v = cfg.find_value(section, key);
    if (!v) return;
    if (v->is_string()) {
        field = v->get<std::string>();
        return;
    }
    replaced(key_name(section, key), shown(*v), shown(std::string_view(field)), "not text");
}

// A gain may exceed one; a negative or non-finite one would break the decibel conversion, and a
// huge one would overflow the bus gains it is multiplied into.
void sane_gain(std::string_view key, double& value, double fallback) {
    const double read = value;
    // Tested first because NaN compares false with everything and would slip through the range
    // test below.
    if (!std::isfinite(value)) {
        value = fallback;
        replaced(key, shown(read), shown(value), "not a finite number");
    } else if (value < 0.0 || value > Settings::MAX_GAIN) {
        // The two ends differ: a music gain of -0.5 becomes the fallback 0.8, while 9 is cut to
        // MAX_GAIN, 4.
        value = value < 0.0 ? fallback : Settings::MAX_GAIN;
        replaced(key, shown(read), shown(value), "out of range");
    }
}

void clamp_scale(std::string_view key, double& value, double fallback) {
    const double read = value;
    // std::clamp would hand NaN back unchanged, so it is caught here. Infinity needs no case of
    // its own, since it clamps to 2.0.
    if (std::isnan(value)) {
        value = fallback;
        replaced(key, shown(read), shown(value), "not a number");
        return;
    }
    value = std::clamp(value, 0.5, 2.0);
    if (value != read) replaced(key, shown(read), shown(value), "out of range");
}

// Ids of schemes are lower-case snake case; anything else (a path, a huge value) names none.
bool is_scheme_id(std::string_view id) {
    // The length is checked before the characters, so a huge value is refused without being
    // scanned.
    return !id.empty() && id.size() <= Settings::MAX_SCHEME_ID &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

Settings::Settings() : Settings(user_data_dir() / PATH) {}

Settings::Settings(std::filesystem::path file) : Node(NAME), _path(std::move(file)) {}

void Settings::ready() {
    // Loading comes first so that apply pushes the file's values, not the defaults, to the buses
    // and the window. On a failed load apply still runs, with the fields as they stood.
    load_settings();
    apply();
}

void Settings::load_settings() {
    ConfigFile cfg;
    ConfigFile::Status status = ConfigFile::Status::Ok;
    // A missing file ends here as well, without a warning: a first start has none. No field has
    // been touched at this point.
    if (!cfg.load(_path, &status)) {
        if (status == ConfigFile::Status::Unreadable) {
            // Not corrupt, only out of reach (permissions, a folder in its place): it may hold
            // the player's settings, so it is neither moved nor written over.
            _keep_file_untouched = true;
            engine_log(LogLevel::Warning, "settings",
                       "settings.cfg exists but cannot be read; defaults used for this run and the file left as it is");
        } else if (status == ConfigFile::Status::Invalid) {
            engine_log(LogLevel::Warning, "settings", "settings.cfg cannot be parsed; defaults kept");
            // Set aside now, because the next save_settings would write over the same path.
            keep_bad_file(_path);
        }
        return;
    }
    read_real(cfg, "audio", "master", master_volume);
    read_real(cfg, "audio", "music", music_volume);
    read_real(cfg, "audio", "sfx", sfx_volume);
    read_flag(cfg, "ui", "tooltips", show_weapon_tooltips);
    read_flag(cfg, "video", "fullscreen", fullscreen);
    read_text(cfg, "match", "scheme_id", default_scheme_id);
    read_real(cfg, "match", "damage_scale", default_damage_scale);
    read_real(cfg, "match", "blast_scale", default_blast_scale);
    read_text(cfg, "match", "spawn_mode", default_spawn_mode);
    read_text(cfg, "match", "arena_filter", default_arena_filter);
    // Read as a real and converted after clamping, since casting a number too big for int would be
    // undefined. It starts from the current field, so an absent key changes nothing.
    double level = default_ai_difficulty;
    read_real(cfg, "match", "ai_difficulty", level);
    read_text(cfg, "net", "api_base", api_base);
    read_text(cfg, "net", "relay_url", relay_url);
    read_text(cfg, "net", "player_name", player_name);
    _apply_load_rules(level);
}

// Runs over every field it covers, whether or not the file had the key. The three texts of section
// "net" are taken as read; the API address is checked when services::api_base uses it.
void Settings::_apply_load_rules(double ai_level) {
    sane_gain("[audio] master", master_volume, 1.0);
    sane_gain("[audio] music", music_volume, 0.8);
    sane_gain("[audio] sfx", sfx_volume, 1.0);
    clamp_scale("[match] damage_scale", default_damage_scale, 1.0);
    clamp_scale("[match] blast_scale", default_blast_scale, 1.15);
    // Only the spelling is judged here. A well-formed id that is not in the catalogue passes, and
    // Schemes::get_scheme answers it with the "intermediate" scheme.
    if (!is_scheme_id(default_scheme_id)) {
        replaced("[match] scheme_id", shown(std::string_view(default_scheme_id)), "\"intermediate\"", "names no scheme");
        default_scheme_id = "intermediate";
    }
    // The old name of the scattered spawn.
    if (default_spawn_mode == "random") default_spawn_mode = "scatter";
    // Must follow the renaming above: "random" is not in the list and would otherwise turn into
    // "sides" with a warning.
    if (!listed(SPAWN_MODES, default_spawn_mode)) {
        replaced("[match] spawn_mode", shown(std::string_view(default_spawn_mode)), "\"sides\"", "not a spawn mode");
        default_spawn_mode = "sides";
    }
    if (!listed(Game::ARENA_FILTERS, default_arena_filter)) {
        replaced("[match] arena_filter", shown(std::string_view(default_arena_filter)), "\"any\"", "not an arena filter");
        default_arena_filter = "any";
    }
    // 3.7 becomes 3, 9 becomes 5 and 0.4 becomes 1. NaN has to be picked out before the clamp,
    // which would let it through to the cast.
    const double level = std::isnan(ai_level) ? 3.0 : std::clamp(std::trunc(ai_level), 1.0, 5.0);
    // Compared with the truncated input, so dropping a fraction is not reported: 3.7 is silent and
    // 9 is logged. NaN differs from every number, so it is logged too.
    if (level != std::trunc(ai_level)) replaced("[match] ai_difficulty", shown(ai_level), shown(level), "out of range");
    default_ai_difficulty = static_cast<int>(level);
}

bool Settings::save_settings() const {
    if (_keep_file_untouched) {
        engine_log(LogLevel::Warning, "settings", "settings.cfg could not be read at start-up; not written over");
        return false;
    }
    // Starts from a fresh object rather than the old file, so a new setting needs a line here as
    // well as in load_settings. Values go out as they are; the load rules meet them at the next
    // start.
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
    // Before the node is in a tree there is nothing to apply to; ready runs this again once it is.
    if (!t) return;
    // Settings holds linear gains and the audio server takes decibels. Only the master gain is set
    // here; the audio service is then asked to refresh its own buses, if it exists.
    t->extension<AudioServer>().set_bus_volume_db(0, linear_to_db(master_volume));
    if (auto* bus = t->root().get_node<AudioBus>(AudioBus::NAME)) bus->_apply_volumes();
    if (WindowControl* window = t->window()) window->set_fullscreen(fullscreen);
}

}  // namespace zorps
