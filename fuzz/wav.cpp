// A WAV sound file, read as the audio service loads a sound, then decoded as it is first played.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/wav_reader.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / "fuzz.wav";
    fuzz::write_bytes(file, data, size);
    std::string error;
    const auto stream = load_wav_file(file.string(), &error);
    if (!stream) return 0;
    const std::vector<std::int16_t>& samples = stream->samples();
    if (samples.size() != stream->frame_count() * static_cast<std::size_t>(stream->channels())) __builtin_trap();
    return 0;
}
