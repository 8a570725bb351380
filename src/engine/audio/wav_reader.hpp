#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_stream.hpp"

namespace zorps {

// RIFF WAVE decoding: PCM of 8, 16, 24 or 32 bits and IEEE floats of 32 or 64 bits, plain or in
// the extensible header. Channels beyond the first two are dropped. A data chunk that claims more
// than the file holds is read as far as it goes. Null, with `error` set, for anything else.
std::shared_ptr<AudioStream> decode_wav(std::span<const std::uint8_t> bytes, const std::string& name,
                                        std::string* error = nullptr);

// Reads a file's header now and its samples, in one block, when they are first asked for; null
// when it cannot be read or is no WAV we understand. A file that can no longer be read by then
// plays silent, with a log line.
std::shared_ptr<AudioStream> load_wav_file(const std::string& path, std::string* error = nullptr);

}  // namespace zorps
