#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/scene/tree_extension.hpp"

namespace zorps {

namespace detail {
struct AudioCore;
}

// The mixer of a tree (`tree.extension<AudioServer>()`): named buses that send into one another
// and end in the first bus, "Master"; players that play streams on them; our own mixing with
// per-voice volume and pitch (linear resampling) for devices that pull samples.
// Starts on a NullAudioDevice; the platform installs the sound card with set_device().
class AudioServer : public TreeExtension {
public:
    static constexpr const char* MASTER = "Master";

    AudioServer();
    ~AudioServer() override;
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // Opens the device and switches to it; a device that fails to open is replaced by a
    // NullAudioDevice. Returns the device now in use.
    AudioDevice* set_device(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() const { return *_device; }
    // False on the silent device the server starts on or falls back to: nobody hears a thing.
    bool has_sound_device() const { return _has_sound_device; }

    // --- buses ---
    int bus_count() const;
    // -1 when there is no such bus.
    int bus_index(std::string_view name) const;
    std::string bus_name(int bus) const;
    // Appends a bus sending into "Master", or returns the index of the existing one.
    int add_bus(const std::string& name);
    // The bus this one feeds; "Master" has none. A send to an unknown bus or to itself goes to "Master".
    void set_bus_send(int bus, const std::string& target);
    std::string bus_send(int bus) const;
    void set_bus_volume_db(int bus, double db);
    double bus_volume_db(int bus) const;
    // The linear gain a voice on this bus gets, through every bus it sends into.
    double bus_gain(int bus) const;

    // --- streams and players ---
    // Decodes a sound file: WAV ourselves, other formats through the device. Null when the file
    // is missing or cannot be decoded (logged when it exists).
    std::shared_ptr<AudioStream> load(const std::string& path) const;
    std::unique_ptr<AudioPlayer> create_player(const std::string& bus = MASTER);

    // Seconds of game time the server has seen (the frame clock).
    double time() const;

    // Frame clock: advances simulated playback on non-pulling devices and raises the
    // players' `finished` notices. advance() is the same without a tree.
    void frame_step(SceneTree& tree, double dt) override;
    void advance(double dt);

    // Adds every playing voice into `out` (interleaved stereo floats, `frames` frames at `rate`),
    // which it first clears. Called by pulling devices from their own thread.
    void mix(float* out, int frames, int rate);

private:
    std::shared_ptr<detail::AudioCore> _core;
    std::unique_ptr<AudioDevice> _device;
    bool _has_sound_device = false;
};

}  // namespace zorps
