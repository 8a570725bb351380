/*
 * Exercises the whole life of the settings file: defaults, per-key repair on load, saving, and
 * applying volumes and fullscreen to the audio server and window. Most tests write a small file
 * into their own temporary folder, load it through a Settings object built on that path, and
 * compare public fields, log lines or the file read back. Settings built directly load only when
 * load_settings is called, while adding one to a scene tree loads and applies at once. A failed
 * read also affects later saves, so the order of load and save matters.
 */
#include "services/settings.hpp"

#include "engine/audio/audio_server.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/window_control.hpp"
#include "service_temp_dir.hpp"
#include "services/audio_bus.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

#include <cmath>
#include <filesystem>
#include <string>

namespace zorps {
namespace {

using testing::ServiceTempDir;
using testing::write_text;

// Compares the eleven values that a save writes under audio, ui, video and match; the net fields
// are not looked at. The comparisons are exact, so a default that has gone through any rounding
// would fail here.
void expect_defaults(const Settings& s) {
    EXPECT_EQ(s.master_volume, 1.0);
    EXPECT_EQ(s.music_volume, 0.8);
    EXPECT_EQ(s.sfx_volume, 1.0);
    EXPECT_TRUE(s.show_weapon_tooltips);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.default_scheme_id, "intermediate");
    EXPECT_EQ(s.default_damage_scale, 1.0);
    EXPECT_EQ(s.default_blast_scale, 1.15);
    EXPECT_EQ(s.default_spawn_mode, "sides");
    EXPECT_EQ(s.default_arena_filter, "any");
    EXPECT_EQ(s.default_ai_difficulty, 3);
}

TEST(Settings, MissingFileKeepsTheDefaultsAndWritesNothing) {
    ServiceTempDir dir;
    Settings s(dir / "settings.cfg");
    s.load_settings();
    expect_defaults(s);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg"));
}

// Loading pulls 9 down to 5 and 3.0 down to 2.0. Both fields are then set back by hand so that
// expect_defaults can confirm that the keys absent from the file kept their defaults.
TEST(Settings, MatchSectionAloneIsClampedOnLoad) {
    ServiceTempDir dir;
    write_text(dir / "settings.cfg", "[match]\nai_difficulty = 9\ndamage_scale = 3.0\n");
    Settings s(dir / "settings.cfg");
    s.load_settings();
    EXPECT_EQ(s.default_ai_difficulty, 5);
    EXPECT_EQ(s.default_damage_scale, 2.0);
    s.default_ai_difficulty = 3;
    s.default_damage_scale = 1.0;
    expect_defaults(s);
}

TEST(Settings, LoadRulesTable) {
    // Each row gives match lines and the four values expected after loading. The old word "random"
    // becomes "scatter", and unknown words fall back to the defaults. Numbers out of range go to
    // the nearest limit, 0.2 to 0.5 and -4 to 1, whereas nan has no nearest limit and gives the
    // default 1.15. A fractional level is cut, not rounded: 4.8 gives 4.
    const struct {
        const char* text;
        const char* spawn;
        const char* arena;
        double blast;
        int level;
    } cases[] = {
        {"spawn_mode = \"random\"", "scatter", "any", 1.15, 3},
        {"spawn_mode = \"cliffs\"\narena_filter = \"caves\"", "cliffs", "caves", 1.15, 3},
        {"spawn_mode = \"everywhere\"\narena_filter = \"moon\"", "sides", "any", 1.15, 3},
        {"blast_scale = 0.2\nai_difficulty = -4", "sides", "any", 0.5, 1},
        {"blast_scale = nan\nai_difficulty = 4.8", "sides", "any", 1.15, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ServiceTempDir dir;
        write_text(dir / "settings.cfg", std::string("[match]\n") + c.text + "\n");
        Settings s(dir / "settings.cfg");
        s.load_settings();
        EXPECT_EQ(s.default_spawn_mode, c.spawn);
        EXPECT_EQ(s.default_arena_filter, c.arena);
        EXPECT_EQ(s.default_blast_scale, c.blast);
        EXPECT_EQ(s.default_ai_difficulty, c.level);
    }
}

TEST(Settings, VolumesKeepGainsAboveOneButNotBrokenValues) {
    // Zero is a valid volume and stays, but a negative one is replaced by the default instead of
    // being raised to zero: master -0.5 gives 1.0. Only finite values above the limit are held at
    // MAX_GAIN; inf falls back to the default, so music = inf gives 0.8. The integer 2 is accepted
    // as 2.0.
    const struct {
        const char* line;
        double master, music, sfx;
    } cases[] = {
        {"master = 0.0", 0.0, 0.8, 1.0},
        {"music = 1.5", 1.0, 1.5, 1.0},
        {"master = -0.5", 1.0, 0.8, 1.0},
        {"sfx = nan", 1.0, 0.8, 1.0},
        {"music = inf", 1.0, 0.8, 1.0},
        {"sfx = 2", 1.0, 0.8, 2.0},
        {"master = \"loud\"", 1.0, 0.8, 1.0},
        // Finite but absurd gains are held to the top of the range, not carried into the buses.
        {"master = 1e308", Settings::MAX_GAIN, 0.8, 1.0},
        {"music = 5.0", 1.0, Settings::MAX_GAIN, 1.0},
        {"sfx = 9223372036854775807", 1.0, 0.8, Settings::MAX_GAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ServiceTempDir dir;
        write_text(dir / "settings.cfg", std::string("[audio]\n") + c.line + "\n");
        Settings s(dir / "settings.cfg");
        s.load_settings();
        EXPECT_EQ(s.master_volume, c.master);
        EXPECT_EQ(s.music_volume, c.music);
        EXPECT_EQ(s.sfx_volume, c.sfx);
    }
}

// Every value the load rules replace says so once: the key, what was read, what is used.
TEST(Settings, EachReplacementIsLoggedOnceWithWhatWasReadAndWhatIsUsed) {
    // Infinity is treated differently by section: a damage_scale of inf is held to the top limit 2
    // as out of range, while the volume test above sends inf to the default. Numbers are logged in
    // short form, so 99999999999999 shows as 1e+14. Text appears in quotes, which tells it apart
    // from numbers.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"[audio]\nmaster = nan", "[audio] master: read nan, using 1 (not a finite number)"},
        {"[audio]\nmusic = 1e308", "[audio] music: read 1e+308, using 4 (out of range)"},
        {"[audio]\nsfx = \"loud\"", "[audio] sfx: read \"loud\", using 1 (not a number)"},
        {"[ui]\ntooltips = 3", "[ui] tooltips: read 3, using true (not true or false)"},
        {"[match]\ndamage_scale = inf", "[match] damage_scale: read inf, using 2 (out of range)"},
        {"[match]\nblast_scale = 0.1", "[match] blast_scale: read 0.1, using 0.5 (out of range)"},
        {"[match]\nai_difficulty = 99999999999999", "[match] ai_difficulty: read 1e+14, using 5 (out of range)"},
        {"[match]\nspawn_mode = \"everywhere\"", "[match] spawn_mode: read \"everywhere\", using \"sides\" (not a spawn mode)"},
        {"[match]\narena_filter = 7", "[match] arena_filter: read 7, using \"any\" (not text)"},
        {"[match]\nscheme_id = \"../../../etc/passwd\"",
         "[match] scheme_id: read \"../../../etc/passwd\", using \"intermediate\" (names no scheme)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ServiceTempDir dir;
        write_text(dir / "settings.cfg", std::string(c.text) + "\n");
        Settings s(dir / "settings.cfg");
        testing::LogCapture log;
        s.load_settings();
        // The assertion must come before lines[0] is read, as an empty log has no first element.
        // Its message checks for the empty case too, because calling back() on an empty vector is
        // undefined.
        ASSERT_EQ(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_EQ(log.lines[0], std::string("W/settings settings.cfg ") + c.line);
    }
}

// A scheme id that names no scheme is not carried into the next save.
TEST(Settings, AForeignSchemeIdFallsBackAndIsNotSavedBack) {
    ServiceTempDir dir;
    write_text(dir / "settings.cfg", "[match]\nscheme_id = \"../../../etc/passwd\"\nai_difficulty = 4\n");
    Settings s(dir / "settings.cfg");
    s.load_settings();
    EXPECT_EQ(s.default_scheme_id, "intermediate");
    EXPECT_EQ(s.default_ai_difficulty, 4);
    // The file is parsed again after the save, since the in-memory fallback alone would not show
    // that the foreign id is gone from disk.
    ASSERT_TRUE(s.save_settings());
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(dir / "settings.cfg"));
    EXPECT_EQ(cfg.get_value("match", "scheme_id", ""), "intermediate");
}

// A value of megabytes is refused while reading, before the parser spends time and memory on it;
// the rest of the file still counts.
TEST(Settings, AnOverlongValueIsReadAsEmptyAndTheRestStillLoads) {
    ServiceTempDir dir;
    const std::string huge(2'000'000, 'x');
    write_text(dir / "settings.cfg", "[match]\nscheme_id = \"" + huge + "\"\nai_difficulty = 4\n[audio]\nmusic = 0.5\n");
    Settings s(dir / "settings.cfg");
    testing::LogCapture log;
    s.load_settings();
    EXPECT_EQ(s.default_scheme_id, "intermediate");
    EXPECT_EQ(s.default_ai_difficulty, 4);
    EXPECT_EQ(s.music_volume, 0.5);
    EXPECT_EQ(log.count_containing("W/config line 2: a value of 2000002 bytes is longer than the 4096 allowed"), 1);
    EXPECT_EQ(log.count_containing("[match] scheme_id: read \"\", using \"intermediate\""), 1);
}

TEST(Settings, SaveWritesElevenKeysInFourSectionsAndReadsBack) {
    ServiceTempDir dir;
    Settings s(dir / "settings.cfg");
    // All eleven fields get a value other than their default; otherwise a key that was never
    // written or never read would go unnoticed. The zero for sfx also shows that a stored 0 is not
    // mistaken for an absent key.
    s.master_volume = 0.25;
    s.music_volume = 1.5;
    s.sfx_volume = 0.0;
    s.show_weapon_tooltips = false;
    s.fullscreen = true;
    s.default_scheme_id = "pro";
    s.default_damage_scale = 1.3;
    s.default_blast_scale = 1.45;
    s.default_spawn_mode = "wild";
    s.default_arena_filter = "islands";
    s.default_ai_difficulty = 2;
    ASSERT_TRUE(s.save_settings());

    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(dir / "settings.cfg"));
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"audio", "ui", "video", "match"}));
    EXPECT_EQ(cfg.section_keys("audio"), (std::vector<std::string>{"master", "music", "sfx"}));
    EXPECT_EQ(cfg.section_keys("ui"), (std::vector<std::string>{"tooltips"}));
    EXPECT_EQ(cfg.section_keys("video"), (std::vector<std::string>{"fullscreen"}));
    EXPECT_EQ(cfg.section_keys("match"), (std::vector<std::string>{"scheme_id", "damage_scale", "blast_scale",
                                                                    "spawn_mode", "arena_filter", "ai_difficulty"}));

    // A second object does the reading, so nothing can be left over from the one that saved. Exact
    // equality means that 1.3 and 1.45 must survive the trip through text unchanged.
    Settings back(dir / "settings.cfg");
    back.load_settings();
    EXPECT_EQ(back.master_volume, 0.25);
    EXPECT_EQ(back.music_volume, 1.5);
    EXPECT_EQ(back.sfx_volume, 0.0);
    EXPECT_FALSE(back.show_weapon_tooltips);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.default_scheme_id, "pro");
    EXPECT_EQ(back.default_damage_scale, 1.3);
    EXPECT_EQ(back.default_blast_scale, 1.45);
    EXPECT_EQ(back.default_spawn_mode, "wild");
    EXPECT_EQ(back.default_arena_filter, "islands");
    EXPECT_EQ(back.default_ai_difficulty, 2);
}

