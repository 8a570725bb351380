/*
 * Checks the Base64 encoder and decoder against known pairs, against all byte values and against
 * malformed text, for which the decoder returns no value.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base64.hpp"

namespace zorps {
namespace {

TEST(Base64, Rfc4648Vectors) {
    struct Case { const char* plain; const char* encoded; };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(std::string_view(c.plain)), c.encoded);
        const auto back = base64_decode(c.encoded);
        ASSERT_TRUE(back.has_value()) << c.encoded;
        EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all;
    // Counting down puts 255, 254 and 253 first, which encode to "//79", so '/' is sure to appear.
    // 256 bytes are 85 groups of three and one over, so padding is covered too.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
    const std::string text = base64_encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(base64_decode(text), all);
}

// "Zh==" and "Zm9=" have the right shape but carry set bits in the part the padding discards;
// accepting them would give one value several spellings.
TEST(Base64, RejectsBadInput) {
    for (const char* bad : {"Zg=", "Zm9", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Z===", "=Zm9",
                            "Zg==Zg==", "Zm=v", "Zh==", "Zm9=", "Zm8====="}) {
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
    }
    // An embedded NUL is outside the alphabet.
    EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)).has_value());
}

}  // namespace
}  // namespace zorps
