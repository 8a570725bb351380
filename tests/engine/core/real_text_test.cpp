#include "engine/core/real_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace zorps {
namespace {

TEST(RealText, ParsesWholeRealsAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2.5", 2.5},   {"-1e3", -1000.0}, {"28", 28.0}, {".5", 0.5},         {"", std::nullopt},
        {"2.5x", std::nullopt}, {" 2", std::nullopt}, {"+2", std::nullopt}, {"0x10", std::nullopt},
        {"1e999", std::nullopt}, {"-", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_real(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(*parse_real("inf")));
}

TEST(RealText, WritesTheShortestTextThatReadsBack) {
    EXPECT_EQ(format_real(0.1), "0.1");
    EXPECT_EQ(format_real(1.0), "1");
    EXPECT_EQ(format_real(1.15), "1.15");
    EXPECT_EQ(format_real(-0.8), "-0.8");
    EXPECT_EQ(format_real(1e20), "1e+20");
    EXPECT_EQ(format_real(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(format_real(std::nan("")), "nan");
    for (const double d : {1.0 / 3.0, 2.0 / 7.0 * 1e-9, 123456789.123, 0.30000000000000004})
        EXPECT_EQ(*parse_real(format_real(d)), d) << format_real(d);
}

}  // namespace
}  // namespace zorps