TEST(Settings, FailedSaveReportsItAndKeepsTheOldFile) {
    ServiceTempDir dir;
    const auto path = dir / "settings.cfg";
    write_text(path, "[match]\nscheme_id = \"pro\"\n");
    Settings s(path);
    s.default_scheme_id = "beginner";
    // The block has to be set after the original file is written and before the save. The old
    // contents must then still be there byte for byte.
    testing::block_atomic_write(path);
    EXPECT_FALSE(s.save_settings());
    EXPECT_EQ(testing::read_text(path), "[match]\nscheme_id = \"pro\"\n");

    // The parent folder does not exist, and the save is expected to fail rather than create it.
    Settings nowhere(dir / "no_such_folder" / "settings.cfg");
    EXPECT_FALSE(nowhere.save_settings());
}

TEST(Settings, NetSectionSurvivesASave) {
    ServiceTempDir dir;
    const auto path = dir / "settings.cfg";
    write_text(path, "[net]\napi_base = \"http://127.0.0.1:9000/api\"\nrelay_url = \"ws://127.0.0.1:7782/\"\n"
                     "player_name = \"Ada\"\n");
    Settings s(path);
    s.load_settings();
    EXPECT_EQ(s.api_base, "http://127.0.0.1:9000/api");
    EXPECT_EQ(s.relay_url, "ws://127.0.0.1:7782/");
    EXPECT_EQ(s.player_name, "Ada");
    // Only a volume is changed, so the net values found after the save must have been carried over
    // from the load.
    s.master_volume = 0.5;
    ASSERT_TRUE(s.save_settings());
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(path));
    EXPECT_EQ(cfg.get_value<std::string>("net", "api_base", ""), "http://127.0.0.1:9000/api");
    EXPECT_EQ(cfg.get_value<std::string>("net", "relay_url", ""), "ws://127.0.0.1:7782/");
    EXPECT_EQ(cfg.get_value<std::string>("net", "player_name", ""), "Ada");
    EXPECT_EQ(cfg.get_value("audio", "master", 0.0), 0.5);
}

