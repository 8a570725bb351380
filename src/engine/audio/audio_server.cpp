/*
 * Owns the buses, the voice list and the output device, and moves sounds forward in one of two
 * ways. A pulling device calls mix from its own thread, which renders the voices and advances
 * them; for other devices advance moves them by the frame time. Either way a finished voice is
 * only flagged, and advance raises its signal later on the main loop. The state shared by the
 * threads and the players sits in the core under one mutex, and methods ending in _locked expect
 * the caller to hold it.
 */
#include "engine/audio/audio_server.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_core.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/core/log.hpp"

namespace zorps {

namespace detail {

int AudioCore::bus_index_locked(const std::string& name) const {
    for (std::size_t i = 0; i < buses.size(); ++i)
        if (buses[i].name == name) return static_cast<int>(i);
    return -1;
}

// Multiplies the volumes along the send chain up to the first bus: a bus at -6 dB sending to a
// first bus at -6 dB gives about 0.5 * 0.5 = 0.25.
double AudioCore::bus_gain_locked(int bus) const {
    double gain = 1.0;
    // Each bus is visited once at most, so a send loop cannot spin.
    for (std::size_t hops = 0; bus >= 0 && hops <= buses.size(); ++hops) {
        const AudioBusState& b = buses[static_cast<std::size_t>(bus)];
        gain *= db_to_linear(b.volume_db);
        if (bus == 0 || b.send.empty()) break;
        const int next = bus_index_locked(b.send);
        // A send to an unknown bus or to itself goes on to the first bus.
        bus = next >= 0 && next != bus ? next : 0;
    }
    return gain;
}

// With 100 frames, a voice at 98 moved by 5 reaches 103: a looping stream wraps to 3, any other
// stops at 100 and returns true. No stream or an empty one counts as ended, even when it loops.
bool AudioCore::advance_voice(AudioVoiceState& v, double frames) {
    const double count = v.stream ? static_cast<double>(v.stream->frame_count()) : 0.0;
    if (count <= 0.0) return true;
    v.position += frames;
    if (v.position < count) return false;
    if (v.stream->loop()) {
        v.position = std::fmod(v.position, count);
        return false;
    }
    v.position = count;
    return true;
}

}  // namespace detail

AudioServer::AudioServer() : _core(std::make_shared<detail::AudioCore>()) {
    _core->buses.push_back({MASTER, 0.0, ""});
    set_device(std::make_unique<NullAudioDevice>());
    // set_device counts the silent device as a working one if it opens, so the flag is put back
    // here.
    _has_sound_device = false;
}

AudioServer::~AudioServer() {
    // Closed before the lock is taken, because a mix still running needs the same mutex to finish.
    // Players may live on with the shared core, and the null device tells them the server is gone.
    if (_device) _device->close();
    std::lock_guard lock(_core->mutex);
    _core->device = nullptr;
}

// The old device is closed, then taken out of the core, and only then destroyed, so no player can
// notify a dead one. A null or failing device is replaced by the silent one, so _device is set
// again on return.
AudioDevice* AudioServer::set_device(std::unique_ptr<AudioDevice> device) {
    if (_device) _device->close();
    {
        std::lock_guard lock(_core->mutex);
        _core->device = nullptr;
    }
    _device.reset();
    _has_sound_device = device && device->open(*this);
    if (!_has_sound_device) {
        if (device) engine_log(LogLevel::Warning, "audio", std::string("cannot open audio device ") + device->name());
        device = std::make_unique<NullAudioDevice>();
        device->open(*this);
    }
    _device = std::move(device);
    std::lock_guard lock(_core->mutex);
    _core->device = _device.get();
    return _device.get();
}

int AudioServer::bus_count() const {
    std::lock_guard lock(_core->mutex);
    return static_cast<int>(_core->buses.size());
}

int AudioServer::bus_index(std::string_view name) const {
    std::lock_guard lock(_core->mutex);
    return _core->bus_index_locked(std::string(name));
}

std::string AudioServer::bus_name(int bus) const {
    std::lock_guard lock(_core->mutex);
    if (bus < 0 || bus >= static_cast<int>(_core->buses.size())) return {};
    return _core->buses[static_cast<std::size_t>(bus)].name;
}

int AudioServer::add_bus(const std::string& name) {
    std::lock_guard lock(_core->mutex);
    const int found = _core->bus_index_locked(name);
    // Adding a name that exists returns its index and leaves its volume and send alone.
    if (found >= 0) return found;
    _core->buses.push_back({name, 0.0, MASTER});
    return static_cast<int>(_core->buses.size()) - 1;
}

void AudioServer::set_bus_send(int bus, const std::string& target) {
    std::lock_guard lock(_core->mutex);
    // The first bus is the end of every chain, so its send cannot be set.
    if (bus <= 0 || bus >= static_cast<int>(_core->buses.size())) return;
    auto& b = _core->buses[static_cast<std::size_t>(bus)];
    const int t = _core->bus_index_locked(target);
    b.send = (t < 0 || t == bus) ? std::string(MASTER) : target;
}

std::string AudioServer::bus_send(int bus) const {
    std::lock_guard lock(_core->mutex);
    if (bus < 0 || bus >= static_cast<int>(_core->buses.size())) return {};
    return _core->buses[static_cast<std::size_t>(bus)].send;
}

void AudioServer::set_bus_volume_db(int bus, double db) {
    // A NaN keeps the old volume, since it would spread into every sample mixed through this bus.
    if (std::isnan(db)) return;
    std::lock_guard lock(_core->mutex);
    if (bus < 0 || bus >= static_cast<int>(_core->buses.size())) return;
    _core->buses[static_cast<std::size_t>(bus)].volume_db = db;
}

double AudioServer::bus_volume_db(int bus) const {
    std::lock_guard lock(_core->mutex);
    if (bus < 0 || bus >= static_cast<int>(_core->buses.size())) return 0.0;
    return _core->buses[static_cast<std::size_t>(bus)].volume_db;
}

double AudioServer::bus_gain(int bus) const {
    std::lock_guard lock(_core->mutex);
    if (bus < 0 || bus >= static_cast<int>(_core->buses.size())) return 0.0;
    return _core->bus_gain_locked(bus);
}

// The first four bytes choose the decoder, not the file extension: RIFF goes to the WAV reader,
// the rest to the device. A missing file gives null without a warning, a failed decode gives null
// with one.
std::shared_ptr<AudioStream> AudioServer::load(const std::string& path) const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    bool riff = false;
    {
        std::ifstream in(path, std::ios::binary);
        char magic[4] = {};
        riff = in.read(magic, 4) && std::memcmp(magic, "RIFF", 4) == 0;
    }
    std::string error;
    std::shared_ptr<AudioStream> stream = riff ? load_wav_file(path, &error) : _device->decode_file(path);
    if (!stream) {
        engine_log(LogLevel::Warning, "audio",
                   "cannot decode " + path + (error.empty() ? std::string(" (no decoder)") : ": " + error));
    }
    return stream;
}

