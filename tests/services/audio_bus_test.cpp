/*
 * Checks which sound files the audio bus loads, when it plays, drops or cuts an effect, and how
 * music, ducking and volume settings act on the mixer buses. Most tests share a fixture that puts
 * the bus in a scene tree with generated streams, a fake clock and a device that records starts
 * instead of sounding. A test asks for a sound, moves clock and tree on together, then reads the
 * bus's voices or the device's records. The file tests build their own tree, because the resource
 * roots and the device must be set before the bus joins it.
 */
#include "services/audio_bus.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/settings.hpp"
#include "service_temp_dir.hpp"

namespace zorps {
namespace {

// At 1000 samples a second in mono, one sample lasts 1 ms, so lengths are easy to work out. The
// count is cut to a whole number: 0.3333 s gives 333 samples, or 333 ms.
std::shared_ptr<AudioStream> sound(double seconds, const std::string& name = "s.wav") {
    const int rate = 1000;
    return std::make_shared<AudioStream>(name, rate, 1,
                                         std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate), 100));
}

using testing::LogCapture;

class AudioBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots must be set before build_bus, because the bus looks for its files when it
        // joins the tree.
        set_resource_roots({dir.path()});  // no sound files: every stream comes from the test
        settings = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
        build_bus();
    }
    // The roots are global, so they are cleared to keep one test's folder from reaching the next.
    void TearDown() override { set_resource_roots({}); }

    virtual void build_bus() {
        bus = tree.root().add_child(std::make_unique<AudioBus>());
        // The bus takes its time from now, so gaps and windows do not depend on how fast the test
        // runs.
        bus->set_clock([this] { return now; });
        // Two seconds is longer than the gaps and windows tested here, so these streams do not run
        // out in the middle of a check. Each is named after its key, which lets starts_of find it
        // in the device's records.
        for (const auto& key : AudioBus::effect_keys()) bus->set_sfx_stream(key, sound(2.0, key));
        bus->set_sfx_stream("voice_fire_1", sound(3.0, "voice_fire_1"));
        // The cast gives null if the audio server holds another kind of device; the tests use the
        // pointer without checking it.
        dev = dynamic_cast<NullAudioDevice*>(&tree.extension<AudioServer>().device());
    }

    // Moves the fake clock and the tree on together, in frames of at most 10 ms.
    void advance(std::int64_t ms) {
        while (ms > 0) {
            // The clock moves before the frame runs, so the bus sees the new time in that frame.
            // For example, 89 ms becomes eight frames of 10 ms and one of 9.
            const std::int64_t step = std::min<std::int64_t>(ms, 10);
            now += step;
            tree.iteration(static_cast<double>(step) / 1000.0);
            ms -= step;
        }
    }
    // Counts starts since the test began, including sounds that have ended, by stream name and not
    // by key.
    int starts_of(const std::string& name) const {
        int n = 0;
        for (const auto& r : dev->records())
            if (r.start.stream == name) ++n;
        return n;
    }
    // Counts what sounds at this moment, unlike starts_of.
    int playing_of(const std::string& key) const {
        int n = 0;
        for (const auto& v : bus->voices())
            if (v.key == key && v.player->is_playing()) ++n;
        return n;
    }
    // Turns decibels back into a linear gain, so results compare directly with the settings; a
    // muted bus reads 0.
    double bus_gain(const char* name) {
        AudioServer& s = tree.extension<AudioServer>();
        return db_to_linear(s.bus_volume_db(s.bus_index(name)));
    }

    // Declared before the tree, so the folder outlives the nodes that were given paths in it.
    testing::ServiceTempDir dir;
    SceneTree tree;
    Settings* settings = nullptr;
    // Owned by the tree, as are the settings; these pointers are valid only while the tree lives.
    AudioBus* bus = nullptr;
    NullAudioDevice* dev = nullptr;
    // Starts well above zero because a voice with start_msec 0 counts as free.
    std::int64_t now = 10000;
};

