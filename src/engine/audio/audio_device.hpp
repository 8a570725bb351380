#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_stream.hpp"

namespace zorps {

class AudioServer;

// What a player was asked to play, as a back end hears of it.
struct AudioVoiceNotice {
    int voice = 0;            // the player's id
    std::string stream;       // the stream's name (its file), "" without a stream
    std::string bus;
    double volume_db = 0.0;
    double pitch_scale = 1.0;
    bool loop = false;
    double time = 0.0;        // the server's clock, seconds
};

// A sound output behind the audio server. A pulling device (the sound card) calls
// AudioServer::mix from its own thread; a device that does not pull lets the server advance
// playback by the frame clock, so headless runs end sounds at the same game times.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual const char* name() const = 0;
    // Starts output; false when the device cannot run (the server then falls back to silence).
    virtual bool open(AudioServer& server) = 0;
    // Stops output; after it returns, mix is never called again.
    virtual void close() = 0;
    virtual bool pulls() const = 0;

    // Decoding of formats beyond WAV (MP3); null when this back end has none.
    virtual std::shared_ptr<AudioStream> decode_file(const std::string& /*path*/) { return nullptr; }

    // Main-thread notices of every start and stop.
    virtual void voice_started(const AudioVoiceNotice& /*n*/) {}
    virtual void voice_stopped(const AudioVoiceNotice& /*n*/, bool /*ended_by_itself*/) {}
};

}  // namespace zorps
