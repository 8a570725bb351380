#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/scene/node.hpp"

namespace zorps {

class PageScripts;
class Settings;

// The one audio service, node "AudioBus": plays music and effects by key, keeps effects from
// piling up (per-key gap, voice cap and burst window over a pool of 12 voices), ducks the music
// and applies the volumes of Settings. In the web build the hosting page plays everything and
// the service forwards each request to it after the same gap and burst limits.
class AudioBus : public Node {
public:
    static constexpr const char* NAME = "AudioBus";
    static constexpr int SFX_POOL = 12;
    static constexpr std::int64_t STUCK_VOICE_MSEC = 2500;
    static constexpr double REAP_EVERY_SEC = 0.12;
    static constexpr double MAX_DUCK_SEC = 0.85;
    static constexpr double DUCKED_MUSIC_FACTOR = 0.45;
    // The slowest an effect may play; a pitch that is not a positive number becomes this.
    static constexpr double MIN_SFX_PITCH = 0.05;
    static constexpr int UNLOCK_RETRIES = 40;
    static constexpr double UNLOCK_RETRY_SEC = 0.05;
    static constexpr double PAGE_PITCH_MIN = 0.5;
    static constexpr double PAGE_PITCH_MAX = 2.0;

    static constexpr std::array<std::string_view, 7> STICKY_COMBAT_SFX{
        "explode", "ui_whoosh", "wind_howl", "hurt", "bark_hurt", "fuse", "crate_land"};

    // Per-key limits: minimum gap between plays, voices at once, and an optional burst cap
    // (sounds per window; 0 for none).
    struct SfxLimits {
        int gap_msec = 40;
        int max_concurrent = 4;
        int burst_max = 0;
        int burst_window_msec = 0;
    };
    static SfxLimits limits_for(std::string_view key);
    // "UI" for keys beginning "ui_" or "voice_", else "SFX".
    static std::string bus_for(std::string_view key);
    static const std::vector<std::string>& effect_keys();  // the 21 effects
    static const std::vector<std::string>& voice_keys();   // the 58 voice lines

    // Bookkeeping of one pool voice: 0 start time means free.
    struct VoiceSlot {
        std::unique_ptr<AudioPlayer> player;
        std::int64_t start_msec = 0;
        std::int64_t end_msec = 0;
        std::string key;
    };

    AudioBus();
    ~AudioBus() override;

    void ready() override;
    void process(double dt) override;

    // --- music ---
    void play_music(const std::string& key);
    void stop_music();

    // --- effects ---
    void play_sfx(const std::string& key, double pitch_scale = 1.0);
    void stop_all_sfx();
    void stop_sfx_key(const std::string& key);
    void cut_sticky_combat_sfx();
    void silence_after_strike(double delay_sec = 2.1);

    // --- volumes ---
    void duck_music(double amount = 0.4, double seconds = 0.4);
    // Master from master_volume, Music from music_volume (× the duck factor), SFX and UI from
    // sfx_volume of Settings. Settings calls it at its start and after every change.
    void _apply_volumes(double duck_mul = 1.0);

    // --- browser audio ---
    void unlock_web_audio();
    bool is_web_audio_running();

    // --- state, for the rest of the game and tests ---
    const std::string& music_key() const { return _music_key; }
    bool has_music_stream(const std::string& key) const { return _music_streams.count(key) > 0; }
    bool has_sfx_stream(const std::string& key) const { return _sfx_streams.count(key) > 0; }
    AudioPlayer* music_player() const { return _music.get(); }
    const std::array<VoiceSlot, SFX_POOL>& voices() const { return _voices; }
    double duck_time_left() const { return _duck_left; }
    bool web_audio_unlocked() const { return _unlocked; }
    bool unlock_retrying() const { return _polling; }

    // Milliseconds since the program started; the tree's clock unless a test sets its own.
    void set_clock(std::function<std::int64_t()> clock) { _clock = std::move(clock); }
    std::int64_t now_msec() const;

    // Replaces a registered stream (tests and tools); null removes it.
    void set_sfx_stream(const std::string& key, std::shared_ptr<AudioStream> stream);
    void set_music_stream(const std::string& key, std::shared_ptr<AudioStream> stream, bool loop);

private:
    struct Burst {
        std::int64_t start = 0;
        int count = 0;
    };

    bool is_web() const;
    PageScripts* page() const;
    Settings* settings() const;
    void register_streams();
    void reap(std::int64_t now);
    void free_voice(VoiceSlot& v);
    VoiceSlot* take_voice(const std::string& key, std::int64_t now);
    int planned_length_msec(const std::string& key, const AudioStream& stream, double pitch) const;

    // Page bridge.
    void page_eval(const std::string& script);
    void page_music_play(const std::string& key);
    void page_music_stop();
    void page_sfx_play(const std::string& key, double pitch);
    void page_sfx_stop_key(const std::string& key);
    void page_sfx_stop_all();
    void unlock_attempt();
    bool audio_context_running();
    void finish_unlock();
    void nudge_playback();
    Task<void> unlock_retry_loop(std::uint64_t generation);

    std::unique_ptr<AudioPlayer> _music;
    std::array<VoiceSlot, SFX_POOL> _voices;
    std::map<std::string, std::shared_ptr<AudioStream>, std::less<>> _music_streams;
    std::map<std::string, std::shared_ptr<AudioStream>, std::less<>> _sfx_streams;
    std::map<std::string, std::int64_t, std::less<>> _last_play;
    std::map<std::string, Burst, std::less<>> _bursts;
    std::string _music_key;
    double _duck_left = 0.0;
    double _reap_clock = 0.0;
    int _rotate = 0;
    bool _unlocked = false;
    bool _polling = false;
    std::uint64_t _poll_generation = 0;
    std::function<std::int64_t()> _clock;
};

// Page script text of the bridge, exposed for tests.
namespace audio_page_script {
std::string music_play(std::string_view key);
std::string music_stop();
std::string sfx_play(std::string_view key, double pitch);
std::string sfx_stop_key(std::string_view key);
std::string sfx_stop_all();
std::string unlock_attempt();
std::string context_state();
// The pitch sent to the page: clamped to [0.5, 2.0], four decimals ("1.0000").
std::string format_pitch(double pitch);
}  // namespace audio_page_script

}  // namespace zorps
