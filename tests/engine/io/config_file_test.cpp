#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using testing::TempDir;

struct QuietLog {
    int count = 0;
    LogSink previous = set_log_sink([this](LogLevel, std::string_view, std::string_view) { ++count; });
    ~QuietLog() { set_log_sink(std::move(previous)); }
};

TEST(ConfigFile, RoundTripEveryTypeInOrder) {
    TempDir dir;
    ConfigFile cfg;
    cfg.set_value("audio", "master", 1.0);
    cfg.set_value("audio", "music", 0.8);
    cfg.set_value("ui", "tooltips", true);
    cfg.set_value("video", "fullscreen", false);
    cfg.set_value("match", "scheme_id", "intermediate");
    cfg.set_value("match", "ai_difficulty", 3);
    cfg.set_value("match", "blast_scale", 1.15);
    cfg.set_value("match", "big", std::int64_t{-9007199254740993});
    cfg.set_value("match", "odd text", "quote \" back\\ tab\t nl\n bell\x07 \xc3\xa9");
    cfg.set_value("lists", "names", std::vector<std::string>{"Ada", "Bo b", ""});
    ConfigFile::Value user = ConfigFile::Value::object();
    user["zeta"] = 1;
    user["alpha"] = "x";
    user["nested"] = {{"k", 2.5}};
    cfg.set_value("auth", "user", user);
    cfg.set_value("auth", "token", "");
    cfg.set_value("auth", "tiny", 1e-300);
    cfg.set_value("auth", "whole_real", 2.0);
    ASSERT_TRUE(cfg.save(dir / "settings.cfg"));

    ConfigFile back;
    ASSERT_TRUE(back.load(dir / "settings.cfg"));
    EXPECT_EQ(back.sections(), (std::vector<std::string>{"audio", "ui", "video", "match", "lists", "auth"}));
    EXPECT_EQ(back.section_keys("match"),
              (std::vector<std::string>{"scheme_id", "ai_difficulty", "blast_scale", "big", "odd text"}));
    EXPECT_DOUBLE_EQ(back.get_value("audio", "music", 0.0), 0.8);
    EXPECT_TRUE(back.get_value("ui", "tooltips", false));
    EXPECT_FALSE(back.get_value("video", "fullscreen", true));
    EXPECT_EQ(back.get_value("match", "scheme_id", ""), "intermediate");
    EXPECT_EQ(back.get_value("match", "ai_difficulty", 0), 3);
    EXPECT_EQ(back.get_value("match", "blast_scale", 0.0), 1.15);  // exact
    EXPECT_EQ(back.get_value<std::int64_t>("match", "big", 0), -9007199254740993);
    EXPECT_EQ(back.get_value("match", "odd text", ""), "quote \" back\\ tab\t nl\n bell\x07 \xc3\xa9");
    EXPECT_EQ(back.get_value("lists", "names", std::vector<std::string>{}),
              (std::vector<std::string>{"Ada", "Bo b", ""}));
    EXPECT_EQ(back.find_value("auth", "user")->dump(), R"({"zeta":1,"alpha":"x","nested":{"k":2.5}})");
    EXPECT_EQ(back.get_value("auth", "token", "x"), "");
    EXPECT_EQ(back.get_value("auth", "tiny", 0.0), 1e-300);
    EXPECT_TRUE(back.find_value("auth", "whole_real")->is_number_float());
    // Saving what was read gives the same text.
    EXPECT_EQ(back.to_text(), cfg.to_text());
}

TEST(ConfigFile, TextLooksLikeSectionsAndKeys) {
    ConfigFile cfg;
    cfg.set_value("audio", "master", 1.0);
    cfg.set_value("audio", "sfx", 0.5);
    cfg.set_value("match", "ai_difficulty", 3);
    EXPECT_EQ(cfg.to_text(), "[audio]\nmaster = 1.0\nsfx = 0.5\n\n[match]\nai_difficulty = 3\n");
}

