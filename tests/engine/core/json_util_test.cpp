/*
 * Checks the JSON helpers, which report trouble through return values instead of exceptions.
 * Parsing gives an optional, dumping copes with broken text, and json_get() returns the caller's
 * fallback when a value is missing or does not fit. The warnings are checked by catching the log
 * in a sink for the length of one test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_util.hpp"
#include "engine/core/log.hpp"

namespace zorps {
namespace {

// Collects log lines as "W/json text" while it lives and then puts the former sink back. The sink
// holds this object's address, so the object must not be copied or moved.
struct CapturedLog {
    std::vector<std::string> lines;
    LogSink previous;
    CapturedLog() {
        previous = set_log_sink([this](LogLevel l, std::string_view tag, std::string_view text) {
            std::string line(1, log_level_letter(l));
            line.append("/").append(tag).append(" ").append(text);
            lines.push_back(line);
        });
    }
    ~CapturedLog() { set_log_sink(std::move(previous)); }
};

TEST(JsonParse, ReturnsNulloptInsteadOfThrowing) {
    // Covers empty, cut-off and trailing input; the last entry is a closed string whose bytes are
    // not valid UTF-8.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\"\xff\xfe\""}) {
        EXPECT_FALSE(json_parse(bad).has_value()) << bad;
        EXPECT_FALSE(json_parse_ordered(bad).has_value()) << bad;
    }
    const auto ok = json_parse(R"({"a": [1, 2.5, "x"], "b": null})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)["a"][1], 2.5);
}

TEST(JsonParse, OrderedKeepsKeyOrder) {
    const auto j = json_parse_ordered(R"({"zeta": 1, "alpha": 2, "mid": 3})");
    ASSERT_TRUE(j.has_value());
    // The default JSON type sorts its keys and would put "alpha" first.
    EXPECT_EQ(json_dump(*j), R"({"zeta":1,"alpha":2,"mid":3})");
}

TEST(JsonDump, InvalidUtf8DoesNotThrow) {
    // The library's default dump throws on such a byte; the helper must yield text that parses
    // again.
    nlohmann::json j = {{"name", std::string("bad\xff")}};
    const std::string out = json_dump(j);
    EXPECT_NE(out.find("bad"), std::string::npos);
    EXPECT_TRUE(json_parse(out).has_value());
    EXPECT_EQ(json_dump(nlohmann::json{{"a", 1}}, 1, '\t'), "{\n\t\"a\": 1\n}");
}

TEST(JsonGet, TypedReadsWithFallback) {
    const auto j = *json_parse(R"({"i": 7, "f": 2.9, "neg": -3.7, "b": true, "s": "txt",
        "big": 18446744073709551615, "list": ["a", "b"], "mixed": ["a", 1], "n": null})");
    // The fallback's type picks the type to read: the same "i" comes back as an int here and as a
    // double when the fallback is 0.0.
    EXPECT_EQ(json_get(j, "i", 0), 7);
    EXPECT_EQ(json_get(j, "f", 0), 2);     // reals truncate toward zero
    EXPECT_EQ(json_get(j, "neg", 0), -3);
    EXPECT_DOUBLE_EQ(json_get(j, "i", 0.0), 7.0);
    EXPECT_DOUBLE_EQ(json_get(j, "f", 0.0), 2.9);
    EXPECT_TRUE(json_get(j, "b", false));
    EXPECT_EQ(json_get(j, "s", "none"), "txt");
    EXPECT_EQ(json_get(j, "missing", "none"), "none");
    // 2^64 - 1 is beyond a signed 64-bit integer, so the fallback is returned rather than a
    // wrapped value.
    EXPECT_EQ(json_get<std::int64_t>(j, "big", -1), -1);  // does not fit
    EXPECT_EQ(json_get<std::uint64_t>(j, "big", 0), UINT64_MAX);
    EXPECT_EQ(json_get<std::uint32_t>(j, "neg", 5), 5u);
    EXPECT_EQ(json_get(j, "list", std::vector<std::string>{}), (std::vector<std::string>{"a", "b"}));
    // One element of the wrong type rejects the whole list; the strings before it are not kept.
    EXPECT_TRUE(json_get(j, "mixed", std::vector<std::string>{}).empty());
    EXPECT_EQ(json_get(j, "n", 4), 4);
    EXPECT_EQ(json_get(nlohmann::json::array({1}), "i", 9), 9);  // not an object
    EXPECT_EQ(json_get(j, "s", nlohmann::json()), "txt");
}

TEST(JsonGet, WrongTypeLogsAWarningButMissingDoesNot) {
    const auto j = *json_parse(R"({"s": "txt", "i": 3, "n": null})");
    CapturedLog log;
    EXPECT_EQ(json_get(j, "s", 5), 5);
    EXPECT_FALSE(json_get(j, "i", false));
    EXPECT_EQ(json_get(j, "missing", 1), 1);
    EXPECT_EQ(json_get(j, "n", 1), 1);
    // The two are the text read as an int and the number read as a bool. A null counts as missing
    // and stays quiet.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("W/json ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find("\"s\""), std::string::npos);
}

TEST(JsonGet, WorksOnOrderedJson) {
    const auto j = *json_parse_ordered(R"({"x": 1.5, "y": "a"})");
    EXPECT_DOUBLE_EQ(json_get(j, "x", 0.0), 1.5);
    EXPECT_EQ(json_get(j, "y", ""), "a");
    EXPECT_EQ(json_as<int>(j["x"]), 1);
    // json_as() takes no fallback and returns an empty optional when the type does not fit.
    EXPECT_FALSE(json_as<bool>(j["y"]).has_value());
}

}  // namespace
}  // namespace zorps
