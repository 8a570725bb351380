/*
 * Loads built resource files into plain structs that the tests can inspect. Both loaders read the
 * whole file into memory through read_bytes, check its signature and return nullopt for content
 * they do not accept. A file that cannot be opened reads as empty and so ends as nullopt too.
 */
#pragma once

// Readers for the resource tests: pictures through stb_image, WAV files parsed by hand so that
// the test does not trust the writer it checks.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <stb_image.h>

namespace zorps::test {

inline std::filesystem::path built_assets() { return std::filesystem::path(ZORPS_BUILD_DIR) / "bin"; }

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // Points at four bytes in R, G, B, A order. There is no range check: x must be in 0..w-1 and y
    // in 0..h-1.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

inline std::optional<Picture> load_picture(const std::filesystem::path& p) {
    const std::vector<std::uint8_t> bytes = read_bytes(p);
    if (bytes.size() < 8 || bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return std::nullopt;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the copy below can
    // count on w * h * 4 bytes.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (px == nullptr) return std::nullopt;
    Picture pic{w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
    stbi_image_free(px);
    return pic;
}

struct Sound {
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::uint32_t riff_size = 0;
    std::size_t file_size = 0;
    std::vector<std::int16_t> samples;  // first channel
    double seconds() const { return rate == 0 ? 0.0 : static_cast<double>(samples.size()) / rate; }
};

inline std::optional<Sound> load_sound(const std::filesystem::path& p) {
    const std::vector<std::uint8_t> b = read_bytes(p);
    auto u32 = [&](std::size_t i) {
        // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
        // would not fit a signed int.
        return static_cast<std::uint32_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24);
    };
    auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(b[i] | b[i + 1] << 8); };
    // 44 bytes is the smallest plain layout: 12 for the RIFF header, 24 for a 16-byte format chunk
    // with its header, 8 for the data header.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return std::nullopt;
    Sound s;
    s.riff_size = u32(4);
    s.file_size = b.size();
    std::size_t pos = 12;
    bool have_fmt = false;
    while (pos + 8 <= b.size()) {
        const std::string tag(b.begin() + static_cast<std::ptrdiff_t>(pos), b.begin() + static_cast<std::ptrdiff_t>(pos) + 4);
        const std::uint32_t size = u32(pos + 4);
        const std::size_t body = pos + 8;
        if (body + size > b.size()) return std::nullopt;
        if (tag == "fmt " && size >= 16) {
            s.format = u16(body);
            s.channels = u16(body + 2);
            s.rate = u32(body + 4);
            s.bits = u16(body + 14);
            have_fmt = true;
        } else if (tag == "data") {
            // The data can be read only once the format is known, so a data chunk that comes first
            // is refused.
            if (!have_fmt || s.channels < 1 || s.bits != 16) return std::nullopt;
            const std::size_t frame = static_cast<std::size_t>(s.channels) * 2;
            for (std::size_t i = 0; i + frame <= size; i += frame) s.samples.push_back(static_cast<std::int16_t>(u16(body + i)));
            return s;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        // Unknown chunks are skipped this way.
        pos = body + size + (size & 1u);
    }
    return std::nullopt;
}

}  // namespace zorps::test
