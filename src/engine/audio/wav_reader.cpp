/*
 * Turns RIFF WAVE data into an AudioStream of 16-bit mono or stereo samples. Both entry points
 * hand parse_wav a small read callback, over memory or over a file, and get back a WavLayout
 * saying where the samples lie and how wide a frame is. decode_wav then runs decode_samples at
 * once, while load_wav_file stores that step in the stream as its decoder. parse_wav must succeed
 * first, as decode_samples and read_sample check neither format nor bounds themselves.
 */
#include "engine/audio/wav_reader.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.hpp"

namespace zorps {

namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// Refuse absurd headers before allocating for them.
constexpr std::uint32_t MAX_CHANNELS = 16;
constexpr std::uint32_t MAX_RATE = 384000;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Bytes are widened before the shift, as a top byte of 128 or more shifted by 24 would not fit an
// int. The bytes 44 AC 00 00 give 44100.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5 rounds to
// 16384. Infinities and NaN become silence, since clamp would let a NaN through to lround.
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
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&f, &raw, sizeof f);
            return from_float(f);
        }
        // Only 64 bits is left here, because parse_wav accepts no other float width.
        std::uint64_t raw = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return from_float(d);
    }
    switch (bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255
        // gives 32512.
        case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<std::int16_t>(u16(p));
        // Drops the lowest byte and keeps the upper two: 56 34 12 becomes 0x1234.
        case 24: return static_cast<std::int16_t>(static_cast<std::int16_t>(p[1] | (p[2] << 8)));
        case 32: return static_cast<std::int16_t>(static_cast<std::int32_t>(u32(p)) >> 16);
        default: return 0;
    }
}

// Returns false in every case, so a parser can set the reason and leave in one statement; a null
// `error` is allowed.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Where a file's samples lie and how they are laid out.
struct WavLayout {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    // Step from one frame to the next, which may exceed the bytes its samples take; 0 until
    // parse_wav has succeeded.
    std::size_t frame_bytes = 0;
    std::size_t data_offset = 0;  // from the start of the file
    std::size_t data_size = 0;    // as far as the file goes
    // Counts whole frames only: 10 bytes at 4 per frame make 2, and the last 2 bytes are ignored.
    std::size_t frames() const { return frame_bytes ? data_size / frame_bytes : 0; }
    int out_channels() const { return channels >= 2 ? 2 : 1; }
};

// Reads the header chunks through `read(offset, count, out)`, which returns the bytes it could
// read; `file_size` bounds what the chunks may claim.
template <typename Read>
bool parse_wav(Read&& read, std::size_t file_size, WavLayout& out, std::string* error) {
    std::uint8_t head[12];
    if (file_size < 12 || read(0, 12, head) < 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return fail(error, "not a RIFF WAVE file");
    }
    bool have_fmt = false;
    bool have_data = false;
    std::uint16_t block = 0;
    std::size_t pos = 12;
    while (pos + 8 <= file_size) {
        std::uint8_t chunk[8];
        if (read(pos, 8, chunk) < 8) break;
        const std::size_t claimed = u32(chunk + 4);
        // The loop condition keeps pos + 8 within the file, so this subtraction cannot wrap.
        const std::size_t avail = file_size - (pos + 8);
        // A chunk claiming 1000 bytes with 600 left is taken as 600, which lets a cut-off
        // recording still play.
        const std::size_t size = std::min(claimed, avail);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail(error, "fmt chunk too short");
            std::uint8_t fmt[40] = {};
            // The buffer holds 40 bytes, so a longer fmt chunk is read only that far; the chunk's
            // full claimed size is still what gets skipped below.
            const std::size_t got = read(pos + 8, std::min<std::size_t>(size, 40), fmt);
            if (got < 16) return fail(error, "fmt chunk too short");
            out.format = u16(fmt);
            out.channels = u16(fmt + 2);
            out.rate = u32(fmt + 4);
            block = u16(fmt + 12);
            out.bits = u16(fmt + 14);
            if (out.format == FORMAT_EXTENSIBLE) {
                if (got < 40) return fail(error, "extensible fmt chunk too short");
                out.format = u16(fmt + 24);  // first two bytes of the sub-format GUID
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.data_offset = pos + 8;
            out.data_size = size;
            have_data = true;
            // Normally the samples come after fmt and the scan ends here. When data comes first,
            // its place is remembered and the scan goes on to find fmt.
            if (have_fmt) break;
        }
        // Chunks are padded to even sizes.
        if (claimed > avail) break;
        // The padding byte is not part of the claimed size: a 5-byte chunk at 12 puts the next
        // header at 12 + 8 + 5 + 1 = 26.
        pos += 8 + claimed + (claimed & 1);
    }
    if (!have_fmt) return fail(error, "no fmt chunk");
    if (!have_data) return fail(error, "no data chunk");
    const bool pcm_ok = out.format == FORMAT_PCM && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
    const bool float_ok = out.format == FORMAT_FLOAT && (out.bits == 32 || out.bits == 64);
    if (!pcm_ok && !float_ok) return fail(error, "unsupported sample format");
    if (out.channels == 0 || out.channels > MAX_CHANNELS || out.rate == 0 || out.rate > MAX_RATE) {
        return fail(error, "bad channel count or sample rate");
    }
    const std::size_t bytes_per_sample = out.bits / 8;
    // The larger value wins, so a frame is never narrower than its samples. 16-bit stereo with a
    // block of 0 still steps by 4 bytes; a block of 6 skips 2 extra bytes per frame.
    out.frame_bytes = std::max<std::size_t>(block, bytes_per_sample * out.channels);
    return true;
}

