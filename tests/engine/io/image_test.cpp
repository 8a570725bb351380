#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using testing::TempDir;

Image noisy_image(int w, int h, std::uint64_t seed) {
    RandomNumberGenerator rng(seed);
    Image img(w, h);
    for (auto i = 0u; i < img.bytes().size(); ++i) img.data()[i] = static_cast<std::uint8_t>(rng.randi());
    return img;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A real small PNG whose header is rewritten to claim another size (CRC fixed, so only the
// size is wrong).
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = Image(4, 4, {1, 2, 3, 255}).encode_png();
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, then 5 bytes and the CRC.
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    put_be32(png.data() + 16, w);
    put_be32(png.data() + 20, h);
    put_be32(png.data() + 29, crc32(png.data() + 12, 17));
    return png;
}

struct QuietLog {
    std::vector<std::string> lines;
    LogSink previous = set_log_sink(
        [this](LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    ~QuietLog() { set_log_sink(std::move(previous)); }
};

TEST(Image, CreateReadWrite) {
    Image img = Image::create(3, 2, Color(1.0, 0.0, 0.0, 0.5));
    EXPECT_EQ(img.width(), 3);
    EXPECT_EQ(img.height(), 2);
    EXPECT_EQ(img.bytes().size(), 24u);
    EXPECT_EQ(img.get_rgba8(2, 1), (Rgba8{255, 0, 0, 128}));
    img.set_rgba8(1, 1, {10, 20, 30, 40});
    EXPECT_EQ(img.row(1)[4], 10);
    EXPECT_EQ(img.data()[(1 * 3 + 1) * 4 + 3], 40);
    EXPECT_EQ(img.alpha_at(1, 1), 40);
    img.set_pixel(0, 0, Color::from_rgba8(1, 2, 3, 4));
    EXPECT_EQ(img.get_pixel(0, 0), Color::from_rgba8(1, 2, 3, 4));
    // Outside: transparent black on read, ignored on write.
    EXPECT_EQ(img.get_rgba8(-1, 0), Rgba8{});
    EXPECT_EQ(img.alpha_at(3, 0), 0);
    EXPECT_EQ(img.get_pixel(0, 2), Color(0, 0, 0, 0));
    const Image before = img;
    img.set_rgba8(3, 0, {9, 9, 9, 9});
    img.set_pixel(0, -1, colors::WHITE);
    EXPECT_EQ(img, before);
}

TEST(Image, RefusesBadSizes) {
    QuietLog quiet;
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_TRUE(Image(-3, 5).empty());
    EXPECT_TRUE(Image(Image::MAX_SIDE + 1, 1).empty());
    EXPECT_FALSE(Image::from_rgba8(2, 2, std::vector<std::uint8_t>(15)).has_value());
    EXPECT_TRUE(Image::from_rgba8(2, 2, std::vector<std::uint8_t>(16)).has_value());
    Image img(4, 4);
    EXPECT_FALSE(img.resize_nearest(0, 4));
    EXPECT_EQ(img.width(), 4);
    EXPECT_TRUE(Image().encode_png().empty());
}

TEST(Image, FillRectClips) {
    Image img(5, 4);
    img.fill_rect({3, -2, 10, 4}, Rgba8{7, 7, 7, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.alpha_at(x, y), (x >= 3 && y < 2) ? 255 : 0) << x << "," << y;
    img.fill_rect({-10, -10, 5, 5}, Rgba8{1, 1, 1, 1});  // wholly outside
    EXPECT_EQ(img.alpha_at(0, 0), 0);
    img.fill(colors::BLUE);
    EXPECT_EQ(img.get_rgba8(4, 3), (Rgba8{0, 0, 255, 255}));
}

TEST(Image, BlitClipsBothSidesAndHandlesOverlap) {
    Image src(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) src.set_rgba8(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    Image dst(4, 4);
    // Source rect hangs off the top-left; destination hangs off the right.
    dst.blit_rect(src, {-1, -1, 3, 3}, 2, 1);
    // Source (0,0)..(1,1) lands at (3,2); only column 3 fits.
    EXPECT_EQ(dst.get_rgba8(3, 2), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(dst.get_rgba8(3, 3), (Rgba8{0, 1, 0, 255}));
    EXPECT_EQ(dst.alpha_at(2, 2), 0);
    EXPECT_EQ(dst.alpha_at(3, 1), 0);

    // Overlapping copy within one image, downward and upward.
    Image strip(1, 5);
    for (int y = 0; y < 5; ++y) strip.set_rgba8(0, y, {static_cast<std::uint8_t>(y), 0, 0, 255});
    Image down = strip;
    down.blit_rect(down, {0, 0, 1, 4}, 0, 1);
    for (int y = 1; y < 5; ++y) EXPECT_EQ(down.get_rgba8(0, y).r, y - 1);
    Image up = strip;
    up.blit_rect(up, {0, 1, 1, 4}, 0, 0);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(up.get_rgba8(0, y).r, y + 1);

    const Image region = src.get_region({1, 1, 5, 5});
    EXPECT_EQ(region.width(), 2);
    EXPECT_EQ(region.get_rgba8(1, 0), (Rgba8{2, 1, 0, 255}));
    EXPECT_TRUE(src.get_region({5, 5, 2, 2}).empty());
}

TEST(Image, ResizeNearest) {
    Image img(2, 2);
    img.set_rgba8(0, 0, {1, 0, 0, 255});
    img.set_rgba8(1, 0, {2, 0, 0, 255});
    img.set_rgba8(0, 1, {3, 0, 0, 255});
    img.set_rgba8(1, 1, {4, 0, 0, 255});
    const Image big = img.resized_nearest(5, 3);
    ASSERT_EQ(big.width(), 5);
    ASSERT_EQ(big.height(), 3);
    // Column x takes floor(x * 2 / 5): 0 0 0 1 1; row y takes floor(y * 2 / 3): 0 0 1.
    const int expected[3][5] = {{1, 1, 1, 2, 2}, {1, 1, 1, 2, 2}, {3, 3, 3, 4, 4}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(big.get_rgba8(x, y).r, expected[y][x]) << x << "," << y;
    Image ramp(4, 1);
    for (int x = 0; x < 4; ++x) ramp.set_rgba8(x, 0, {static_cast<std::uint8_t>(x), 0, 0, 255});
    ASSERT_TRUE(ramp.resize_nearest(2, 1));
    EXPECT_EQ(ramp.get_rgba8(0, 0).r, 0);
    EXPECT_EQ(ramp.get_rgba8(1, 0).r, 2);
}

TEST(Image, PngRoundTripIsExact) {
    TempDir dir;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 13}, std::pair{300, 80}}) {
        const Image img = noisy_image(w, h, static_cast<std::uint64_t>(w * 1000 + h));
        const auto png = img.encode_png();
        ASSERT_FALSE(png.empty());
        const auto back = Image::decode_png(png);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, img);
    }
    // Smooth ramps and flat bands make the encoder pick every row filter, not only "none".
    Image ramps(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ramps.set_rgba8(x, y, {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(y < 20 ? 90 : x * y),
                                   static_cast<std::uint8_t>((x + 2 * y) / 3), static_cast<std::uint8_t>(x < 32 ? 255 : y * 5)});
    const auto back = Image::decode_png(ramps.encode_png());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, ramps);
    const Image img = noisy_image(20, 10, 5);
    ASSERT_TRUE(img.save_png(dir / "map.png"));
    EXPECT_EQ(Image::load_png(dir / "map.png"), img);
    EXPECT_FALSE(Image::load_png(dir / "missing.png").has_value());
}

TEST(Image, CorruptPngIsRefused) {
    QuietLog quiet;
    const auto good = noisy_image(40, 30, 9).encode_png();
    std::vector<std::vector<std::uint8_t>> bad;
    bad.emplace_back();                                            // empty
    bad.emplace_back(good.begin(), good.begin() + 8);              // signature only
    bad.emplace_back(good.begin(), good.begin() + good.size() / 2);  // truncated
    std::vector<std::uint8_t> garbage = good;
    for (std::size_t i = 33; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31);
    bad.push_back(garbage);                                        // header fine, data garbage
    std::vector<std::uint8_t> not_png = good;
    not_png[1] = 'X';
    bad.push_back(not_png);                                        // wrong signature
    const std::string text = "not an image at all";
    bad.emplace_back(text.begin(), text.end());
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(Image::decode_png(bad[i]).has_value()) << "case " << i;
}

TEST(Image, OversizedPngIsRefusedBeforeDecoding) {
    QuietLog quiet;
    // Sanity: the crafted header is read back as claimed.
    const auto same = png_claiming(4, 4);
    EXPECT_TRUE(Image::decode_png(same).has_value());

    // Far beyond any side or pixel limit (stb itself already balks at the header).
    EXPECT_FALSE(Image::decode_png(png_claiming(100000, 100000)).has_value());
    EXPECT_FALSE(Image::decode_png(png_claiming(20000, 20000)).has_value());
    // 20 million pixels: a header stb accepts, refused by our limit before any decoding.
    quiet.lines.clear();
    EXPECT_FALSE(Image::decode_png(png_claiming(5000, 4000)).has_value());
    ASSERT_FALSE(quiet.lines.empty());
    EXPECT_NE(quiet.lines.back().find("size limit"), std::string::npos) << quiet.lines.back();
    // The caller's own limit.
    const auto png = noisy_image(64, 64, 1).encode_png();
    EXPECT_FALSE(Image::decode_png(png, 4095).has_value());
    EXPECT_TRUE(Image::decode_png(png, 4096).has_value());
}

// A chunk whose header claims more bytes than the file holds is refused before the decoder
// reserves room for it (a 60-byte file claiming a 1.4 GB chunk).
TEST(Image, AChunkLongerThanTheFileIsRefused) {
    QuietLog quiet;
    std::vector<std::uint8_t> png = noisy_image(8, 8, 3).encode_png();
    const std::size_t idat = 33;  // after the signature and the 25 bytes of IHDR
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    EXPECT_TRUE(Image::decode_png(png).has_value());
    for (const std::uint32_t claim : {0x54454E19u, 0x7FFFFFFFu, static_cast<std::uint32_t>(png.size())}) {
        std::vector<std::uint8_t> lying = png;
        for (int k = 0; k < 4; ++k) lying[idat + k] = static_cast<std::uint8_t>(claim >> (24 - 8 * k));
        EXPECT_FALSE(Image::decode_png(lying).has_value()) << claim;
        ASSERT_FALSE(quiet.lines.empty());
        EXPECT_NE(quiet.lines.back().find("past the end"), std::string::npos) << quiet.lines.back();
    }
}

}  // namespace
}  // namespace zorps
