#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorps {

// Decoded sound: interleaved 16-bit samples, mono or stereo, at its own rate. Shared by every
// player that plays it; the loop flag belongs to the stream, as the players read it while mixing.
class AudioStream {
public:
    AudioStream() = default;
    AudioStream(std::string name, int sample_rate, int channels, std::vector<std::int16_t> samples)
        : _name(std::move(name)), _rate(sample_rate), _channels(channels), _samples(std::move(samples)) {}
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::string& name() const { return _name; }
    int sample_rate() const { return _rate; }
    int channels() const { return _channels; }
    const std::vector<std::int16_t>& samples() const { return _samples; }
    std::size_t frame_count() const { return _channels > 0 ? _samples.size() / static_cast<std::size_t>(_channels) : 0; }
    // Seconds of sound at its own rate.
    double length() const { return _rate > 0 ? static_cast<double>(frame_count()) / _rate : 0.0; }

    bool loop() const { return _loop.load(std::memory_order_relaxed); }
    void set_loop(bool on) { _loop.store(on, std::memory_order_relaxed); }

private:
    std::string _name;
    int _rate = 44100;
    int _channels = 1;
    std::vector<std::int16_t> _samples;
    std::atomic<bool> _loop{false};
};

}  // namespace zorps
