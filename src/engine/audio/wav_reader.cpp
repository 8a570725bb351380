#include "engine/audio/wav_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace zorps {

namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// Refuse absurd headers before allocating for them.
constexpr std::uint32_t MAX_CHANNELS = 16;
constexpr std::uint32_t MAX_RATE = 384000;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t from_float(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

// One sample of `bits` at p as a 16-bit sample.
std::int16_t read_sample(const std::uint8_t* p, std::uint16_t format, std::uint16_t bits) {
    if (format == FORMAT_FLOAT) {
        if (bits == 32) {
            float f;
            const std::uint32_t raw = u32(p);
            std::memcpy(&f, &raw, sizeof f);
            return from_float(f);
        }
        std::uint64_t raw = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return from_float(d);
    }
    switch (bits) {
        case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<std::int16_t>(u16(p));
        case 24: return static_cast<std::int16_t>(static_cast<std::int16_t>(p[1] | (p[2] << 8)));
        case 32: return static_cast<std::int16_t>(static_cast<std::int32_t>(u32(p)) >> 16);
        default: return 0;
    }
}

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::shared_ptr<AudioStream> decode_wav(std::span<const std::uint8_t> bytes, const std::string& name,
                                        std::string* error) {
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        fail(error, "not a RIFF WAVE file");
        return nullptr;
    }
    bool have_fmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0, block = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;

    std::size_t pos = 12;
    while (pos + 8 <= n) {
        const std::uint8_t* chunk = b + pos;
        const std::size_t claimed = u32(chunk + 4);
        const std::size_t avail = n - (pos + 8);
        const std::size_t size = std::min(claimed, avail);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                fail(error, "fmt chunk too short");
                return nullptr;
            }
            format = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = u32(chunk + 12);
            block = u16(chunk + 20);
            bits = u16(chunk + 22);
            if (format == FORMAT_EXTENSIBLE) {
                if (size < 40) {
                    fail(error, "extensible fmt chunk too short");
                    return nullptr;
                }
                format = u16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_size = size;
            if (have_fmt) break;
        }
        // Chunks are padded to even sizes.
        const std::size_t step = 8 + claimed + (claimed & 1);
        if (claimed > avail) break;
        pos += step;
    }
    if (!have_fmt) {
        fail(error, "no fmt chunk");
        return nullptr;
    }
    if (!data) {
        fail(error, "no data chunk");
        return nullptr;
    }
    const bool pcm_ok = format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool float_ok = format == FORMAT_FLOAT && (bits == 32 || bits == 64);
    if (!pcm_ok && !float_ok) {
        fail(error, "unsupported sample format");
        return nullptr;
    }
    if (channels == 0 || channels > MAX_CHANNELS || rate == 0 || rate > MAX_RATE) {
        fail(error, "bad channel count or sample rate");
        return nullptr;
    }
    const std::size_t bytes_per_sample = bits / 8;
    const std::size_t frame_bytes = std::max<std::size_t>(block, bytes_per_sample * channels);
    if (frame_bytes < bytes_per_sample * channels) {
        fail(error, "bad block alignment");
        return nullptr;
    }
    const std::size_t frames = data_size / frame_bytes;
    const int out_channels = channels >= 2 ? 2 : 1;
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(out_channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = data + f * frame_bytes;
        for (int c = 0; c < out_channels; ++c) samples.push_back(read_sample(frame + c * bytes_per_sample, format, bits));
    }
    return std::make_shared<AudioStream>(name, static_cast<int>(rate), out_channels, std::move(samples));
}

std::shared_ptr<AudioStream> load_wav_file(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open file";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_wav(bytes, path, error);
}

}  // namespace zorps