std::unique_ptr<AudioPlayer> AudioServer::create_player(const std::string& bus) {
    auto voice = std::make_shared<detail::AudioVoiceState>();
    voice->bus = bus;
    {
        std::lock_guard lock(_core->mutex);
        voice->id = _core->next_id++;
        // The voice is listed before it has an owner. That does no harm, since it is not playing
        // yet and mix passes over it.
        _core->voices.push_back(voice);
    }
    return std::make_unique<AudioPlayer>(_core, voice);
}

double AudioServer::time() const {
    std::lock_guard lock(_core->mutex);
    return _core->time;
}

void AudioServer::frame_step(SceneTree& /*tree*/, double dt) { advance(dt); }

void AudioServer::advance(double dt) {
    // A bad time step counts as zero, so ends that are already flagged still get announced.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    std::vector<int> ended;
    {
        std::lock_guard lock(_core->mutex);
        _core->time += dt;
        // A pulling device has moved the voices in mix; moving them here as well would play them
        // at double speed.
        const bool simulate = !_device->pulls();
        for (const auto& v : _core->voices) {
            if (simulate && v->playing && v->stream &&
                detail::AudioCore::advance_voice(*v, dt * v->pitch * v->stream->sample_rate())) {
                v->playing = false;
                v->ended = true;
            }
            // Collects the voices that mix flagged on its thread as well as those that ended just
            // now.
            if (v->ended) ended.push_back(v->id);
        }
    }
    // Listeners may free or start players: look each one up again before raising its notice.
    for (int id : ended) {
        AudioPlayer* owner = nullptr;
        {
            std::lock_guard lock(_core->mutex);
            for (const auto& v : _core->voices) {
                // An earlier listener may have stopped or restarted this voice, which clears the
                // flag, and then nothing is raised.
                if (v->id != id || !v->ended) continue;
                v->ended = false;
                owner = v->owner;
                AudioVoiceNotice n;
                n.voice = v->id;
                n.stream = v->stream ? v->stream->name() : std::string();
                n.bus = v->bus;
                n.volume_db = v->volume_db;
                n.pitch_scale = v->pitch;
                n.time = _core->time;
                if (_core->device) _core->device->voice_stopped(n, true);
            }
        }
        // Raised with the lock released, because a listener may well call play or stop, which take
        // it.
        if (owner) owner->finished.emit();
    }
}

