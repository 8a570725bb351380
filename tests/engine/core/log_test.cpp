#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace zorps {
namespace {

TEST(EngineLog, SinkReceivesLinesAndCanBeRestored) {
    std::vector<std::string> got;
    LogSink old = set_log_sink([&](LogLevel l, std::string_view tag, std::string_view text) {
        std::string line(1, log_level_letter(l));
        line.append(tag).append(":").append(text);
        got.push_back(line);
    });
    engine_log(LogLevel::Info, "io", "a");
    engine_log(LogLevel::Warning, "image", "b");
    engine_log(LogLevel::Error, "cfg", "c");
    LogSink mine = set_log_sink(std::move(old));
    EXPECT_TRUE(static_cast<bool>(mine));
    engine_log(LogLevel::Info, "io", "not captured");
    EXPECT_EQ(got, (std::vector<std::string>{"Iio:a", "Wimage:b", "Ecfg:c"}));
}

TEST(EngineLog, SinkThatLogsOrThrowsDoesNotLoop) {
    int calls = 0;
    LogSink old = set_log_sink([&](LogLevel, std::string_view, std::string_view) {
        ++calls;
        engine_log(LogLevel::Info, "inner", "goes to stderr");
        throw 1;
    });
    engine_log(LogLevel::Error, "outer", "x");
    set_log_sink(std::move(old));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zorps
