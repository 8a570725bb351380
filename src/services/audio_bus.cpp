/*
 * Turns requests by key into sounds, either on a pool of voices of the engine's audio server or
 * through scripts run in the hosting page. ready() builds the buses, players and stream maps that
 * later calls rely on. An effect passes the gap and burst limits first; on the web it then goes to
 * the page, elsewhere it must also pass the voice cap and win a voice, whose planned end lets
 * reap() cut it off. Bus volumes are set in _apply_volumes alone, from the settings and the duck
 * time left. On the web, gestures and play requests also try to start the browser's audio, backed
 * by a timed retry loop.
 */
#include "services/audio_bus.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_map.hpp"
#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/settings.hpp"

namespace zorps {

namespace {

constexpr const char* MUSIC_DIR = "assets/audio/music/";
constexpr const char* SFX_DIR = "assets/audio/sfx/";
constexpr const char* VOICE_DIR = "assets/audio/sfx/voice/";

struct MusicEntry {
    const char* key;
    std::vector<const char*> files;  // desktop order
    bool loop;
    // When true, register_streams on the web tries this entry's .wav file before the listed order.
    bool web_wav_first;
};

const std::vector<MusicEntry>& music_table() {
    static const std::vector<MusicEntry> table = {
        {"menu", {"menu_theme.mp3", "menu_theme.wav"}, true, true},
        {"battle", {"battle_theme.mp3", "battle_theme.wav"}, true, true},
        {"victory", {"victory_sting.mp3", "victory_sting.wav"}, false, true},
        {"defeat", {"defeat_sting.mp3", "defeat_sting.wav"}, false, true},
        {"campaign", {"campaign_hub.mp3"}, true, false},
        {"fight_fanfare", {"fight_fanfare.wav"}, false, false},
    };
    return table;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The same (guarded) lookup of a page object on the global object, then on the window.
std::string page_object(const char* name) {
    // typeof on an undeclared name gives 'undefined' instead of throwing. Both lookups are needed
    // because a top-level let or const can be reached by its bare name but is not a property of
    // window.
    return std::string("(typeof ") + name + "!=='undefined'&&" + name + ")||(typeof window!=='undefined'&&window." +
           name + ")";
}

// The Web Audio context the build's sound output runs in: the hosting page makes it and hands it
// to the module as Module.audioContext.
constexpr const char* AUDIO_CONTEXT = "((typeof Module!=='undefined'&&Module.audioContext)||null)";

}  // namespace

// --- tables ---

AudioBus::SfxLimits AudioBus::limits_for(std::string_view key) {
    struct Row {
        std::string_view key;
        SfxLimits limits;
    };
    // Each row holds the gap, the voices at once, the burst cap and the burst window, times in
    // milliseconds. For explode {340, 1, 2, 900}, requests at 0, 340 and 680 pass the gap, but the
    // third is refused because the window opened at 0 already holds two.
    static constexpr Row rows[] = {
        {"explode", {340, 1, 2, 900}},    {"shoot", {70, 3, 0, 0}},          {"jump", {80, 4, 0, 0}},
        {"ui_click", {40, 4, 0, 0}},      {"splash", {60, 2, 0, 0}},         {"hurt", {90, 1, 3, 700}},
        {"turn", {40, 4, 0, 0}},          {"crate", {40, 4, 0, 0}},          {"charge_tick", {180, 1, 0, 0}},
        {"fuse", {280, 1, 0, 0}},         {"wind_howl", {950, 1, 1, 1200}},  {"crate_land", {140, 2, 4, 800}},
        {"sudden_death", {40, 4, 0, 0}},  {"ui_whoosh", {160, 1, 2, 700}},   {"backflip", {40, 4, 0, 0}},
        {"death_pop", {120, 1, 0, 0}},    {"victory_cheer", {40, 4, 0, 0}},  {"bark_hurt", {110, 1, 2, 700}},
        {"bark_fire", {40, 4, 0, 0}},     {"bark_victory", {40, 4, 0, 0}},   {"splash_big", {90, 2, 0, 0}},
    };
    for (const Row& r : rows)
        if (r.key == key) return r.limits;
    // Unlisted keys, the voice lines among them, get the defaults: a 40 ms gap, four voices and no
    // burst cap.
    return SfxLimits{};
}

std::string AudioBus::bus_for(std::string_view key) {
    // "ui_click" and "voice_fire_3" go to UI, "bark_fire" to SFX.
    return starts_with(key, "ui_") || starts_with(key, "voice_") ? "UI" : "SFX";
}

const std::vector<std::string>& AudioBus::effect_keys() {
    // The keys double as file names: register_streams loads "explode" from explode.wav in the
    // effects folder, so a new key needs a file of the same name.
    static const std::vector<std::string> keys = {
        "explode",   "shoot",      "jump",         "ui_click",  "splash",   "hurt",          "turn",
        "crate",     "charge_tick", "fuse",        "wind_howl", "crate_land", "sudden_death", "ui_whoosh",
        "backflip",  "death_pop",  "victory_cheer", "bark_hurt", "bark_fire", "bark_victory", "splash_big",
    };
    return keys;
}

const std::vector<std::string>& AudioBus::voice_keys() {
    static const std::vector<std::string> keys = [] {
        // Each pair is an event and its number of recordings, counted from 1: {"fire", 12} yields
        // voice_fire_1 to voice_fire_12. These too are file names, and since every line is its own
        // key, the gap between plays is kept per line and not per event.
        const std::pair<const char*, int> events[] = {{"fire", 12}, {"hurt", 10},  {"victory", 8}, {"drown", 6},
                                                      {"death", 10}, {"ready", 6}, {"miss", 6}};
        std::vector<std::string> out;
        for (const auto& [event, count] : events)
            for (int i = 1; i <= count; ++i) out.push_back(std::string("voice_") + event + "_" + std::to_string(i));
        return out;
    }();
    return keys;
}

// --- page scripts ---

namespace audio_page_script {

std::string format_pitch(double pitch) {
    // Must come before the clamp, which lets NaN through and would put the bare word nan into the
    // script. Infinity also becomes 0.5 here, while a finite 3.0 is clamped and printed as
    // "2.0000".
    if (!std::isfinite(pitch)) pitch = AudioBus::PAGE_PITCH_MIN;
    pitch = std::clamp(pitch, AudioBus::PAGE_PITCH_MIN, AudioBus::PAGE_PITCH_MAX);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", pitch);
    return buf;
}

std::string music_play(std::string_view key) {
    // The key lands inside a quoted script string, hence clean_script_key. A page without the
    // music object makes the script do nothing.
    return "(function(){try{if(typeof ZORPS_htmlMusic!=='undefined'&&ZORPS_htmlMusic&&ZORPS_htmlMusic.play)"
           "{ZORPS_htmlMusic.play('" +
           clean_script_key(key) + "');}}catch(e){}})();";
}

std::string music_stop() {
    return "(function(){try{if(typeof ZORPS_htmlMusic!=='undefined'&&ZORPS_htmlMusic&&ZORPS_htmlMusic.stop)"
           "{ZORPS_htmlMusic.stop();}}catch(e){}})();";
}

std::string sfx_play(std::string_view key, double pitch) {
    return "(function(){try{var s=" + page_object("ZORPS_htmlSfx") + ";if(s&&s.play){s.play('" + clean_script_key(key) +
           "'," + format_pitch(pitch) +
           ");}else{console.warn('ZORPS_htmlSfx missing');}}catch(e){console.warn('ZORPS sfx',e);}})();";
}

std::string sfx_stop_key(std::string_view key) {
    // A page object without stopKey gets a plain stop() instead, which names no key.
    return "(function(){try{var s=" + page_object("ZORPS_htmlSfx") + ";if(s){if(s.stopKey){s.stopKey('" +
           clean_script_key(key) + "');}else if(s.stop){s.stop();}}}catch(e){}})();";
}

std::string sfx_stop_all() {
    return "(function(){try{var s=" + page_object("ZORPS_htmlSfx") + ";if(s&&s.stop){s.stop();}}catch(e){}})();";
}

std::string unlock_attempt() {
    // The page's own unlock function wins when there is one. Otherwise the context is resumed and
    // a silent buffer a twentieth of a second long is played (2205 samples at 44100 Hz), since
    // browsers may hold audio back until a sound is started from a user gesture.
    return std::string("(function(){try{if(typeof ZORPS_unlockAudio==='function'){ZORPS_unlockAudio();return;}"
                       "var c=") +
           AUDIO_CONTEXT +
           ";if(!c)return;if(c.resume)c.resume();var r=c.sampleRate||44100;"
           "var b=c.createBuffer(1,Math.max(1,Math.floor(r/20)),r);var s=c.createBufferSource();s.buffer=b;"
           "var g=c.createGain();g.gain.value=0.001;s.connect(g);g.connect(c.destination);s.start(0);"
           "}catch(e){}})();";
}

std::string context_state() {
    // Gives '' when there is no context or the lookup throws, which audio_context_running() reads
    // as not running.
    return std::string("(function(){try{var c=") + AUDIO_CONTEXT +
           ";return (c&&c.state)?String(c.state):'';}catch(e){return '';}})()";
}

}  // namespace audio_page_script

// --- life ---

AudioBus::AudioBus() : Node(NAME) {}
AudioBus::~AudioBus() = default;

void AudioBus::ready() {
    SceneTree* t = tree();
    AudioServer& server = t->extension<AudioServer>();
    // The buses come first because the players created below are assigned to them by name; each
    // sends to the master bus, so the master volume acts on all three.
    for (const char* bus : {"Music", "SFX", "UI"}) {
        const int index = server.add_bus(bus);
        server.set_bus_send(index, AudioServer::MASTER);
    }
    if (is_web()) {
        // Browsers let audio start only after a user gesture, so presses of a mouse button, key,
        // touch or joypad button each try to unlock it. Releases, pointer moves and key repeats do
        // not count.
        t->extension<InputMap>().event_seen.connect(handle(), [this](const InputEvent& e) {
            using T = InputEvent::Type;
            const bool gesture = (e.type == T::MouseButton && e.pressed) || (e.type == T::Key && e.pressed && !e.echo) ||
                                 (e.type == T::Touch && e.pressed) || (e.type == T::JoyButton && e.pressed);
            if (gesture) unlock_web_audio();
        });
    }
    _music = server.create_player("Music");
    for (VoiceSlot& v : _voices) {
        v.player = server.create_player("SFX");
        // The handler keeps this pointer for later; it stays valid because _voices is a fixed
        // array inside the node, whose elements do not move.
        VoiceSlot* slot = &v;
        // Ends by itself: the voice is free again, its stream stays.
        v.player->finished.connect(handle(), [slot] {
            slot->start_msec = 0;
            slot->end_msec = 0;
            slot->key.clear();
        });
    }
    register_streams();
    _apply_volumes();
}

void AudioBus::register_streams() {
    AudioServer& server = tree()->extension<AudioServer>();
    auto load = [&](const std::string& relative) -> std::shared_ptr<AudioStream> {
        // A file that cannot be found gives null, and its key then stays out of the map, so a
        // request for it is dropped without an error.
        const auto path = resolve_resource(relative);
        return path ? server.load(path->string()) : nullptr;
    };
    // Music nobody hears is not worth decoding (nor the warnings for formats the silent device
    // cannot read); effects still load, since their lengths time the voice limits.
    const bool music = server.has_sound_device();
    if (music && is_web()) {
        // The page's build prefers WAV for the four themes and stings.
        for (const MusicEntry& m : music_table()) {
            if (!m.web_wav_first) continue;
            for (const char* file : m.files) {
                if (!std::string_view(file).ends_with(".wav")) continue;
                // A theme whose .wav does not load is left out here, and the loop below falls back
                // to its listed files.
                if (auto s = load(std::string(MUSIC_DIR) + file)) {
                    s->set_loop(m.loop);
                    _music_streams[m.key] = s;
                }
            }
        }
    }
    for (const MusicEntry& m : music_table()) {
        // Skips themes the web pass has already filled, and all music when there is no sound
        // device.
        if (!music || _music_streams.count(m.key)) continue;
        for (const char* file : m.files) {
            if (auto s = load(std::string(MUSIC_DIR) + file)) {
                s->set_loop(m.loop);
                _music_streams[m.key] = s;
                // The first file that loads wins: menu_theme.wav is tried only when menu_theme.mp3
                // fails.
                break;
            }
        }
    }
    for (const std::string& key : effect_keys()) {
        if (auto s = load(SFX_DIR + key + ".wav")) {
            s->set_loop(false);
            _sfx_streams[key] = s;
        }
    }
    for (const std::string& key : voice_keys()) {
        if (auto s = load(VOICE_DIR + key + ".wav")) {
            s->set_loop(false);
            _sfx_streams[key] = s;
        }
    }
}

void AudioBus::set_sfx_stream(const std::string& key, std::shared_ptr<AudioStream> stream) {
    if (!stream) {
        _sfx_streams.erase(key);
        return;
    }
    // Effects must end by themselves, since the voice bookkeeping counts on a finite length. The
    // flag is set on the caller's own stream object, because the pointer is shared.
    stream->set_loop(false);
    _sfx_streams[key] = std::move(stream);
}

void AudioBus::set_music_stream(const std::string& key, std::shared_ptr<AudioStream> stream, bool loop) {
    if (!stream) {
        _music_streams.erase(key);
        return;
    }
    stream->set_loop(loop);
    _music_streams[key] = std::move(stream);
}

std::int64_t AudioBus::now_msec() const {
    // A clock that has been set wins over the tree's; with neither, time stands at 0. Gaps, bursts
    // and voice ages all use this one source.
    if (_clock) return _clock();
    const SceneTree* t = tree();
    return t ? static_cast<std::int64_t>(t->now_msec()) : 0;
}

bool AudioBus::is_web() const {
    const PageScripts* p = page();
    return p && p->is_web();
}

PageScripts* AudioBus::page() const {
    // Null outside the tree, so callers must test it; is_web() is then false as well.
    SceneTree* t = tree();
    return t ? &t->extension<PageHost>().page() : nullptr;
}

Settings* AudioBus::settings() const {
    // Looked up at each call instead of being stored, and null outside the tree, in which case
    // _apply_volumes uses its own defaults.
    SceneTree* t = tree();
    return t ? t->root().get_node<Settings>(std::string(Settings::NAME)) : nullptr;
}

void AudioBus::process(double dt) {
    if (_duck_left > 0.0) {
        _duck_left = std::max(0.0, _duck_left - dt);
        // Restores the music once, on the frame the duck runs out. The time left must already be 0
        // here, or _apply_volumes would still apply the ducked factor.
        if (_duck_left <= 0.0) _apply_volumes();
    }
    _reap_clock += dt;
    // Frees overdue voices even when no new effect is requested; play_sfx reaps for itself.
    if (_reap_clock >= REAP_EVERY_SEC) {
        _reap_clock = 0.0;
        reap(now_msec());
    }
}

// --- music ---

void AudioBus::play_music(const std::string& key) {
    // Set before the unlock below, because nudge_playback sends this key to the page once audio
    // runs. It is kept even when no stream is registered under it.
    _music_key = key;
    const bool web = is_web();
    if (web) {
        page_music_play(key);
        unlock_web_audio();
    }
    auto it = _music_streams.find(key);
    if (it == _music_streams.end() || !_music) return;
    _music->stop();
    _music->set_stream(it->second);
    // On the web the page makes the sound, so the local player only holds the stream, muted, and
    // is not started.
    _music->set_volume_db(web ? -80.0 : 0.0);
    _apply_volumes();
    if (!web) _music->play(0.0);
}

void AudioBus::stop_music() {
    if (_music) _music->stop();
    // Cleared so that a later unlock does not start the stopped music again.
    _music_key.clear();
    if (is_web()) page_music_stop();
}

// --- effects ---

void AudioBus::play_sfx(const std::string& key, double pitch_scale) {
    // A pitch of zero, below or not a number would stall or reverse a voice.
    if (!std::isfinite(pitch_scale) || pitch_scale < MIN_SFX_PITCH) pitch_scale = MIN_SFX_PITCH;
    const std::int64_t now = now_msec();
    // Voices past their planned end are freed first, so they do not count against the limits
    // below.
    reap(now);

    const SfxLimits lim = limits_for(key);
    if (lim.gap_msec > 0) {
        auto last = _last_play.find(key);
        // A request refused here leaves _last_play and the burst count alone, so a stream of rapid
        // requests does not push the next allowed play further away.
        if (last != _last_play.end() && now - last->second < lim.gap_msec) return;
    }
    if (lim.burst_max > 0) {
        // The window opens at the first counted play and does not slide. For explode, a window
        // opened at 0 still holds at 900 and is replaced by a new one at 901.
        auto [it, fresh] = _bursts.try_emplace(key, Burst{now, 0});
        Burst& b = it->second;
        if (now - b.start > lim.burst_window_msec) b = Burst{now, 0};
        if (b.count >= lim.burst_max) return;
        ++b.count;
    }
    // Stamped before the voice checks, so a request dropped further down, for want of a stream or
    // a voice, still starts the gap and uses up a burst place.
    _last_play[key] = now;

    // The page has its own players, so the voice cap and the pool below are not used on the web.
    if (is_web()) {
        unlock_web_audio();
        page_sfx_play(key, pitch_scale);
        return;
    }
    auto stream_it = _sfx_streams.find(key);
    if (stream_it == _sfx_streams.end()) return;
    const std::shared_ptr<AudioStream>& stream = stream_it->second;

    int same = 0;
    int busy = 0;
    for (const VoiceSlot& v : _voices) {
        if (!v.player || !v.player->is_playing()) continue;
        ++busy;
        if (v.key == key) ++same;
    }
    // The cap counts only voices of this key that are really playing: with shoot at 3, a fourth
    // overlapping shot is dropped, not swapped for an older one.
    if (same >= lim.max_concurrent) return;
    // An explosion does not take a voice from another sound when all twelve are busy.
    if (busy == SFX_POOL && key == "explode") return;

    const int planned = planned_length_msec(key, *stream, pitch_scale);
    VoiceSlot* v = take_voice(key, now);
    if (!v) return;
    // The chosen voice may still be playing another sound, so it is stopped before its bus, stream
    // and pitch change.
    v->player->stop();
    v->player->set_bus(bus_for(key));
    stream->set_loop(false);
    v->player->set_stream(stream);
    v->player->set_pitch_scale(pitch_scale);
    v->player->set_volume_db(0.0);
    // 0 marks a free voice, so a sound started at the clock's first millisecond still counts as busy.
    v->start_msec = std::max<std::int64_t>(now, 1);
    // reap() stops the voice at this time even if the sound has not finished by itself.
    v->end_msec = v->start_msec + planned;
    v->key = key;
    v->player->play(0.0);
}

int AudioBus::planned_length_msec(const std::string& key, const AudioStream& stream, double pitch) const {
    const double length = stream.length();
    // A higher pitch shortens the sound: 0.5 s at pitch 2.0 takes 0.25 s. Streams that report
    // almost no length are taken as 0.35 s.
    const double seconds = length <= 0.01 ? 0.35 : length / std::max(MIN_SFX_PITCH, pitch);
    const double whole = std::floor(seconds * 1000.0);
    // Adds 40 ms of slack and keeps the result within 80 to 2500 ms, so the 0.25 s sound above
    // gets 290 ms.
    int ms = static_cast<int>(std::clamp(whole + 40.0, 80.0, 2500.0));
    // Caps an explosion at 340 + 40 = 380 ms, however long its file is, so its single voice is
    // free again soon after the gap has passed.
    if (key == "explode") ms = std::min(ms, limits_for("explode").gap_msec + 40);
    if (key == "ui_whoosh") ms = std::min(ms, 200);
    return ms;
}

AudioBus::VoiceSlot* AudioBus::take_voice(const std::string& key, std::int64_t now) {
    reap(now);
    // Voices are chosen in this order: an idle one, the oldest with the same key, then the oldest
    // of all. With the pool full and two shots playing, a third shot restarts the older of them.
    for (VoiceSlot& v : _voices)
        if (!v.player->is_playing()) return &v;
    VoiceSlot* same = nullptr;
    for (VoiceSlot& v : _voices)
        if (v.key == key && (!same || v.start_msec < same->start_msec)) same = &v;
    if (same) return same;
    if (key == "explode") return nullptr;
    VoiceSlot* oldest = &_voices[0];
    for (VoiceSlot& v : _voices)
        if (v.start_msec < oldest->start_msec) oldest = &v;
    // A start time of 0 on a playing voice says nothing about its age, so the choice goes round
    // the pool by turns instead.
    if (oldest->start_msec == 0) {
        oldest = &_voices[static_cast<std::size_t>(_rotate % SFX_POOL)];
        ++_rotate;
    }
    return oldest;
}

void AudioBus::free_voice(VoiceSlot& v) {
    if (v.player) {
        v.player->stop();
        v.player->set_stream(nullptr);
    }
    // A start time of 0 is what marks the voice as free, and reap() skips it from then on.
    v.start_msec = 0;
    v.end_msec = 0;
    v.key.clear();
}

void AudioBus::reap(std::int64_t now) {
    for (VoiceSlot& v : _voices) {
        if (v.start_msec == 0) continue;
        const bool ended = v.end_msec != 0 && now >= v.end_msec;
        const std::int64_t age = now - v.start_msec;
        // Planned lengths do not exceed 2500 ms, so a voice older than that is also past its end.
        // It means that no reap came by in time, and it is logged for that reason.
        const bool stuck = age > STUCK_VOICE_MSEC;
        if (!ended && !stuck) continue;
        if (stuck) {
            engine_log(LogLevel::Warning, "sfx",
                       "force-stop stuck voice key=" + v.key + " age=" + std::to_string(age) + "ms");
        }
        free_voice(v);
    }
}

void AudioBus::stop_all_sfx() {
    for (VoiceSlot& v : _voices) free_voice(v);
    // Only the burst counts are forgotten. The gaps stay, so an explosion asked for within 340 ms
    // of the last one is still refused.
    _bursts.clear();
    if (is_web()) page_sfx_stop_all();
}

void AudioBus::stop_sfx_key(const std::string& key) {
    for (VoiceSlot& v : _voices)
        if (v.key == key) free_voice(v);
    // Unlike stop_all_sfx, this also drops the key's last play time, so the same effect may start
    // again at once.
    _bursts.erase(key);
    _last_play.erase(key);
    if (is_web()) page_sfx_stop_key(key);
}

void AudioBus::cut_sticky_combat_sfx() {
    for (std::string_view key : STICKY_COMBAT_SFX) stop_sfx_key(std::string(key));
}

void AudioBus::silence_after_strike(double delay_sec) {
    SceneTree* t = tree();
    if (!t) return;
    // An infinite delay would never fire, so it becomes 0.4 s, which is also the shortest wait:
    // 0.1 waits 0.4.
    if (!std::isfinite(delay_sec)) delay_sec = 0.4;
    // The cut goes by key when the timer fires, so it also stops sounds of those keys that began
    // during the wait.
    t->create_timer(*this, std::max(0.4, delay_sec), [this] { cut_sticky_combat_sfx(); });
}

// --- volumes ---

void AudioBus::duck_music(double amount, double seconds) {
    if (!std::isfinite(seconds)) seconds = 0.0;
    // A shorter duck does not cut a longer one short, and none lasts beyond 0.85 s: with 0.6 s
    // left, a request for 0.4 keeps 0.6.
    _duck_left = std::min(MAX_DUCK_SEC, std::max(_duck_left, seconds));
    _apply_volumes(amount);
}

void AudioBus::_apply_volumes(double duck_mul) {
    SceneTree* t = tree();
    if (!t) return;
    const Settings* s = settings();
    const double master = s ? s->master_volume : 1.0;
    const double music = s ? s->music_volume : 0.8;
    const double sfx = s ? s->sfx_volume : 1.0;
    if (!std::isfinite(duck_mul)) duck_mul = 1.0;
    double music_gain = music * std::clamp(duck_mul, 0.05, 1.0);
    // Keeps the music down when a plain call, such as a settings change, comes during a duck. With
    // music at 0.8, duck_music(0.4) gives 0.32, a plain call during it 0.36, and the end of the
    // duck 0.8 again. A call with its own amount does not get the factor on top.
    if (_duck_left > 0.0 && duck_mul >= 0.99) music_gain *= DUCKED_MUSIC_FACTOR;

    AudioServer& server = t->extension<AudioServer>();
    auto set = [&](const char* bus, double gain) {
        const int index = server.bus_index(bus);
        // Buses are found by name at each call, and one with a negative index is skipped.
        if (index >= 0) server.set_bus_volume_db(index, linear_to_db(gain));
    };
    set(AudioServer::MASTER, master);
    set("Music", music_gain);
    set("SFX", sfx);
    set("UI", sfx);
}

// --- browser page ---

void AudioBus::page_eval(const std::string& script) {
    // Does nothing outside the tree.
    if (PageScripts* p = page()) p->eval(script);
}
void AudioBus::page_music_play(const std::string& key) { page_eval(audio_page_script::music_play(key)); }
void AudioBus::page_music_stop() { page_eval(audio_page_script::music_stop()); }
void AudioBus::page_sfx_play(const std::string& key, double pitch) { page_eval(audio_page_script::sfx_play(key, pitch)); }
void AudioBus::page_sfx_stop_key(const std::string& key) { page_eval(audio_page_script::sfx_stop_key(key)); }
void AudioBus::page_sfx_stop_all() { page_eval(audio_page_script::sfx_stop_all()); }
void AudioBus::unlock_attempt() { page_eval(audio_page_script::unlock_attempt()); }

bool AudioBus::audio_context_running() {
    PageScripts* p = page();
    if (!p) return false;
    const auto state = p->eval(audio_page_script::context_state());
    return state && *state == "running";
}

bool AudioBus::is_web_audio_running() {
    if (!is_web()) return true;
    return audio_context_running();
}

void AudioBus::unlock_web_audio() {
    if (!is_web()) {
        // Outside the web build there is nothing to wait for, so audio counts as unlocked at once.
        _unlocked = true;
        return;
    }
    unlock_attempt();
    // Resuming a context is asynchronous, so the state may not read "running" right after the
    // attempt; the loop below covers that delay.
    if (audio_context_running()) {
        finish_unlock();
        return;
    }
    // Once audio has run, a context that is not running now gets a nudge but no new retry loop.
    if (_unlocked) {
        nudge_playback();
        return;
    }
    // One loop at a time: gestures and effects may call this many times while it waits.
    if (_polling) return;
    _polling = true;
    start(unlock_retry_loop(++_poll_generation));
}

Task<void> AudioBus::unlock_retry_loop(std::uint64_t generation) {
    for (int i = 0; i < UNLOCK_RETRIES; ++i) {
        // 40 tries 0.05 s apart give the browser about two seconds.
        co_await wait_seconds(*tree(), UNLOCK_RETRY_SEC);
        // Unlocked meanwhile (a gesture found audio running): this loop has nothing left to do.
        if (generation != _poll_generation || !_polling) co_return;
        unlock_attempt();
        if (audio_context_running()) {
            finish_unlock();
            co_return;
        }
    }
    // Lets the next gesture or play request start a new loop.
    _polling = false;
    engine_log(LogLevel::Warning, "audio", "web AudioContext still not running after unlock attempts");
}

void AudioBus::finish_unlock() {
    // While the context runs, this is reached again with each gesture or play request, and only
    // the first time is logged.
    const bool was = _unlocked;
    _unlocked = true;
    _polling = false;
    nudge_playback();
    if (!was) engine_log(LogLevel::Info, "audio", "web AudioContext running \xE2\x80\x94 playback nudged");
}

void AudioBus::nudge_playback() {
    if (Settings* s = settings()) {
        if (s->master_volume <= 0.001) s->master_volume = 1.0;
        if (s->music_volume <= 0.001) s->music_volume = 0.85;
        if (s->sfx_volume <= 0.001) s->sfx_volume = 1.0;
    }
    _apply_volumes();
    // Repeats the current music request, since one made before the context ran may have gone
    // unheard. The page can therefore receive the same key many times.
    if (!_music_key.empty()) page_music_play(_music_key);
}

}  // namespace zorps