TEST(Settings, UnparsableFileIsKeptAsBadAndDefaultsStay) {
    ServiceTempDir dir;
    const auto path = dir / "settings.cfg";
    write_text(path, "[audio\nmaster = = 3\n");
    Settings s(path);
    s.load_settings();
    expect_defaults(s);
    // The broken text is kept unchanged under the added .bad suffix, where a user can still
    // recover it by hand.
    EXPECT_EQ(testing::read_text(dir / "settings.cfg.bad"), "[audio\nmaster = = 3\n");
}

// A file that exists but cannot be read (here: too large to read, or a folder in its place) is
// not corruption: it is neither moved to .bad nor written over, and the run goes on defaults.
TEST(Settings, UnreadableFileIsLeftAloneAndNeverWrittenOver) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "too large");
        ServiceTempDir dir;
        const auto path = dir / "settings.cfg";
        if (folder) {
            std::filesystem::create_directory(path);
        } else {
            write_text(path, "[audio]\nmaster = 0.3\n");
            // Growing the file to one byte over the limit is enough to have it refused, although
            // its first lines are valid; a master of 1.0 instead of 0.3 shows that none of it was
            // used.
            std::filesystem::resize_file(path, DEFAULT_MAX_FILE_BYTES + 1);
        }
        Settings s(path);
        s.load_settings();
        expect_defaults(s);
        // A changed value gives the save something new to write, yet it must still return false
        // because the earlier load could not read the file.
        s.master_volume = 0.5;
        EXPECT_FALSE(s.save_settings());
        EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg.bad"));
        EXPECT_EQ(std::filesystem::is_directory(path), folder);
        if (!folder) {
            EXPECT_EQ(std::filesystem::file_size(path), DEFAULT_MAX_FILE_BYTES + 1);
        }
    }
}

