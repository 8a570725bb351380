/*
 * Converts mono float buffers to WAV and MP3 bytes, reads WAV back, and levels or fades buffers in
 * place. WAV fields go through small helpers that fix the byte order whatever the host uses. The
 * save functions build the complete file in memory before handing it to the atomic writer, so an
 * MP3 that fails to encode never reaches the disk. Unusable input to the WAV reader gives nullopt,
 * and a failed MP3 encode gives an empty vector.
 */
#include "tools/assetgen/audio.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace zorps::assetgen {

namespace {

// Low byte first, as RIFF requires: 44100 (0xAC44) becomes 44 AC 00 00.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters without the terminator, so a shorter tag would be read past its
// end.
void put_tag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The caller must have checked that four bytes exist at `at`. Each byte is widened before the
// shift, since a high byte shifted by 24 as an int would run into the sign bit.
std::uint32_t get_u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t get_u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const Wave& w) {
    const auto data_bytes = static_cast<std::uint32_t>(w.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: the other 36 header bytes plus the samples.
    // One second at 44100 Hz gives 36 + 88200 = 88236.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, static_cast<std::uint32_t>(w.rate));
    put_u32(out, static_cast<std::uint32_t>(w.rate * 2));
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (float s : w.samples) {
        // Clamping comes first because 1.5 would scale to about 49150, which does not fit in 16
        // bits.
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        const auto q = static_cast<std::int16_t>(std::lround(v));
        put_u16(out, static_cast<std::uint16_t>(q));
    }
    return out;
}

// Walks the chunks in file order and skips unknown ones. The format chunk has to come before the
// data chunk: until it is read, format is 0 and the data is rejected.
std::optional<Wave> decode_wav(const std::vector<std::uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::size_t pos = 12;
    int channels = 0, bits = 0, format = 0;
    std::uint32_t rate = 0;
    while (pos + 8 <= b.size()) {
        const std::string tag(reinterpret_cast<const char*>(b.data() + pos), 4);
        std::uint32_t size = get_u32(b, pos + 4);
        const std::size_t body = pos + 8;
        if (tag == "fmt " && size >= 16 && body + 16 <= b.size()) {
            format = get_u16(b, body);
            channels = get_u16(b, body + 2);
            rate = get_u32(b, body + 4);
            bits = get_u16(b, body + 14);
        } else if (tag == "data") {
            if (format != 1 || bits != 16 || channels < 1 || rate == 0) return std::nullopt;
            // A writer that streamed its output may leave the size unset: take what is there.
            if (body + size > b.size()) size = static_cast<std::uint32_t>(b.size() - body);
            Wave w;
            w.rate = static_cast<int>(rate);
            const std::size_t frame = static_cast<std::size_t>(channels) * 2;
            // The division drops an incomplete frame at the end, so the loop below stays inside
            // the data.
            const std::size_t frames = size / frame;
            w.samples.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                // Reads only the first channel of each frame. The cast restores the sign, and
                // dividing by 32768 maps -32768 to exactly -1.
                const auto v = static_cast<std::int16_t>(get_u16(b, body + i * frame));
                w.samples[i] = static_cast<float>(v / 32768.0);
            }
            return w;
        }
        // RIFF chunks are padded to an even length, and the size does not count the pad byte: a
        // size of 5 advances by 6.
        pos = body + size + (size & 1u);
    }
    return std::nullopt;
}

bool save_wav(const std::filesystem::path& path, const Wave& w) { return write_file_atomic(path, encode_wav(w)); }

std::vector<std::uint8_t> encode_mp3(const Wave& w, int kbps) {
    // The deleter closes the encoder on every return path below.
    const std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), &lame_close);
    if (!gf) return {};
    lame_set_num_channels(gf.get(), 1);
    lame_set_mode(gf.get(), MONO);
    lame_set_in_samplerate(gf.get(), w.rate);
    lame_set_out_samplerate(gf.get(), w.rate);
    lame_set_brate(gf.get(), kbps);
    lame_set_quality(gf.get(), 2);
    // Has to follow all the setters and precede encoding, as it applies the settings.
    if (lame_init_params(gf.get()) < 0) return {};
    std::vector<float> pcm(w.samples.size());
    std::transform(w.samples.begin(), w.samples.end(), pcm.begin(), [](float v) { return std::clamp(v, -1.0f, 1.0f); });
    // The size LAME's documentation asks for: 1.25 x samples + 7200.
    std::vector<std::uint8_t> out(pcm.size() + pcm.size() / 4 + 7200);
    const int n = lame_encode_buffer_ieee_float(gf.get(), pcm.data(), nullptr, static_cast<int>(pcm.size()), out.data(),
                                                static_cast<int>(out.size()));
    if (n < 0) return {};
    std::vector<std::uint8_t> tail(7200);
    // The encoder holds back samples until a frame is full, so without the flush the end of the
    // sound would be lost.
    const int m = lame_encode_flush(gf.get(), tail.data(), static_cast<int>(tail.size()));
    if (m < 0) return {};
    out.resize(static_cast<std::size_t>(n));
    out.insert(out.end(), tail.begin(), tail.begin() + m);
    return out;
}

bool save_mp3(const std::filesystem::path& path, const Wave& w) {
    const std::vector<std::uint8_t> bytes = encode_mp3(w);
    if (bytes.empty()) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", path.c_str());
        return false;
    }
    return write_file_atomic(path, bytes);
}

// A practically silent buffer is left alone, as dividing by its peak would blow up noise or give
// infinity. With a loudest sample of 0.5 and a peak of 0.8, everything is scaled by 1.6.
void normalise(Wave& w, double peak) {
    float top = 0.0f;
    for (float s : w.samples) top = std::max(top, std::fabs(s));
    if (top <= 1e-9f) return;
    const auto k = static_cast<float>(peak / top);
    for (float& s : w.samples) s *= k;
}

// Each ramp is cut to the buffer length, and on a short buffer the two may overlap and multiply.
// Factors start at 0, so with a ramp of at least one sample the outermost sample becomes exactly
// 0. A ramp of zero samples skips its loop, and with it the division by zero.
void fade_ends(Wave& w, double in_seconds, double out_seconds) {
    const std::size_t n = w.samples.size();
    const auto fin = std::min(n, static_cast<std::size_t>(in_seconds * w.rate));
    const auto fout = std::min(n, static_cast<std::size_t>(out_seconds * w.rate));
    for (std::size_t i = 0; i < fin; ++i) w.samples[i] *= static_cast<float>(i) / static_cast<float>(fin);
    for (std::size_t i = 0; i < fout; ++i)
        w.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fout);
}

}  // namespace zorps::assetgen
