#include "engine/net/value_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorps {
namespace {

using json = nlohmann::json;

TEST(ValueCodec, EveryKindComesBackWithItsType) {
    const json cases[] = {
        json(nullptr),
        json(true),
        json(false),
        json(0),
        json(-7),
        json(std::numeric_limits<std::int64_t>::min()),
        json(std::numeric_limits<std::uint64_t>::max()),
        json(3.0),  // a whole real stays a real
        json(-0.25),
        json("zorp ✓"),
        json::array({1, 2.5, "x", json::array()}),
        json{{"name", "Ada"}, {"hp", 100}, {"alive", true}},
        json{{"1", "Host"}, {"7", "Guest"}, {"-2", "x"}},  // integer-keyed
        json{{"01", 1}, {"+1", 2}},                        // text keys that only look numeric
        json::object(),
        json{{"peer_teams", {{"1", 1}, {"7", 2}}}, {"seed", 12345678901LL}},
    };
    for (const json& v : cases) {
        SCOPED_TRACE(v.dump());
        const std::optional<json> back = decode_value(encode_value(v));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, v);
        EXPECT_EQ(back->type(), v.type());
        EXPECT_EQ(back->is_number_float(), v.is_number_float());
    }
}

TEST(ValueCodec, IntegerKeysTravelAsIntegers) {
    const NetBytes b = encode_value(json{{"5", "x"}});
    // fixmap of 1, positive fixint 5, fixstr "x".
    EXPECT_EQ(b, (NetBytes{0x81, 0x05, 0xA1, 'x'}));
    const NetBytes t = encode_value(json{{"a", 1}});
    EXPECT_EQ(t, (NetBytes{0x81, 0xA1, 'a', 0x01}));
}

TEST(ValueCodec, ARealTakesThirtyTwoBitsWhenTheyHoldItExactly) {
    const struct {
        double value;
        std::size_t bytes;
    } cases[] = {
        {3.0, 5},       {-0.25, 5},   {1040.0, 5},  {static_cast<double>(412.3456f), 5}, {-0.0, 5},
        {0.1, 9},       {412.3456, 9}, {1e300, 9},   {std::numeric_limits<double>::denorm_min(), 9},
        {16777217.0, 9}, {static_cast<double>(std::numeric_limits<float>::max()), 5}, {-1e39, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const NetBytes b = encode_value(json(c.value));
        EXPECT_EQ(b.size(), c.bytes);
        EXPECT_EQ(b.front(), c.bytes == 5 ? 0xCA : 0xCB);
        const std::optional<json> back = decode_value(b);
        ASSERT_TRUE(back.has_value());
        ASSERT_TRUE(back->is_number_float());
        EXPECT_EQ(back->get<double>(), c.value);
        EXPECT_EQ(std::signbit(back->get<double>()), std::signbit(c.value));
    }
}

TEST(ValueCodec, BadBytesAreRefusedWithAReason) {
    NetBytes deep;
    for (int i = 0; i < 40; ++i) deep.push_back(0x91);  // list of one, nested
    deep.push_back(0x01);
    const struct {
        const char* what;
        NetBytes bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated list", {0x93, 0x01}},
        {"truncated text", {0xA5, 'a', 'b'}},
        {"reserved byte", {0xC1}},
        {"bytes after the value", {0x01, 0x02}},
        {"binary", {0xC4, 0x01, 0x00}},
        {"extension", {0xD4, 0x01, 0x00}},
        {"NaN", {0xCB, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"not UTF-8", {0xA2, 0xC3, 0x28}},
        {"mixed keys", {0x82, 0x01, 0x01, 0xA1, 'a', 0x02}},
        {"real key", {0x81, 0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x01}},
        {"repeated key", {0x82, 0xA1, 'a', 0x01, 0xA1, 'a', 0x02}},
        {"huge declared list", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"too deep", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(decode_value(c.bytes, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
    ValueLimits small;
    small.max_bytes = 8;
    EXPECT_FALSE(decode_value(encode_value(json(std::string(20, 'x'))), nullptr, small).has_value());
}

TEST(ValueCodec, IntegerKeysAreWrittenPlainly) {
    for (const char* k : {"0", "1", "-3", "9223372036854775807"}) EXPECT_TRUE(is_integer_key(k)) << k;
    for (const char* k : {"", "-", "01", "+1", "-0", "1.0", "1e3", " 1", "9223372036854775808"})
        EXPECT_FALSE(is_integer_key(k)) << k;
}

}  // namespace
}  // namespace zorps
