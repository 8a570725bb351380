#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

namespace detail {
struct AudioCore;
struct AudioVoiceState;
}  // namespace detail

// One stream player of the audio server (AudioServer::create_player). Plays one stream at a
// time on a bus, with its own volume and pitch factor. `finished` is raised on the main loop
// when a sound ends by itself (never for stop() or a looping stream). Safe to keep after the
// server is gone: it then plays nothing.
class AudioPlayer {
public:
    static constexpr double MIN_PITCH_SCALE = 0.01;
    static constexpr double MAX_PITCH_SCALE = 16.0;

    AudioPlayer(std::shared_ptr<detail::AudioCore> core, std::shared_ptr<detail::AudioVoiceState> voice);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    int id() const;

    // Changing the stream stops what plays.
    void set_stream(std::shared_ptr<AudioStream> stream);
    std::shared_ptr<AudioStream> stream() const;
    // A bus the server lacks plays on its first bus.
    void set_bus(const std::string& bus);
    std::string bus() const;
    void set_volume_db(double db);
    double volume_db() const;
    // Speed and pitch together; held to [MIN_PITCH_SCALE, MAX_PITCH_SCALE], and a value that is not
    // a positive finite number becomes MIN_PITCH_SCALE.
    void set_pitch_scale(double pitch);
    double pitch_scale() const;

    // Starts the stream from `from_seconds` (restarts when playing). Nothing without a stream.
    void play(double from_seconds = 0.0);
    void stop();
    bool is_playing() const;
    // Seconds into the stream.
    double playback_position() const;

    Signal<> finished;

private:
    void notify_stop_locked(bool ended_by_itself);

    std::shared_ptr<detail::AudioCore> _core;
    std::shared_ptr<detail::AudioVoiceState> _voice;
};

}  // namespace zorps