// A bad file met again and again keeps the earlier bad copies too, newest first.
TEST(Settings, EachUnparsableFileIsKeptBesideTheEarlierOnes) {
    // Each pass writes a numbered broken file and loads it, which moves the older copies one place
    // along. After passes 0, 1 and 2 the plain .bad holds 2, .bad.1 holds 1 and .bad.2 holds 0.
    ServiceTempDir dir;
    const auto path = dir / "settings.cfg";
    for (int i = 0; i < 3; ++i) {
        write_text(path, "[audio\nbroken " + std::to_string(i) + "\n");
        Settings s(path);
        s.load_settings();
    }
    EXPECT_EQ(testing::read_text(dir / "settings.cfg.bad"), "[audio\nbroken 2\n");
    EXPECT_EQ(testing::read_text(dir / "settings.cfg.bad.1"), "[audio\nbroken 1\n");
    EXPECT_EQ(testing::read_text(dir / "settings.cfg.bad.2"), "[audio\nbroken 0\n");
}

// Stands in for a real window by remembering the last fullscreen request and counting the
// requests, so tests can tell one apply from two.
class FakeWindow final : public WindowControl {
public:
    void set_fullscreen(bool on) override {
        full = on;
        ++calls;
    }
    bool is_fullscreen() const override { return full; }
    Vec2 size() const override { return {1280, 720}; }
    void set_title(const char*) override {}
    bool full = false;
    int calls = 0;
};

