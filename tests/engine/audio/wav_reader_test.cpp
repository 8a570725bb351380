/*
 * Builds WAV files byte by byte and checks what the reader makes of them. The put and tag helpers
 * feed wav(), which can also produce headers that are unusual or untrue. Most tests decode those
 * bytes straight from memory with decode_wav(). The last one writes them to disk and expects
 * load_wav_file() to give the same result, even though it fetches the samples later.
 */
#include "engine/audio/wav_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

// RIFF numbers are little-endian, so the low byte goes first whatever the machine's own order is.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Takes exactly four characters and leaves out the terminating zero; a shorter string would be
// read past its end.
void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// A WAV file around `data`; `claimed` overrides the data chunk's size field.
std::vector<std::uint8_t> wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              const std::vector<std::uint8_t>& data, bool extensible = false,
                              std::int64_t claimed = -1, bool extra_chunk = false) {
    std::vector<std::uint8_t> b;
    tag(b, "RIFF");
    // The RIFF size stays zero in all these files, so the reader must find its way by the chunks
    // and not by this field.
    put32(b, 0);
    tag(b, "WAVE");
    if (extra_chunk) {
        tag(b, "LIST");
        // The size field says 3 although four bytes follow, as the pad byte is not counted. A
        // reader that skips only 3 would look for the next chunk one byte early.
        put32(b, 3);  // odd size: padded to 4
        b.insert(b.end(), {1, 2, 3, 0});
    }
    tag(b, "fmt ");
    // The extensible form has the 16 basic bytes, a 2-byte length and 22 bytes of extension, 40 in
    // all.
    put32(b, extensible ? 40 : 16);
    // 0xFFFE says that the real format stands in the extension, where it is written further down.
    put16(b, extensible ? 0xFFFE : format);
    put16(b, channels);
    put32(b, rate);
    // Bytes per frame: 3 channels of 16 bits make 6. With no channels, or one of 4 bits, this
    // comes to 0, and the reader must not divide by it.
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    put32(b, rate * block);
    put16(b, block);
    put16(b, bits);
    if (extensible) {
        // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format.
        put16(b, 22);
        put16(b, bits);
        put32(b, 0);
        put16(b, format);
        // The sub-format is a 16-byte identifier that begins with the format number. The rest is
        // left at zero here, so the reader has to go by the first two bytes.
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    tag(b, "data");
    put32(b, claimed >= 0 ? static_cast<std::uint32_t>(claimed) : static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WavReader, Pcm16MonoKeepsSamplesAndLength) {
    std::vector<std::uint8_t> data;
    // The cast to unsigned keeps the bit pattern, so -1000 goes out as its two's complement bytes.
    for (std::int16_t s : {0, 1000, -1000, 32767, -32768}) put16(data, static_cast<std::uint16_t>(s));
    auto stream = decode_wav(wav(1, 1, 8000, 16, data), "x");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->channels(), 1);
    EXPECT_EQ(stream->sample_rate(), 8000);
    ASSERT_EQ(stream->frame_count(), 5u);
    EXPECT_EQ(stream->samples()[1], 1000);
    EXPECT_EQ(stream->samples()[2], -1000);
    EXPECT_EQ(stream->samples()[4], -32768);
    EXPECT_DOUBLE_EQ(stream->length(), 5.0 / 8000.0);
}

TEST(WavReader, OtherSampleFormatsBecome16Bit) {
    struct Row {
        const char* what;
        std::uint16_t format;
        std::uint16_t bits;
        std::vector<std::uint8_t> one_sample;
        std::int16_t expected;
        bool extensible;
    };
    float half = 0.5f;
    std::uint32_t half_bits;
    // Copying the bytes is the well-defined way to get at a float's bit pattern; put32 then writes
    // it low byte first.
    std::memcpy(&half_bits, &half, 4);
    std::vector<std::uint8_t> f32;
    put32(f32, half_bits);
    // How the expected values come about: 8-bit samples are unsigned around 128, so 0xC0 is 64
    // steps up and becomes 64 * 256. Wider integers keep their top 16 bits, so 0x123400 gives
    // 0x1234 and 0x80000000 gives -32768. Floats are scaled by 32768, so 0.5 gives 16384.
    const Row rows[] = {
        {"8-bit", 1, 8, {0xC0}, static_cast<std::int16_t>(64 * 256), false},
        {"24-bit", 1, 24, {0x00, 0x34, 0x12}, 0x1234, false},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0x80}, -32768, false},
        {"float", 3, 32, f32, 16384, false},
        {"extensible 16-bit", 1, 16, {0x10, 0x00}, 16, true},
    };
    for (const Row& r : rows) {
        auto stream = decode_wav(wav(r.format, 1, 22050, r.bits, r.one_sample, r.extensible), "x");
        ASSERT_TRUE(stream) << r.what;
        ASSERT_EQ(stream->frame_count(), 1u) << r.what;
        EXPECT_EQ(stream->samples()[0], r.expected) << r.what;
    }
}

