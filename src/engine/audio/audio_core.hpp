#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"

namespace zorps {

class AudioDevice;
class AudioPlayer;

namespace detail {

// Internal to the audio module: the state the mixing thread and the main loop share, always
// touched under `mutex`.
struct AudioBusState {
    std::string name;
    double volume_db = 0.0;
    std::string send;  // "" for the first bus
};

struct AudioVoiceState {
    int id = 0;
    std::shared_ptr<AudioStream> stream;
    std::string bus;
    double volume_db = 0.0;
    double pitch = 1.0;
    bool playing = false;
    double position = 0.0;  // in source frames
    bool ended = false;     // reached its end by itself; the notice is still to be raised
    AudioPlayer* owner = nullptr;
};

struct AudioCore {
    std::mutex mutex;
    std::vector<AudioBusState> buses;
    std::vector<std::shared_ptr<AudioVoiceState>> voices;
    AudioDevice* device = nullptr;  // null once the server is gone
    double time = 0.0;
    int next_id = 1;

    int bus_index_locked(const std::string& name) const;
    double bus_gain_locked(int bus) const;
    // Moves a voice on by `frames` source frames; true when it reached its end.
    static bool advance_voice(AudioVoiceState& v, double frames);
};

}  // namespace detail
}  // namespace zorps