TEST(ConfigFile, ReadsFileOrderAndConvertsNumbers) {
    ConfigFile cfg;
    ASSERT_TRUE(cfg.parse("top = 1\n[zeta]\nb = 2\na = 3.9\n[alpha]\nz = 1\n# comment\ny = -2.5\n"));
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"", "zeta", "alpha"}));
    EXPECT_EQ(cfg.section_keys("zeta"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(cfg.get_value("zeta", "a", 0), 3);          // real read as whole: truncated
    EXPECT_EQ(cfg.get_value("alpha", "y", 0), -2);
    EXPECT_DOUBLE_EQ(cfg.get_value("zeta", "b", 0.0), 2.0);  // whole read as real
    EXPECT_EQ(cfg.get_value("", "top", 0), 1);
    EXPECT_EQ(cfg.to_text(), "top = 1\n\n[zeta]\nb = 2\na = 3.9\n\n[alpha]\nz = 1\ny = -2.5\n");
}

TEST(ConfigFile, WrongTypeGivesFallback) {
    ConfigFile cfg;
    ASSERT_TRUE(cfg.parse("[match]\nai_difficulty = \"hard\"\nfullscreen = 1\nname = 5\n"));
    QuietLog log;
    EXPECT_EQ(cfg.get_value("match", "ai_difficulty", 3), 3);
    EXPECT_FALSE(cfg.get_value("match", "fullscreen", false));
    EXPECT_EQ(cfg.get_value("match", "name", "dflt"), "dflt");
    EXPECT_EQ(log.count, 3);
    EXPECT_EQ(cfg.get_value("match", "missing", 7), 7);
    EXPECT_EQ(cfg.get_value("nosection", "x", 7), 7);
    EXPECT_EQ(log.count, 3);  // missing keys are quiet
}

TEST(ConfigFile, MissingOrGarbageFileKeepsContents) {
    TempDir dir;
    QuietLog log;
    ConfigFile cfg;
    cfg.set_value("audio", "master", 0.3);
    EXPECT_FALSE(cfg.load(dir / "absent.cfg"));
    write_file_atomic(dir / "bad.cfg", std::string_view("[audio\nmaster = = 1\n\x01\x02"));
    EXPECT_FALSE(cfg.load(dir / "bad.cfg"));
    write_file_atomic(dir / "dup.cfg", std::string_view("[a]\nx = 1\n[a]\nx = 2\n"));
    EXPECT_FALSE(cfg.load(dir / "dup.cfg"));
    EXPECT_FALSE(cfg.parse(std::string_view("\xff\xfe garbage", 10)));
    EXPECT_DOUBLE_EQ(cfg.get_value("audio", "master", 1.0), 0.3);
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"audio"}));
}

// Every way a file can fail, told apart: only an unparsable file is Invalid (and may be kept as
// .bad by its owner); one that exists but cannot be read is Unreadable.
TEST(ConfigFile, LoadStatusTellsMissingUnreadableAndInvalidApart) {
    TempDir dir;
    QuietLog log;
    write_file_atomic(dir / "ok.cfg", std::string_view("[a]\nx = 1\n"));
    write_file_atomic(dir / "bad.cfg", std::string_view("[a\nx = = 1\n"));
    std::filesystem::create_directory(dir / "folder.cfg");
    // Too large to read: a sparse file, so the test writes nothing of its size.
    write_file_atomic(dir / "huge.cfg", std::string_view("[a]\n"));
    std::filesystem::resize_file(dir / "huge.cfg", DEFAULT_MAX_FILE_BYTES + 1);
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.cfg");
    struct Case {
        const char* name;
        bool loads;
        ConfigFile::Status status;
    };
    for (const Case c : {Case{"ok.cfg", true, ConfigFile::Status::Ok},
                         Case{"absent.cfg", false, ConfigFile::Status::Missing},
                         Case{"bad.cfg", false, ConfigFile::Status::Invalid},
                         Case{"folder.cfg", false, ConfigFile::Status::Unreadable},
                         Case{"huge.cfg", false, ConfigFile::Status::Unreadable},
                         Case{"dangling.cfg", false, ConfigFile::Status::Unreadable}}) {
        ConfigFile cfg;
        auto status = ConfigFile::Status::Ok;
        EXPECT_EQ(cfg.load(dir / c.name, &status), c.loads) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
}

// Deep lists, inline tables and long dotted names would recurse the parser off the stack: they
// are refused as unparsable, while the same shapes within the bound still read.
TEST(ConfigFile, NestingAndDottedNamesAreBounded) {
    QuietLog log;
    auto brackets = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto dotted = [](int parts) {
        std::string name = "k";
        for (int i = 1; i < parts; ++i) name += ".k";
        return name;
    };
    auto tables = [](int depth) {
        std::string v = "1";
        for (int i = 0; i < depth; ++i) v = "{ a = " + v + " }";
        return v;
    };
    const int max = ConfigFile::MAX_NESTING;
    const int parts = ConfigFile::MAX_KEY_PARTS;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"[audio]\nx = " + brackets(max) + "\n", true},
        {"[audio]\nx = " + brackets(max + 1) + "\n", false},
        {"[audio]\nx = " + std::string(10000, '[') + "\n", false},
        {"[audio]\nx = " + tables(max) + "\n", true},
        {"[audio]\nx = " + tables(max + 1) + "\n", false},
        {"[" + dotted(parts) + "]\nx = 1\n", true},
        {"[" + dotted(parts + 1) + "]\nx = 1\n", false},
        {"[" + dotted(5000) + "]\nx = 1\n", false},
        {"[audio]\n" + dotted(parts + 1) + " = 1\n", false},
        {"[audio]\nx = { " + dotted(parts + 1) + " = 1 }\n", false},
        // Brackets and dots inside strings and comments are text, not structure.
        {"[audio]\nx = \"" + std::string(500, '[') + dotted(500) + "\"\n# " + std::string(500, '{') + "\n", true},
        {"[audio]\nx = \'\'\'\n" + std::string(500, '[') + "\n\'\'\'\ny = 1.5\n", true},
        // Reals in a long list are no dotted name.
        {"[audio]\nx = [" + [] {
             std::string list;
             for (int i = 0; i < 100; ++i) list += "1.5, ";
             return list;
         }() + "2.5]\n", true},
    };
    for (const Case& c : cases) {
        ConfigFile cfg;
        EXPECT_EQ(cfg.parse(c.text), c.parses) << c.text.substr(0, 80);
    }
}

