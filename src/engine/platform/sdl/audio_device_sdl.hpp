#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace zorps {

// The sound card through SDL2_mixer: the mixer only opens the device and decodes files (MP3
// and the rest it knows); our AudioServer mixes every voice into its output hook.
class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int RATE = 44100;

    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;

    const char* name() const override { return "sdl"; }
    bool open(AudioServer& server) override;
    void close() override;
    bool pulls() const override { return true; }
    std::shared_ptr<AudioStream> decode_file(const std::string& path) override;

private:
    static void hook(void* self, unsigned char* stream, int len);

    AudioServer* _server = nullptr;
    bool _open = false;
    std::vector<float> _mix;  // audio thread only
};

}  // namespace zorps
