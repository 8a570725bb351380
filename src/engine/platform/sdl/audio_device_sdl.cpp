/*
 * Opens the sound device as 16-bit stereo at RATE and hooks into SDL_mixer's output, where the
 * AudioServer mixes floats that the hook turns into integer samples. decode_file() returns null
 * until open() has succeeded, and close() undoes open() in reverse order.
 */
#include "engine/platform/sdl/audio_device_sdl.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"

namespace zorps {

SdlAudioDevice::~SdlAudioDevice() { close(); }

bool SdlAudioDevice::open(AudioServer& server) {
    if (_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine_log(LogLevel::Warning, "audio", std::string("no audio: ") + SDL_GetError());
        return false;
    }
    // MP3 is optional: without it such files fail to decode and their WAV twins are used.
    Mix_Init(MIX_INIT_MP3);
    // No format changes allowed: SDL converts, so the hook always sees 16-bit stereo at RATE.
    if (Mix_OpenAudioDevice(RATE, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        engine_log(LogLevel::Warning, "audio", std::string("cannot open the sound device: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The server and the buffer are set before the hook is installed, because the audio thread may
    // call it at once.
    _server = &server;
    _mix.assign(4096 * 2, 0.0f);
    _open = true;
    Mix_HookMusic(&SdlAudioDevice::hook, this);
    return true;
}

void SdlAudioDevice::close() {
    if (!_open) return;
    // Unhooking comes first, so no callback can still be using _server when it is cleared below.
    Mix_HookMusic(nullptr, nullptr);  // returns once the hook is no longer running
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _server = nullptr;
    _open = false;
}

void SdlAudioDevice::hook(void* self, unsigned char* stream, int len) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    // A frame is two 16-bit samples, 4 bytes, so 4096 bytes make 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(std::int16_t));
    if (!dev->_server || frames <= 0) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    if (dev->_mix.size() < static_cast<std::size_t>(frames) * 2) dev->_mix.resize(static_cast<std::size_t>(frames) * 2);
    dev->_server->mix(dev->_mix.data(), frames, RATE);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // Clamping keeps loud sums from wrapping around: 1.5 becomes 32767 and -1.5 becomes -32767.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(dev->_mix[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
}

std::shared_ptr<AudioStream> SdlAudioDevice::decode_file(const std::string& path) {
    if (!_open) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return nullptr;
    // SDL_mixer has already converted the chunk to the open device's format, so its bytes copy
    // straight across as interleaved samples.
    const std::size_t count = chunk->alen / sizeof(std::int16_t);
    std::vector<std::int16_t> samples(count);
    std::memcpy(samples.data(), chunk->abuf, count * sizeof(std::int16_t));
    Mix_FreeChunk(chunk);
    return std::make_shared<AudioStream>(path, RATE, 2, std::move(samples));
}

}  // namespace zorps