// Writes a silent mono WAV with 16-bit samples at 8000 Hz. The numbers are written in the
// machine's own byte order, which gives a valid file only on a little-endian machine. A length of
// 0.1 s makes 800 frames and 1600 data bytes.
void write_wav(const std::filesystem::path& path, double seconds) {
    // The output stream does not create folders, so they have to exist before it opens.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto frames = static_cast<std::uint32_t>(seconds * 8000);
    f.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes for the rest of the header plus two
    // bytes per frame, so 1636 for 0.1 s.
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second (8000
    // times 2), bytes per frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(0);
}

TEST(AudioBusFiles, RegistersWhatTheResourcesHold) {
    testing::ServiceTempDir dir;
    const auto music = dir.path() / "assets/audio/music";
    write_wav(music / "menu_theme.wav", 0.5);
    testing::write_text(music / "menu_theme.mp3", "not really an mp3");  // undecodable here: the WAV is used
    write_wav(music / "victory_sting.wav", 0.25);
    write_wav(music / "campaign_hub.mp3", 0.25);
    write_wav(dir.path() / "assets/audio/sfx/explode.wav", 0.1);
    write_wav(dir.path() / "assets/audio/sfx/voice/voice_fire_3.wav", 0.1);
    set_resource_roots({dir.path()});
    SceneTree tree;
    // A device chosen for the run stands for the sound card.
    tree.extension<AudioServer>().set_device(std::make_unique<NullAudioDevice>());
    auto* bus = tree.root().add_child(std::make_unique<AudioBus>());
    // The roots can go at once, since the streams were loaded as the bus joined the tree. The
    // checks below therefore see what was found at that moment.
    set_resource_roots({});

    EXPECT_TRUE(bus->has_music_stream("menu"));
    EXPECT_TRUE(bus->has_music_stream("victory"));
    EXPECT_TRUE(bus->has_music_stream("campaign"));
    EXPECT_FALSE(bus->has_music_stream("battle"));
    EXPECT_TRUE(bus->has_sfx_stream("explode"));
    EXPECT_TRUE(bus->has_sfx_stream("voice_fire_3"));
    EXPECT_FALSE(bus->has_sfx_stream("shoot"));

    bus->play_music("menu");
    // Whether a stream loops is set when it is loaded: the menu theme repeats, while the victory
    // sting and the effects play once.
    EXPECT_TRUE(bus->music_player()->stream()->loop());
    bus->play_music("victory");
    EXPECT_FALSE(bus->music_player()->stream()->loop());
    bus->play_sfx("explode");
    EXPECT_FALSE(bus->voices()[0].player->stream()->loop());
    EXPECT_NEAR(bus->voices()[0].player->stream()->length(), 0.1, 1e-9);
}

// The campaign music is its MP3 and nothing else: a WAV of the same name is not taken instead.
TEST(AudioBusFiles, CampaignMusicIsTheMp3Only) {
    for (const bool with_mp3 : {false, true}) {
        SCOPED_TRACE(with_mp3);
        testing::ServiceTempDir dir;
        const auto music = dir.path() / "assets/audio/music";
        // The WAV is there in both rounds, so the round without an MP3 shows that it is not picked
        // up.
        write_wav(music / "campaign_hub.wav", 0.25);
        // Headless there is no MP3 decoder; the loader knows a WAV by its bytes, whatever its name.
        if (with_mp3) write_wav(music / "campaign_hub.mp3", 0.5);
        set_resource_roots({dir.path()});
        SceneTree tree;
        tree.extension<AudioServer>().set_device(std::make_unique<NullAudioDevice>());
        auto* bus = tree.root().add_child(std::make_unique<AudioBus>());
        set_resource_roots({});
        EXPECT_EQ(bus->has_music_stream("campaign"), with_mp3);
        if (with_mp3) {
            bus->play_music("campaign");
            // The two files differ in length, so 0.5 s proves that the .mp3 file was loaded and
            // not the 0.25 s one.
            EXPECT_NEAR(bus->music_player()->stream()->length(), 0.5, 1e-9);
        }
    }
}

// Headless, and wherever the sound card would not open, the server stays on its silent device:
// no music is decoded (and no warning about formats it cannot read), effects still are.
TEST(AudioBusFiles, WithoutASoundDeviceNoMusicLoads) {
    testing::ServiceTempDir dir;
    const auto music = dir.path() / "assets/audio/music";
    write_wav(music / "menu_theme.wav", 0.5);
    testing::write_text(music / "campaign_hub.mp3", "an mp3 the silent device cannot decode");
    write_wav(dir.path() / "assets/audio/sfx/explode.wav", 0.1);
    set_resource_roots({dir.path()});
    // Started before the bus is created, because a decoding warning would be logged while the bus
    // loads.
    LogCapture log;
    SceneTree tree;
    ASSERT_FALSE(tree.extension<AudioServer>().has_sound_device());
    auto* bus = tree.root().add_child(std::make_unique<AudioBus>());
    set_resource_roots({});
    EXPECT_FALSE(bus->has_music_stream("menu"));
    EXPECT_FALSE(bus->has_music_stream("campaign"));
    EXPECT_TRUE(bus->has_sfx_stream("explode"));
    EXPECT_EQ(log.count_containing("cannot decode"), 0);
    bus->play_music("menu");  // dropped in silence
}

TEST_F(AudioBusTest, BusesExistAndRouteIntoMaster) {
    AudioServer& s = tree.extension<AudioServer>();
    for (const char* name : {"Music", "SFX", "UI"}) {
        const int index = s.bus_index(name);
        ASSERT_GT(index, 0) << name;
        EXPECT_EQ(s.bus_send(index), "Master");
    }
    EXPECT_EQ(bus->music_player()->bus(), "Music");
}

// The call at 300 ms is dropped by the gap and does not count toward the burst limit of two. If it
// did, the call at 700 ms would be the third in its window and only two starts would be recorded.
TEST_F(AudioBusTest, ExplodeKeepsItsGapAndBurstWindowAndIsCutShort) {
    bus->play_sfx("explode");  // 0
    advance(300);
    bus->play_sfx("explode");  // 300: inside the 340 ms gap
    advance(400);
    bus->play_sfx("explode");  // 700: second of its 900 ms window
    advance(400);
    bus->play_sfx("explode");  // 1100: a new window
    // Takes the time to 1700 ms, past the last voice's planned end at 1480 ms and the reaping
    // after it, so no record is still playing.
    advance(600);
    ASSERT_EQ(starts_of("explode"), 3);
    for (const auto& r : dev->records()) {
        ASSERT_FALSE(r.playing());
        // Planned to 380 ms; the reaper runs every 0.12 s.
        EXPECT_GE(r.duration(), 0.38 - 1e-9);
        // A voice may outlast its plan by one reaping interval and one frame of 10 ms; the last
        // millisecond is a margin.
        EXPECT_LE(r.duration(), 0.38 + AudioBus::REAP_EVERY_SEC + 0.011);
    }
}

TEST_F(AudioBusTest, ThirdBurstInsideTheWindowIsDroppedAndOneVoiceAtATime) {
    bus->play_sfx("explode");
    advance(350);
    bus->play_sfx("explode");  // past the gap, but the first still sounds (cap 1): dropped, yet counted
    EXPECT_EQ(starts_of("explode"), 1);
    advance(150);
    // The first voice is past its planned 380 ms by now, so the limit of one voice at a time no
    // longer explains the drop.
    bus->play_sfx("explode");  // 500 ms: third of the 900 ms window
    EXPECT_EQ(starts_of("explode"), 1);
    advance(450);
    bus->play_sfx("explode");  // 950 ms: a new window
    EXPECT_EQ(starts_of("explode"), 2);
}

TEST_F(AudioBusTest, ThreeHurtsPerWindow) {
    // A sound of 50 ms is over before the next call 150 ms later, so the voice cap cannot
    // interfere and only the burst limit can drop a call.
    bus->set_sfx_stream("hurt", sound(0.05, "hurt"));
    for (int i = 0; i < 3; ++i) {
        bus->play_sfx("hurt");
        advance(150);
    }
    EXPECT_EQ(starts_of("hurt"), 3);
    bus->play_sfx("hurt");  // 450 ms: fourth in the 700 ms window
    EXPECT_EQ(starts_of("hurt"), 3);
    advance(300);
    bus->play_sfx("hurt");  // 750 ms: a new window
    EXPECT_EQ(starts_of("hurt"), 4);
}

TEST_F(AudioBusTest, HurtWithinItsGapIsDropped) {
    bus->set_sfx_stream("hurt", sound(0.02, "hurt"));
    bus->play_sfx("hurt");
    // One millisecond short of the 90 ms gap. The call at exactly 90 ms plays, so a full gap is
    // enough.
    advance(89);
    bus->play_sfx("hurt");
    EXPECT_EQ(starts_of("hurt"), 1);
    advance(1);
    bus->play_sfx("hurt");
    EXPECT_EQ(starts_of("hurt"), 2);
}

TEST_F(AudioBusTest, UiClickGapAndVoiceCap) {
    // Clicks at 0, 40, 80 and 120 ms each meet the gap exactly, and all four still sound at 160
    // ms.
    for (int i = 0; i < 4; ++i) {
        bus->play_sfx("ui_click");
        advance(40);
    }
    EXPECT_EQ(playing_of("ui_click"), 4);
    bus->play_sfx("ui_click");  // fifth while four play
    EXPECT_EQ(starts_of("ui_click"), 4);

    bus->stop_all_sfx();
    // Stopping all effects does not reset the gap, so the test waits before it clicks again.
    advance(40);
    bus->play_sfx("ui_click");
    EXPECT_EQ(starts_of("ui_click"), 5);
    advance(39);
    bus->play_sfx("ui_click");
    EXPECT_EQ(starts_of("ui_click"), 5);
    advance(1);
    bus->play_sfx("ui_click");
    EXPECT_EQ(starts_of("ui_click"), 6);
}

TEST_F(AudioBusTest, FullPoolShootTakesTheOldestVoiceAndExplodeIsDropped) {
    // Twelve different keys fill the pool without meeting each other's gaps or caps. Starting them
    // 5 ms apart makes voice 0 the oldest beyond doubt, and the fill is done in 60 ms, before a
    // voice comes free.
    const char* fillers[] = {"turn", "crate", "backflip", "jump", "sudden_death", "victory_cheer",
                             "bark_fire", "bark_victory", "splash", "splash_big", "death_pop", "charge_tick"};
    for (const char* key : fillers) {
        bus->play_sfx(key);
        advance(5);
    }
    for (const auto& v : bus->voices()) ASSERT_TRUE(v.player->is_playing());
    const int oldest_id = bus->voices()[0].player->id();
    bus->play_sfx("shoot");
    EXPECT_EQ(bus->voices()[0].key, "shoot");
    // The id is unchanged, so the voice's player is used again and not replaced.
    EXPECT_EQ(bus->voices()[0].player->id(), oldest_id);
    advance(5);
    // The pool is full again, but this key may not take a voice from another sound, so the call is
    // dropped.
    bus->play_sfx("explode");
    EXPECT_EQ(starts_of("explode"), 0);
}

TEST_F(AudioBusTest, FullPoolTakesTheSameKeysOldestVoiceFirst) {
    // Voices 0..11: "crate" in 0 and 5, other keys elsewhere; voice 0 is also the oldest overall,
    // so start "jump" first and "crate" after it to tell the two rules apart.
    const char* order[] = {"jump", "crate", "turn", "backflip", "sudden_death", "crate",
                           "victory_cheer", "bark_fire", "bark_victory", "splash", "splash_big", "death_pop"};
    for (const char* key : order) {
        bus->play_sfx(key);
        // With 41 ms between starts, the whole fill takes 492 ms and the voices are all still held
        // when the last call comes.
        advance(41);
    }
    // The older crate, started at 41 ms in voice 1, is taken. Voice 0 holds jump, which is older
    // still, so the same key goes before age.
    bus->play_sfx("crate");
    EXPECT_EQ(bus->voices()[0].key, "jump");
    EXPECT_EQ(bus->voices()[1].key, "crate");
    EXPECT_EQ(bus->voices()[1].start_msec, now);
    EXPECT_EQ(bus->voices()[5].key, "crate");
    EXPECT_LT(bus->voices()[5].start_msec, now);
}

TEST_F(AudioBusTest, StopKeyForgetsTheGapStopAllDoesNot) {
    bus->play_sfx("explode");
    advance(100);
    bus->stop_sfx_key("explode");
    EXPECT_EQ(playing_of("explode"), 0);
    bus->play_sfx("explode");
    EXPECT_EQ(starts_of("explode"), 2);
    advance(100);
    // This frees the voice, so the next call cannot be dropped for a sound that is still playing.
    bus->stop_all_sfx();
    bus->play_sfx("explode");  // still inside the 340 ms gap of the last one
    EXPECT_EQ(starts_of("explode"), 2);
}

TEST_F(AudioBusTest, PlannedLengths) {
    struct Row {
        const char* key;
        double seconds;
        double pitch;
        std::int64_t planned;
    };
    // The plan is length divided by pitch plus 40 ms: 1 s at pitch 2 gives 500 + 40 = 540. The
    // result is held between 80 and 2500 ms, and some keys have a lower ceiling, 380 for explode
    // and 200 for ui_whoosh. Streams of 10 ms or less get 390 instead of the floor. A pitch of
    // 0.01 is first raised to 0.05, so 0.1 s gives 2000 + 40.
    const Row rows[] = {
        {"shoot", 1.0, 1.0, 1040},   {"shoot", 1.0, 2.0, 540},       {"shoot", 0.005, 3.0, 390},
        {"shoot", 0.01, 1.0, 390},   {"shoot", 0.02, 1.0, 80},       {"shoot", 10.0, 1.0, 2500},
        {"shoot", 0.1, 0.01, 2040},  {"explode", 1.0, 1.0, 380},     {"ui_whoosh", 1.0, 1.0, 200},
        {"shoot", 0.3333, 1.0, 373},
    };
    for (const Row& r : rows) {
        bus->stop_all_sfx();
        // Needed besides stop_all_sfx, which frees the voices but keeps the key's gap. With both,
        // the next sound is accepted and lands in voice 0.
        bus->stop_sfx_key(r.key);
        bus->set_sfx_stream(r.key, sound(r.seconds, r.key));
        bus->play_sfx(r.key, r.pitch);
        const auto& v = bus->voices()[0];
        ASSERT_EQ(v.key, r.key);
        EXPECT_EQ(v.end_msec - v.start_msec, r.planned) << r.key << " " << r.seconds << " @" << r.pitch;
        advance(1000);
    }
}

TEST_F(AudioBusTest, BadPitchIsClampedBeforeItReachesAVoice) {
    // Infinity goes to the lowest pitch as well, not to a highest one.
    const double bad[] = {0.0, -2.0, std::nan(""), INFINITY, 0.01};
    for (double p : bad) {
        bus->stop_all_sfx();
        bus->play_sfx("jump", p);
        ASSERT_EQ(bus->voices()[0].key, "jump");
        EXPECT_DOUBLE_EQ(bus->voices()[0].player->pitch_scale(), AudioBus::MIN_SFX_PITCH) << p;
        // The gap survives stop_all_sfx, so time has to pass before jump may start again.
        advance(100);
    }
    bus->play_sfx("jump", 1.3);
    EXPECT_DOUBLE_EQ(dev->records().back().start.pitch_scale, 1.3);
}

TEST_F(AudioBusTest, KeysPlayOnTheirBus) {
    bus->play_sfx("ui_click");
    bus->play_sfx("voice_fire_1");
    bus->play_sfx("explode");
    ASSERT_EQ(dev->records().size(), 3u);
    EXPECT_EQ(dev->records()[0].start.bus, "UI");
    EXPECT_EQ(dev->records()[1].start.bus, "UI");
    EXPECT_EQ(dev->records()[2].start.bus, "SFX");
    // The bus follows from the key's prefix, so keys without a registered stream get an answer
    // too.
    EXPECT_EQ(AudioBus::bus_for("voice_hurt_3"), "UI");
    EXPECT_EQ(AudioBus::bus_for("ui_anything"), "UI");
    EXPECT_EQ(AudioBus::bus_for("unknown"), "SFX");
}

TEST_F(AudioBusTest, UnknownKeyIsDroppedUnderDefaultLimits) {
    bus->play_sfx("no_such_key");
    EXPECT_TRUE(dev->records().empty());
    const auto lim = AudioBus::limits_for("no_such_key");
    EXPECT_EQ(lim.gap_msec, 40);
    EXPECT_EQ(lim.max_concurrent, 4);
    EXPECT_EQ(lim.burst_max, 0);
    // The sizes of both key lists are fixed here; adding or removing a key means changing these
    // numbers.
    EXPECT_EQ(AudioBus::effect_keys().size(), 21u);
    EXPECT_EQ(AudioBus::voice_keys().size(), 58u);
    EXPECT_EQ(AudioBus::voice_keys().front(), "voice_fire_1");
    EXPECT_EQ(AudioBus::voice_keys().back(), "voice_miss_6");
}

TEST_F(AudioBusTest, ShortSoundFreesItsVoiceWhenItEnds) {
    bus->set_sfx_stream("jump", sound(0.1, "jump"));
    bus->play_sfx("jump");
    EXPECT_NE(bus->voices()[0].start_msec, 0);
    // The stream ends after 100 ms, before its planned 140 ms, so the voice is freed by the
    // sound's own end and not by a cut.
    advance(110);
    EXPECT_FALSE(bus->voices()[0].player->is_playing());
    // Zero and an empty key mark a voice as free.
    EXPECT_EQ(bus->voices()[0].start_msec, 0);
    EXPECT_EQ(bus->voices()[0].key, "");
    EXPECT_NE(bus->voices()[0].player->stream(), nullptr);  // its stream stays
    EXPECT_TRUE(dev->records()[0].ended_by_itself);
}

TEST_F(AudioBusTest, LongVoiceLineIsCutAsStuckAfter2500ms) {
    LogCapture log;
    bus->play_sfx("voice_fire_1");  // 3 s at pitch 1: planned 2500 ms
    advance(2490);
    EXPECT_TRUE(bus->voices()[0].player->is_playing());
    // Reaches 2620 ms, which covers the planned 2500 ms, a full reaping interval of 120 ms and no
    // more.
    advance(130);
    EXPECT_FALSE(bus->voices()[0].player->is_playing());
    const double d = dev->records()[0].duration();
    EXPECT_GE(d, 2.5 - 1e-9);
    EXPECT_LE(d, 2.5 + AudioBus::REAP_EVERY_SEC + 0.011);
    // Cut at the first reaping at or after 2500 ms; stuck only when that came after 2500 ms.
    const bool late = d > 2.5 + 1e-9;
    EXPECT_EQ(log.count_containing("W/sfx force-stop stuck voice key=voice_fire_1 age="), late ? 1 : 0);
}

TEST_F(AudioBusTest, StuckVoiceAt2501msIsLoggedWithItsAge) {
    LogCapture log;
    bus->play_sfx("voice_fire_1");
    // Only the clock moves and no frame runs, so nothing is reaped in between and the logged age
    // is exactly 2501 ms.
    now += 2501;
    bus->play_sfx("jump");  // reaps first
    EXPECT_EQ(log.count_containing("W/sfx force-stop stuck voice key=voice_fire_1 age=2501ms"), 1);
}

TEST_F(AudioBusTest, MusicRestartsAndAMissingKeyLeavesItPlaying) {
    bus->set_music_stream("menu", sound(5.0, "menu_theme.wav"), true);
    bus->play_music("menu");
    advance(1000);
    EXPECT_NEAR(bus->music_player()->playback_position(), 1.0, 1e-6);
    // Asking for the key that already plays starts it again from the beginning instead of letting
    // it run on.
    bus->play_music("menu");
    EXPECT_EQ(starts_of("menu_theme.wav"), 2);
    EXPECT_NEAR(bus->music_player()->playback_position(), 0.0, 1e-9);
    bus->play_music("campaign");  // no stream
    EXPECT_TRUE(bus->music_player()->is_playing());
    // The key changes even though no stream was found, so it can differ from the music that is
    // heard.
    EXPECT_EQ(bus->music_key(), "campaign");
    EXPECT_DOUBLE_EQ(bus->music_player()->volume_db(), 0.0);
    bus->stop_music();
    EXPECT_FALSE(bus->music_player()->is_playing());
    EXPECT_EQ(bus->music_key(), "");
}

TEST_F(AudioBusTest, LoopingMusicKeepsPlayingAndStingsEnd) {
    bus->set_music_stream("battle", sound(0.5, "battle"), true);
    bus->set_music_stream("victory", sound(0.5, "victory"), false);
    bus->play_music("battle");
    // More than twice the length of the loop, so only a repeating stream can still be playing.
    advance(1200);
    EXPECT_TRUE(bus->music_player()->is_playing());
    bus->play_music("victory");
    advance(600);
    EXPECT_FALSE(bus->music_player()->is_playing());
}

TEST_F(AudioBusTest, VolumesFollowSettings) {
    settings->master_volume = 0.5;
    // A music volume above 1 is passed on as a gain of 1.5 and is not cut to 1.
    settings->music_volume = 1.5;
    settings->sfx_volume = 0.0;
    // The new values are applied by this call. The UI bus has no setting of its own here and
    // follows the effects volume.
    bus->_apply_volumes();
    EXPECT_NEAR(bus_gain("Master"), 0.5, 1e-9);
    EXPECT_NEAR(bus_gain("Music"), 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(bus_gain("SFX"), 0.0);
    EXPECT_DOUBLE_EQ(bus_gain("UI"), 0.0);
}

TEST_F(AudioBusTest, DuckLastsAtMost085sAndPlainReapplyDuringItGives045) {
    settings->music_volume = 0.8;
    bus->_apply_volumes();
    // The request for 2.2 s is held to 0.85 s. The gain becomes 0.8 times 0.45, which is 0.36.
    bus->duck_music(0.45, 2.2);
    EXPECT_NEAR(bus_gain("Music"), 0.8 * 0.45, 1e-9);
    EXPECT_NEAR(bus->duck_time_left(), 0.85, 1e-12);
    advance(400);
    settings->music_volume = 0.6;  // an options change during the duck
    // The new volume is combined with the duck still running, giving 0.6 times 0.45, or 0.27,
    // instead of ending it early.
    bus->_apply_volumes();
    EXPECT_NEAR(bus_gain("Music"), 0.6 * 0.45, 1e-9);
    // At 840 ms the duck still holds; 20 ms later it is over and the gain returns to the plain
    // 0.6.
    advance(440);
    EXPECT_NEAR(bus_gain("Music"), 0.6 * 0.45, 1e-9);
    advance(20);
    EXPECT_DOUBLE_EQ(bus->duck_time_left(), 0.0);
    EXPECT_NEAR(bus_gain("Music"), 0.6, 1e-9);
}

TEST_F(AudioBusTest, DuckFactorIsHeldTo005And1) {
    settings->music_volume = 1.0;
    // A factor of 0 is raised to 0.05, so ducked music stays faintly audible.
    bus->duck_music(0.0, 0.2);
    EXPECT_NEAR(bus_gain("Music"), 0.05, 1e-9);
    // The newest factor applies at once, while the longer of the two times is kept.
    bus->duck_music(0.5, 0.1);  // shorter request: time left stays
    EXPECT_NEAR(bus->duck_time_left(), 0.2, 1e-12);
    EXPECT_NEAR(bus_gain("Music"), 0.5, 1e-9);
}

TEST_F(AudioBusTest, SilenceAfterStrikeCutsStickyEffectsLater) {
    bus->play_sfx("wind_howl");
    bus->play_sfx("shoot");
    bus->silence_after_strike(0.1);  // held to 0.4 s
    // At 350 ms the wind still sounds, although 0.1 s was asked for; at 450 ms it has been cut.
    // The shot plays on, so the cut picks its keys and does not empty the pool.
    advance(350);
    EXPECT_EQ(playing_of("wind_howl"), 1);
    advance(100);
    EXPECT_EQ(playing_of("wind_howl"), 0);
    EXPECT_EQ(playing_of("shoot"), 1);
}

TEST_F(AudioBusTest, DesktopMakesNoPageCalls) {
    // Off the web, audio counts as running from the start, whatever the unlocked flag says.
    // Unlocking only sets that flag and leaves no retry pending.
    EXPECT_TRUE(bus->is_web_audio_running());
    EXPECT_FALSE(bus->web_audio_unlocked());
    bus->unlock_web_audio();
    EXPECT_TRUE(bus->web_audio_unlocked());
    EXPECT_FALSE(bus->unlock_retrying());
}

}  // namespace
}  // namespace zorps