// Text that is not UTF-8 is refused as unparsable before the parser sees it (which reads past
// its buffer on a broken sequence in a quoted name); well-formed text of any script is read.
TEST(ConfigFile, OnlyUtf8TextIsParsed) {
    QuietLog log;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"[progress]\nname = \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"\n", true},
        {"'highes\xa8_rank' = 1\n", false},           // a stray continuation byte in a quoted name
        {"[a]\nk = 'a\xff\xff'\n", false},           // bytes no UTF-8 text holds
        {"[a]\nk = \"\xC0\xAF\"\n", false},          // an overlong slash
        {"[a]\nk = \"\xED\xA0\x80\"\n", false},      // a surrogate
        {"[a]\nk = \"\xF4\x90\x80\x80\"\n", false},  // past U+10FFFF
        {"[a]\nk = 1 # \xE2\x82", false},           // cut short at the end
    };
    for (const Case& c : cases) {
        ConfigFile cfg;
        EXPECT_EQ(cfg.parse(c.text), c.parses) << c.text;
    }
}

// A file of many keys reads back with every key in file order (the order is taken from where each
// value starts in the text, not from line counts).
TEST(ConfigFile, ManyKeysKeepTheirFileOrder) {
    std::string text = "[big]\n";
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; ++i) {
        // Names that sort differently from their place in the file.
        keys.push_back("k" + std::to_string((i * 7919) % 10000));
        text += keys.back() + " = " + std::to_string(i) + "\n";
    }
    text += "[after]\nz = 1\na = 2\n";
    ConfigFile cfg;
    ASSERT_TRUE(cfg.parse(text));
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"big", "after"}));
    EXPECT_EQ(cfg.section_keys("big"), keys);
    EXPECT_EQ(cfg.section_keys("after"), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(cfg.get_value("big", keys[1234], -1), 1234);
}

TEST(ConfigFile, EditsAndSpecialValues) {
    ConfigFile cfg;
    cfg.set_value("progress", "highest_rank", 4);
    cfg.set_value("progress", "highest_rank", 5);  // replaces in place
    cfg.set_value("progress", "other", 1);
    EXPECT_EQ(cfg.section_keys("progress"), (std::vector<std::string>{"highest_rank", "other"}));
    cfg.set_value("progress", "other", nullptr);  // null erases
    EXPECT_FALSE(cfg.has_section_key("progress", "other"));
    EXPECT_TRUE(cfg.has_section_key("progress", "highest_rank"));
    cfg.set_value("empty", "x", 1);
    cfg.erase_section_key("empty", "x");
    EXPECT_TRUE(cfg.has_section("empty"));
    cfg.erase_section("empty");
    EXPECT_FALSE(cfg.has_section("empty"));

    // Things TOML cannot hold as such still save into a file that parses.
    cfg.set_value("odd", "inf", std::numeric_limits<double>::infinity());
    cfg.set_value("odd", "bad utf8", std::string("a\xff" "b"));
    cfg.set_value("odd", "with null", ConfigFile::Value::parse(R"({"a": null, "b": [1, null, 2]})"));
    cfg.set_value("odd", "huge", std::numeric_limits<std::uint64_t>::max());
    cfg.set_value("key with spaces", "k=v", 1);
    QuietLog log;
    ConfigFile back;
    ASSERT_TRUE(back.parse(cfg.to_text())) << cfg.to_text();
    EXPECT_TRUE(std::isinf(back.get_value("odd", "inf", 0.0)));
    EXPECT_EQ(back.get_value("odd", "bad utf8", ""), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(back.find_value("odd", "with null")->dump(), R"({"b":[1,2]})");
    EXPECT_DOUBLE_EQ(back.get_value("odd", "huge", 0.0), 18446744073709551615.0);
    EXPECT_EQ(back.get_value("key with spaces", "k=v", 0), 1);
    EXPECT_EQ(back.get_value("progress", "highest_rank", 0), 5);
}

}  // namespace
}  // namespace zorps
