/*
 * Controls one voice that the mixing thread may be reading at the same moment, so the voice's
 * changing state is touched only under the core's mutex. Starts and stops are reported to the
 * device from inside that lock. Since the mutex is not recursive, a device's handler must not call
 * back into a method that takes it.
 */
#include "engine/audio/audio_player.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_core.hpp"
#include "engine/audio/audio_device.hpp"

namespace zorps {

namespace {
// The caller holds the mutex. The notice copies the voice's values, so it stays valid after they
// change.
AudioVoiceNotice notice_of(const detail::AudioVoiceState& v, double time) {
    AudioVoiceNotice n;
    n.voice = v.id;
    n.stream = v.stream ? v.stream->name() : std::string();
    n.bus = v.bus;
    n.volume_db = v.volume_db;
    n.pitch_scale = v.pitch;
    n.loop = v.stream && v.stream->loop();
    n.time = time;
    return n;
}
}  // namespace

AudioPlayer::AudioPlayer(std::shared_ptr<detail::AudioCore> core, std::shared_ptr<detail::AudioVoiceState> voice)
    : _core(std::move(core)), _voice(std::move(voice)) {
    std::lock_guard lock(_core->mutex);
    _voice->owner = this;
}

// Taking the voice off the core's list ends its mixing, and clearing the owner keeps the server
// from raising `finished` on a dead player.
AudioPlayer::~AudioPlayer() {
    std::lock_guard lock(_core->mutex);
    if (_voice->playing) notify_stop_locked(false);
    _voice->playing = false;
    _voice->owner = nullptr;
    std::erase(_core->voices, _voice);
}

// Needs no lock: the server sets the id before the player exists, and it does not change
// afterwards.
int AudioPlayer::id() const { return _voice->id; }

void AudioPlayer::notify_stop_locked(bool ended_by_itself) {
    if (_core->device) _core->device->voice_stopped(notice_of(*_voice, _core->time), ended_by_itself);
}

void AudioPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    std::lock_guard lock(_core->mutex);
    // Reported before the swap, so that the notice names the old stream.
    if (_voice->playing) notify_stop_locked(false);
    _voice->playing = false;
    _voice->ended = false;
    _voice->position = 0.0;
    _voice->stream = std::move(stream);
}

std::shared_ptr<AudioStream> AudioPlayer::stream() const {
    std::lock_guard lock(_core->mutex);
    return _voice->stream;
}

void AudioPlayer::set_bus(const std::string& bus) {
    std::lock_guard lock(_core->mutex);
    _voice->bus = bus;
}

std::string AudioPlayer::bus() const {
    std::lock_guard lock(_core->mutex);
    return _voice->bus;
}

void AudioPlayer::set_volume_db(double db) {
    if (std::isnan(db)) db = 0.0;
    std::lock_guard lock(_core->mutex);
    _voice->volume_db = db;
}

double AudioPlayer::volume_db() const {
    std::lock_guard lock(_core->mutex);
    return _voice->volume_db;
}

void AudioPlayer::set_pitch_scale(double pitch) {
    // Infinity ends up at the minimum too, while a large finite value such as 100 is clamped to
    // 16.
    if (!std::isfinite(pitch) || pitch <= 0.0) pitch = MIN_PITCH_SCALE;
    pitch = std::clamp(pitch, MIN_PITCH_SCALE, MAX_PITCH_SCALE);
    std::lock_guard lock(_core->mutex);
    _voice->pitch = pitch;
}

double AudioPlayer::pitch_scale() const {
    std::lock_guard lock(_core->mutex);
    return _voice->pitch;
}

void AudioPlayer::play(double from_seconds) {
    // stream() takes the lock itself, so it has to be called before this method does.
    std::shared_ptr<AudioStream> stream = this->stream();
    if (!stream) return;
    // A device that mixes needs the samples: decode here on the main loop, not while mixing.
    bool mixes = false;
    {
        std::lock_guard lock(_core->mutex);
        mixes = _core->device && _core->device->pulls();
    }
    // Done without the lock, so a long decode does not hold up the mixing of other voices.
    if (mixes) stream->samples();
    std::lock_guard lock(_core->mutex);
    // The lock was released in between, so the stream is checked again.
    if (!_voice->stream) return;
    if (_voice->playing) notify_stop_locked(false);
    const double start = std::isfinite(from_seconds) ? std::max(0.0, from_seconds) : 0.0;
    // Positions count source frames: 0.5 s into a 44100 Hz stream is frame 22050.
    _voice->position = start * _voice->stream->sample_rate();
    _voice->ended = false;
    _voice->playing = true;
    if (_core->device) _core->device->voice_started(notice_of(*_voice, _core->time));
    // Starting past the end ends at the next step, as a stream of no length would.
}

void AudioPlayer::stop() {
    std::lock_guard lock(_core->mutex);
    if (_voice->playing) notify_stop_locked(false);
    _voice->playing = false;
    // Also drops an end that was reached but not yet announced, so `finished` is not raised after
    // a stop.
    _voice->ended = false;
}

bool AudioPlayer::is_playing() const {
    std::lock_guard lock(_core->mutex);
    return _voice->playing;
}

double AudioPlayer::playback_position() const {
    std::lock_guard lock(_core->mutex);
    if (!_voice->stream || _voice->stream->sample_rate() <= 0) return 0.0;
    return _voice->position / _voice->stream->sample_rate();
}

}  // namespace zorps