TEST(WavReader, StereoKeepsTwoChannelsAndDropsTheRest) {
    std::vector<std::uint8_t> data;
    for (std::int16_t s : {1, 2, 3, 4, 5, 6}) put16(data, static_cast<std::uint16_t>(s));
    auto three = decode_wav(wav(1, 3, 44100, 16, data), "x");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->channels(), 2);
    ASSERT_EQ(three->frame_count(), 2u);
    // Six values in three channels are two frames, (1, 2, 3) and (4, 5, 6); the third value of
    // each is dropped.
    EXPECT_EQ(three->samples(), (std::vector<std::int16_t>{1, 2, 4, 5}));
}

TEST(WavReader, SkipsUnknownPaddedChunksAndReadsTruncatedData) {
    std::vector<std::uint8_t> data;
    for (std::int16_t s : {7, 8, 9}) put16(data, static_cast<std::uint16_t>(s));
    // The data chunk claims almost 2 GB but holds 6 bytes. The reader must stop at the real end,
    // and must not trust the claim when it sets memory aside.
    auto stream = decode_wav(wav(1, 1, 44100, 16, data, false, 0x7FFFFFFF, true), "x");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->samples(), (std::vector<std::int16_t>{7, 8, 9}));
}

TEST(WavReader, RefusesWhatItCannotRead) {
    std::string error;
    // Six bytes, which is less than the 12 of the RIFF header alone.
    const std::vector<std::uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0};
    EXPECT_FALSE(decode_wav(junk, "x", &error));
    EXPECT_FALSE(error.empty());
    // The error text is optional; from here on the calls leave it out.
    EXPECT_FALSE(decode_wav(wav(2, 1, 8000, 4, {0, 0}), "adpcm"));
    EXPECT_FALSE(decode_wav(wav(1, 0, 8000, 16, {0, 0}), "no channels"));
    EXPECT_FALSE(decode_wav(wav(1, 1, 0, 16, {0, 0}), "no rate"));
    EXPECT_FALSE(load_wav_file("/nonexistent/file.wav"));
}

// Files on disk: the header is read at once, the samples only when asked for.
TEST(WavReader, FilesDecodeWhenTheirSamplesAreFirstNeeded) {
    testing::TempDir dir("zorps_wav");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> pcm16;
    for (std::int16_t v : {5, -6, 7, -8, 9, -10}) put16(pcm16, static_cast<std::uint16_t>(v));
    const std::vector<std::uint8_t> pcm8 = {128, 255, 0, 130};
    // The 12 bytes of pcm16 make 6 mono frames, 3 stereo frames or 2 frames of three channels. The
    // 8-bit case has 4 frames whatever its size field says, and the eight zero bytes are two
    // floats.
    const Case cases[] = {
        {"mono 16 bits", wav(1, 1, 8000, 16, pcm16)},
        {"stereo 16 bits behind an odd chunk", wav(1, 2, 22050, 16, pcm16, false, -1, true)},
        {"three channels", wav(1, 3, 8000, 16, pcm16)},
        {"8 bits, data claiming more than the file", wav(1, 1, 8000, 8, pcm8, false, 1000)},
        {"extensible floats", wav(3, 1, 8000, 32, std::vector<std::uint8_t>(8, 0), true)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.path() / ("s" + std::to_string(++n) + ".wav");
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the file is loaded.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        const auto from_memory = decode_wav(c.bytes, "m");
        const auto from_file = load_wav_file(path.string());
        ASSERT_TRUE(from_memory && from_file);
        EXPECT_EQ(from_file->channels(), from_memory->channels());
        EXPECT_EQ(from_file->sample_rate(), from_memory->sample_rate());
        // Asked before samples(), so the count of a file has to come from its header and the file
        // size, and must agree with what decoding yields later.
        EXPECT_EQ(from_file->frame_count(), from_memory->frame_count());
        EXPECT_EQ(from_file->samples(), from_memory->samples());
    }

    // A file cut short after its header was read keeps its length and plays silent.
    const auto path = dir.path() / "cut.wav";
    const std::vector<std::uint8_t> whole = wav(1, 1, 8000, 16, pcm16);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()),
                                                static_cast<std::streamsize>(whole.size()));
    // The load must come before the cut: it reads the header while the file is whole.
    const auto cut = load_wav_file(path.string());
    ASSERT_TRUE(cut);
    // 46 bytes are the 44 of the header and one sample of the six.
    std::filesystem::resize_file(path, 46);
    EXPECT_EQ(cut->frame_count(), 6u);
    // Even the one sample left on disk, a 5, is not used: the result is six zeros, in keeping with
    // the length already reported.
    EXPECT_EQ(cut->samples(), std::vector<std::int16_t>(6, 0));
}

}  // namespace
}  // namespace zorps
