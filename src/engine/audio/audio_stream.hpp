#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zorps {

// Decoded sound: interleaved 16-bit samples, mono or stereo, at its own rate. Shared by every
// player that plays it; the loop flag belongs to the stream, as the players read it while mixing.
//
// A stream may be made from its layout and a decoder that makes its samples when they are
// first asked for: its length is known at once, so a run that never mixes (headless) never
// decodes it.
class AudioStream {
public:
    // Fills `samples`, which arrives sized frame_count x channels and silent; false when the
    // sound could not be decoded (it then stays silent).
    using Decoder = std::function<bool(std::vector<std::int16_t>& samples)>;

    AudioStream() = default;
    AudioStream(std::string name, int sample_rate, int channels, std::vector<std::int16_t> samples)
        : _name(std::move(name)),
          _rate(sample_rate),
          _channels(channels),
          _frames(channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0),
          _samples(std::move(samples)) {}
    AudioStream(std::string name, int sample_rate, int channels, std::size_t frames, Decoder decoder)
        : _name(std::move(name)), _rate(sample_rate), _channels(channels), _frames(frames), _decoder(std::move(decoder)) {}
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::string& name() const { return _name; }
    int sample_rate() const { return _rate; }
    int channels() const { return _channels; }
    // Decodes on the first call (from any thread, once).
    const std::vector<std::int16_t>& samples() const {
        std::call_once(_decoded, [this] { _decode(); });
        return _samples;
    }
    std::size_t frame_count() const { return _frames; }
    // Seconds of sound at its own rate.
    double length() const { return _rate > 0 ? static_cast<double>(frame_count()) / _rate : 0.0; }

    bool loop() const { return _loop.load(std::memory_order_relaxed); }
    void set_loop(bool on) { _loop.store(on, std::memory_order_relaxed); }

private:
    void _decode() const {
        if (!_decoder) return;
        Decoder decode = std::move(_decoder);
        _decoder = nullptr;
        _samples.assign(_frames * static_cast<std::size_t>(_channels > 0 ? _channels : 0), 0);
        if (!decode(_samples)) std::fill(_samples.begin(), _samples.end(), std::int16_t{0});
        _samples.resize(_frames * static_cast<std::size_t>(_channels > 0 ? _channels : 0), 0);
    }

    std::string _name;
    int _rate = 44100;
    int _channels = 1;
    std::size_t _frames = 0;
    mutable Decoder _decoder;
    mutable std::vector<std::int16_t> _samples;
    mutable std::once_flag _decoded;
    std::atomic<bool> _loop{false};
};

}  // namespace zorps
