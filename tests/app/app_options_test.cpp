/*
 * Feeds argument lists to parse_app_options and checks the result, which holds either the parsed
 * options or an error text. The parser reads its own flags from left to right until "--" or
 * --server hands the remaining words on untouched. The tests cover both ways of giving a value,
 * that handover, and the arguments that are refused.
 */
#include <gtest/gtest.h>

#include "app/app_options.hpp"

namespace zorps {
namespace {

TEST(AppOptions, ReadsEveryFlag) {
    const auto r = parse_app_options({"--headless", "--quit-after", "120", "--user-data", "/tmp/u",
                                      "--screenshot", "a.png", "--", "--enet"});
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->quit_after_frames, 120);
    EXPECT_EQ(r.options->user_data_dir, "/tmp/u");
    EXPECT_EQ(r.options->screenshot_path, "a.png");
    // The separator itself is dropped, and the words after it are kept as they are instead of
    // being refused as unknown flags.
    EXPECT_EQ(r.options->user_args, (std::vector<std::string>{"--enet"}));
}

// Every option that takes a value takes it after an equals sign too; the value is everything
// after the first one, equals signs and all.
TEST(AppOptions, ValuesMayFollowAnEqualsSign) {
    const auto r = parse_app_options({"--headless", "--quit-after=0", "--user-data=/tmp/u=1", "--screenshot=a.png",
                                      "--", "--enet=x"});
    ASSERT_TRUE(r.options) << r.error;
    // Zero is a valid frame count, while a negative one is refused further down.
    EXPECT_EQ(r.options->quit_after_frames, 0);
    EXPECT_EQ(r.options->user_data_dir, "/tmp/u=1");
    EXPECT_EQ(r.options->screenshot_path, "a.png");
    EXPECT_EQ(r.options->user_args, (std::vector<std::string>{"--enet=x"}));
}

// The server reads every word after --server itself, unknown ones included.
TEST(AppOptions, ServerTakesTheRestOfTheLine) {
    // The position of --server decides who reads a flag. The first --user-data belongs to the
    // application; the last one has no value, which would be an error earlier in the line, but
    // here it is passed on.
    const auto r = parse_app_options({"--user-data", "/tmp/s", "--server", "--enet", "--port", "9", "--user-data"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->server);
    // No --headless was given: --server switches it on by itself.
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->user_data_dir, "/tmp/s");
    EXPECT_EQ(r.options->server_args, (std::vector<std::string>{"--enet", "--port", "9", "--user-data"}));
    EXPECT_FALSE(parse_app_options({"--headless"}).options->server);
}

TEST(AppOptions, BadArgumentsGiveOneLineErrors) {
    // The needle is searched for anywhere in the error, so a case fixes the part that names the
    // flag and leaves the rest of the wording free.
    struct Case {
        std::vector<std::string> args;
        const char* needle;
    };
    for (const Case& c : {Case{{"--bogus"}, "unknown argument '--bogus'"},
                          Case{{"--quit-after"}, "--quit-after"},
                          Case{{"--quit-after", "12x"}, "--quit-after"},
                          Case{{"--quit-after", "-3"}, "--quit-after"},
                          Case{{"--user-data"}, "--user-data"},
                          Case{{"--user-data="}, "--user-data"},
                          Case{{"--quit-after="}, "--quit-after"},
                          Case{{"--quit-after=7x"}, "--quit-after"},
                          Case{{"--screenshot="}, "--screenshot"},
                          Case{{"--headless=yes"}, "--headless takes no value"},
                          Case{{"--help=1"}, "--help takes no value"},
                          Case{{"--bogus=1"}, "unknown argument '--bogus=1'"},
                          // A value never starts with "--": the flag after a bare option is not its value.
                          Case{{"--user-data", "--headless"}, "--user-data needs a folder"},
                          Case{{"--user-data=--headless"}, "--user-data needs a folder"},
                          Case{{"--screenshot", "--quit-after", "3"}, "--screenshot needs a file name"},
                          Case{{"--quit-after", "--headless"}, "--quit-after"},
                          Case{{"--user-data", "--"}, "--user-data needs a folder"}}) {
        const auto r = parse_app_options(c.args);
        // A bad argument leaves no options at all, so a caller cannot go on with a half-read
        // command line.
        EXPECT_FALSE(r.options);
        EXPECT_NE(r.error.find(c.needle), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

// Two leading dashes are what disqualify a value, so "-dir" is accepted. A file whose name starts
// with two dashes can still be given by putting "./" in front. The trailing --headless shows that
// parsing carries on normally after such values.
TEST(AppOptions, ValuesMayStartWithASingleDash) {
    const auto r = parse_app_options({"--user-data", "-dir", "--screenshot", "./--shot.png", "--headless"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->user_data_dir, "-dir");
    EXPECT_EQ(r.options->screenshot_path, "./--shot.png");
    EXPECT_TRUE(r.options->headless);
}

}  // namespace
}  // namespace zorps