TEST(Settings, StartingLoadsThenAppliesVolumeAndWindow) {
    ServiceTempDir dir;
    write_text(dir / "settings.cfg", "[audio]\nmaster = 0.5\n[video]\nfullscreen = true\n");
    SceneTree tree;
    FakeWindow window;
    // The window must be set before the node is added, because add_child already runs the load and
    // the first apply. A master of 0.5 reaches bus 0 as 20 * log10(0.5), about -6.02 dB.
    tree.set_window(&window);
    auto* s = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
    EXPECT_EQ(s->name(), "Settings");
    EXPECT_EQ(s->master_volume, 0.5);
    EXPECT_TRUE(window.full);
    EXPECT_NEAR(tree.extension<AudioServer>().bus_volume_db(0), 20.0 * std::log10(0.5), 1e-9);

    s->master_volume = 0.0;
    s->fullscreen = false;
    s->apply();
    EXPECT_FALSE(window.full);
    EXPECT_EQ(tree.extension<AudioServer>().bus_gain(0), 0.0);
    // One request came from start-up and one from the explicit apply; loading by itself makes
    // none.
    EXPECT_EQ(window.calls, 2);
}

TEST(Settings, ApplyWithoutAWindowOnlySetsTheVolume) {
    ServiceTempDir dir;
    SceneTree tree;
    auto* s = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
    // With no window in the tree the fullscreen wish has nowhere to go and apply must still
    // finish. A gain of 2.0 gives about +6.02 dB on bus 0.
    s->master_volume = 2.0;
    s->fullscreen = true;
    s->apply();
    EXPECT_NEAR(tree.extension<AudioServer>().bus_volume_db(0), 20.0 * std::log10(2.0), 1e-9);
}

TEST(Settings, ApplyAsksTheAudioServiceForEveryBusVolume) {
    ServiceTempDir dir;
    SceneTree tree;
    auto* s = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
    tree.root().add_child(std::make_unique<AudioBus>());
    AudioServer& server = tree.extension<AudioServer>();
    // Checked first because the lookups below use this index, and a negative one would not name a
    // bus.
    ASSERT_GE(server.bus_index("Music"), 0);
    s->master_volume = 0.5;
    s->music_volume = 0.25;
    // The sfx volume governs both the SFX and the UI bus, so a single zero silences the two. Zero
    // gain has no finite decibel value and reads as minus infinity.
    s->sfx_volume = 0.0;
    s->apply();
    EXPECT_NEAR(server.bus_gain(0), 0.5, 1e-9);
    EXPECT_NEAR(server.bus_volume_db(server.bus_index("Music")), 20.0 * std::log10(0.25), 1e-9);
    EXPECT_EQ(server.bus_volume_db(server.bus_index("SFX")), -INFINITY);
    EXPECT_EQ(server.bus_volume_db(server.bus_index("UI")), -INFINITY);
}

}  // namespace
}  // namespace zorps