// Decodes `frames` frames of `data` into `samples` (sized frames x out_channels) in one pass.
void decode_samples(const std::uint8_t* data, std::size_t frames, const WavLayout& l, std::int16_t* samples) {
    if (frames == 0) return;  // an empty data chunk: no pointers to copy between
    const int out_channels = l.out_channels();
    const std::size_t bytes_per_sample = l.bits / 8;
    // WAV samples are little-endian, so raw copies work only on a host of the same order; others
    // go through read_sample below.
    if (l.format == FORMAT_PCM && l.bits == 16 && std::endian::native == std::endian::little) {
        // The common case: the samples are already what we keep.
        if (l.frame_bytes == 2u * static_cast<std::size_t>(out_channels)) {
            std::memcpy(samples, data, frames * l.frame_bytes);
            return;
        }
        // Frames with more channels or padding: 16-bit with 6 channels steps 12 bytes and copies
        // the first 4.
        for (std::size_t f = 0; f < frames; ++f)
            std::memcpy(samples + f * static_cast<std::size_t>(out_channels), data + f * l.frame_bytes,
                        2u * static_cast<std::size_t>(out_channels));
        return;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = data + f * l.frame_bytes;
        for (int c = 0; c < out_channels; ++c)
            *samples++ = read_sample(frame + static_cast<std::size_t>(c) * bytes_per_sample, l.format, l.bits);
    }
}

}  // namespace

std::shared_ptr<AudioStream> decode_wav(std::span<const std::uint8_t> bytes, const std::string& name,
                                        std::string* error) {
    auto read = [&](std::size_t offset, std::size_t count, std::uint8_t* out) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        // The check above keeps this subtraction from wrapping; a read across the end comes back
        // short, and parse_wav tests for that.
        const std::size_t n = std::min(count, bytes.size() - offset);
        std::memcpy(out, bytes.data() + offset, n);
        return n;
    };
    WavLayout l;
    if (!parse_wav(read, bytes.size(), l, error)) return nullptr;
    std::vector<std::int16_t> samples(l.frames() * static_cast<std::size_t>(l.out_channels()));
    decode_samples(bytes.data() + l.data_offset, l.frames(), l, samples.data());
    // The rate fits an int because parse_wav refuses anything above MAX_RATE.
    return std::make_shared<AudioStream>(name, static_cast<int>(l.rate), l.out_channels(), std::move(samples));
}

std::shared_ptr<AudioStream> load_wav_file(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        if (error) *error = "cannot open file";
        return nullptr;
    }
    auto read = [&](std::size_t offset, std::size_t count, std::uint8_t* out) -> std::size_t {
        // An earlier short read leaves the fail bit set, which would make this seek fail too.
        in.clear();
        if (!in.seekg(static_cast<std::streamoff>(offset))) return 0;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    };
    WavLayout l;
    if (!parse_wav(read, static_cast<std::size_t>(size), l, error)) return nullptr;
    // Only the header is read now; the samples are read in one block and decoded in one pass
    // when they are first needed.
    return std::make_shared<AudioStream>(
        path, static_cast<int>(l.rate), l.out_channels(), l.frames(), [path, l](std::vector<std::int16_t>& samples) {
            // Runs on the first samples() call, perhaps on another thread and after this function
            // has returned, so it holds copies of the path and layout and opens the file anew.
            std::ifstream file(path, std::ios::binary);
            std::vector<std::uint8_t> data(l.frames() * l.frame_bytes);
            // A file that has since become shorter fails the read as a whole; returning false
            // makes the stream fill its samples with silence.
            if (!file.seekg(static_cast<std::streamoff>(l.data_offset)) ||
                !file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
                engine_log(LogLevel::Warning, "audio", "cannot read the sound " + path + " again: it stays silent");
                return false;
            }
            decode_samples(data.data(), l.frames(), l, samples.data());
            return true;
        });
}

}  // namespace zorps