// Writes `frames` stereo pairs, left then right, so `out` must hold twice that many floats. The
// lock is held for the whole block, and main-loop calls that need it wait that long.
void AudioServer::mix(float* out, int frames, int rate) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    if (rate <= 0) return;
    std::lock_guard lock(_core->mutex);
    std::vector<double> gains(_core->buses.size());
    // Worked out once per block, so the send chains are not walked again for each voice.
    for (std::size_t i = 0; i < gains.size(); ++i) gains[i] = _core->bus_gain_locked(static_cast<int>(i));

    for (const auto& vp : _core->voices) {
        detail::AudioVoiceState& v = *vp;
        if (!v.playing || !v.stream) continue;
        const AudioStream& s = *v.stream;
        const std::size_t count = s.frame_count();
        // Moving by zero frames checks the start position: past the end, a looping voice is
        // wrapped into range and any other ends here, before a sample outside the data is read.
        if (count == 0 || detail::AudioCore::advance_voice(v, 0.0)) {
            v.playing = false;
            v.ended = true;
            continue;
        }
        const int bus = std::max(0, _core->bus_index_locked(v.bus));
        const float gain = static_cast<float>(gains[static_cast<std::size_t>(bus)] * db_to_linear(v.volume_db));
        // Source frames per output frame: a 22050 Hz stream on a 44100 Hz device at pitch 1 moves
        // by 0.5.
        const double step = static_cast<double>(s.sample_rate()) / rate * v.pitch;
        const auto& data = s.samples();
        const int ch = s.channels();
        const bool loop = s.loop();
        constexpr float scale = 1.0f / 32768.0f;
        for (int f = 0; f < frames; ++f) {
            const auto i0 = static_cast<std::size_t>(v.position);
            // Blends the two nearest frames: position 10.25 takes 0.75 of frame 10 and 0.25 of
            // frame 11.
            const float frac = static_cast<float>(v.position - static_cast<double>(i0));
            std::size_t i1 = i0 + 1;
            // The last frame blends into the first when looping, else with itself.
            if (i1 >= count) i1 = loop ? 0 : i0;
            for (int c = 0; c < 2; ++c) {
                // Mono feeds both sides; with more than two channels only the first two are heard.
                const int sc = ch == 1 ? 0 : c;
                const float a = data[i0 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(sc)] * scale;
                const float b = data[i1 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(sc)] * scale;
                out[f * 2 + c] += (a + (b - a) * frac) * gain;
            }
            if (detail::AudioCore::advance_voice(v, step)) {
                v.playing = false;
                v.ended = true;
                break;
            }
        }
    }
    // Voices add up, so two at 0.8 and 0.7 reach 1.5 and are cut to 1.0.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace zorps
