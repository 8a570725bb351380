#pragma once

#include "engine/scene/node.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace zorps {

// The player's settings, kept in settings.cfg of the user-data folder. Other parts read and
// write the fields directly; what they write reaches the file at the next save_settings().
// Service node "Settings": it loads and applies when it enters the tree, so it must be added
// before "Game", which copies the match defaults when it starts.
class Settings : public Node {
public:
    static constexpr const char* NAME = "Settings";
    static constexpr const char* PATH = "settings.cfg";

    // Linear gains.
    double master_volume = 1.0;
    double music_volume = 0.8;
    double sfx_volume = 1.0;
    bool show_weapon_tooltips = true;
    bool fullscreen = false;
    std::string default_scheme_id = "intermediate";
    double default_damage_scale = 1.0;
    double default_blast_scale = 1.15;
    std::string default_spawn_mode = "sides";
    std::string default_arena_filter = "any";
    int default_ai_difficulty = 3;
    // Web service base address from section "net", key "api_base"; empty when the file has none,
    // and then not written either, so a player's own address survives every save.
    std::string api_base;
    // The public relay's WebSocket address ("relay_url") and the online player name
    // ("player_name"), in section "net" as well; empty and unwritten until set.
    std::string relay_url;
    std::string player_name;

    // settings.cfg in the user-data folder.
    Settings();
    // Another file (tests, tools).
    explicit Settings(std::filesystem::path file);

    void ready() override;

    // Volumes load into [0, MAX_GAIN]: a gain may exceed one, but not without bound.
    static constexpr double MAX_GAIN = 4.0;
    // Longest scheme id a loaded "scheme_id" may be.
    static constexpr std::size_t MAX_SCHEME_ID = 64;

    // A missing or unreadable file leaves every field as it is (an unparsable one is kept as
    // settings.cfg.bad first); otherwise each key present replaces its field, then the load
    // rules clamp or replace values out of range, one warning each: the key, what was read and
    // what is used. A "scheme_id" that is no scheme id falls back to "intermediate". A file that exists but cannot be read is
    // left alone for the rest of the run: saves do not write over it.
    void load_settings();
    // Writes all eleven keys, replacing the old file atomically; false (old file kept) on failure
    // and when the file could not be read at load.
    bool save_settings() const;
    // Master bus volume, the audio service's bus volumes, then the window mode.
    void apply();

    const std::filesystem::path& file_path() const { return _path; }

private:
    void _apply_load_rules(double ai_level);

    std::filesystem::path _path;
    bool _keep_file_untouched = false;
};

}  // namespace zorps
