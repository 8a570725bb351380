/*
 * Drives an AudioBus inside a small scene tree and reads back the scripts it sent to a recording
 * page. The page's responder reports the audio context as suspended until a chosen number of
 * checks has passed, so a test decides when an unlock succeeds. Scripts are compared whole or by
 * fragment, and log lines are gathered through a replaced sink. Two times are in play: the bus's
 * clock reads a plain counter that the tests raise by hand, while unlock retries move on only as
 * the tree is stepped.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_map.hpp"
#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/settings.hpp"
#include "service_temp_dir.hpp"

namespace zorps {
namespace {

namespace script = audio_page_script;

class AudioPageBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_resource_roots({dir.path()});
        page = tree.extension<PageHost>().set_page(std::make_unique<RecordingPageScripts>(true));
        // The counter goes up before the comparison, so with running_after_checks at 6 the first
        // six checks answer "suspended" and the seventh "running"; with 0 the very first check
        // succeeds. Scripts other than the state question get no answer.
        page->responder = [this](const std::string& s) -> std::optional<std::string> {
            if (s == script::context_state()) {
                ++state_checks;
                return state_checks > running_after_checks ? "running" : "suspended";
            }
            return std::nullopt;
        };
        settings = tree.root().add_child(std::make_unique<Settings>(dir / "settings.cfg"));
        bus = tree.root().add_child(std::make_unique<AudioBus>());
        bus->set_clock([this] { return now; });
        // Lines are stored as letter, slash, tag, space, text, for example "I/audio web ...",
        // which is the form log_count() searches.
        _old_sink = set_log_sink([this](LogLevel level, std::string_view tag, std::string_view text) {
            log.push_back(std::string(1, log_level_letter(level)) + "/" + std::string(tag) + " " + std::string(text));
        });
    }
    // The sink captures this fixture, so the former one must be back before the fixture is
    // destroyed; a later log line would otherwise write into a dead vector. The resource roots are
    // reset here as well.
    void TearDown() override {
        set_log_sink(_old_sink);
        set_resource_roots({});
    }
    // Accepts a fragment such as "s.play('explode'", whereas exact() needs the complete script
    // text.
    int count(const std::string& s) const { return static_cast<int>(page->matching(s).size()); }
    int exact(const std::string& s) const {
        int n = 0;
        for (const auto& x : page->scripts)
            if (x == s) ++n;
        return n;
    }
    int log_count(const std::string& s) const {
        int n = 0;
        for (const auto& l : log)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }

    testing::ServiceTempDir dir;
    SceneTree tree;
    RecordingPageScripts* page = nullptr;
    Settings* settings = nullptr;
    AudioBus* bus = nullptr;
    std::int64_t now = 10000;
    int state_checks = 0;
    int running_after_checks = 1000000;  // never, unless a test says so
    std::vector<std::string> log;

private:
    LogSink _old_sink;
};

TEST(AudioPageScript, PitchIsClampedAndWrittenWithFourDecimals) {
    struct Row {
        double pitch;
        const char* text;
    };
    // Finite pitches are held between 0.5 and 2.0 and then rounded, so 1.23456 becomes 1.2346.
    // Values that are not finite take the low end: even positive infinity gives 0.5000, which a
    // plain clamp would turn into 2.0000.
    const Row rows[] = {{1.0, "1.0000"}, {3.0, "2.0000"}, {0.2, "0.5000"}, {1.23456, "1.2346"},
                        {-4.0, "0.5000"}, {std::nan(""), "0.5000"}, {INFINITY, "0.5000"}};
    for (const Row& r : rows) EXPECT_EQ(script::format_pitch(r.pitch), r.text) << r.pitch;
}

TEST(AudioPageScript, KeysCannotBreakOutOfTheScript) {
    // Quotes, brackets, dots and semicolons are dropped from the key while letters stay. The word
    // "alert" therefore survives inside the quoted key, but no longer as a call.
    const std::string s = script::sfx_play("x');alert(document.cookie);('", 1.0);
    EXPECT_EQ(s.find("alert("), std::string::npos);
    EXPECT_NE(s.find("s.play('xalertdocumentcookie',1.0000)"), std::string::npos);
    const std::string m = script::music_play("menu\\'\"`\n");
    EXPECT_NE(m.find("ZORPS_htmlMusic.play('menu')"), std::string::npos);
    const std::string k = script::sfx_stop_key("</script><b>");
    EXPECT_NE(k.find("s.stopKey('scriptb')"), std::string::npos);
}

TEST(AudioPageScript, CallsAreGuardedAndFallBack) {
    const std::string play = script::sfx_play("shoot", 1.0);
    EXPECT_NE(play.find("typeof ZORPS_htmlSfx!=='undefined'"), std::string::npos);
    EXPECT_NE(play.find("window.ZORPS_htmlSfx"), std::string::npos);
    EXPECT_NE(play.find("console.warn('ZORPS_htmlSfx missing')"), std::string::npos);
    EXPECT_NE(play.find("catch(e){console.warn('ZORPS sfx',e);}"), std::string::npos);
    // A player without stopKey stops every page effect instead.
    EXPECT_NE(script::sfx_stop_key("shoot").find("else if(s.stop){s.stop();}"), std::string::npos);
    // The page's own unlock function comes first and returns, so the code after it in the script
    // runs only on pages that lack that function.
    EXPECT_NE(script::unlock_attempt().find("if(typeof ZORPS_unlockAudio==='function'){ZORPS_unlockAudio();return;}"),
              std::string::npos);
    EXPECT_NE(script::unlock_attempt().find("g.gain.value=0.001"), std::string::npos);
}

TEST_F(AudioPageBridgeTest, EffectsGoToThePageAfterTheSameLimits) {
    bus->play_sfx("explode", 3.0);
    now += 100;
    bus->play_sfx("explode");  // inside the gap: never reaches the page
    EXPECT_EQ(exact(script::sfx_play("explode", 3.0)), 1);
    EXPECT_EQ(count("s.play('explode'"), 1);
    // The exact() check builds its expected text with the same function as the bus, so this one
    // spells out the number: a pitch of 3.0 reaches the page as 2.0000.
    EXPECT_EQ(count("s.play('explode',2.0000)"), 1);
    // Nothing is played by the game itself.
    auto* dev = dynamic_cast<NullAudioDevice*>(&tree.extension<AudioServer>().device());
    EXPECT_TRUE(dev->records().empty());
}

TEST_F(AudioPageBridgeTest, StopsAreForwarded) {
    // Nothing has been played yet; the stops are sent all the same, one script for each call.
    bus->stop_sfx_key("explode");
    bus->stop_all_sfx();
    bus->stop_music();
    EXPECT_EQ(exact(script::sfx_stop_key("explode")), 1);
    EXPECT_EQ(exact(script::sfx_stop_all()), 1);
    EXPECT_EQ(exact(script::music_stop()), 1);
}

TEST_F(AudioPageBridgeTest, MusicIsForwardedAndTheLocalPlayerStaysSilent) {
    // The bus gets a stream of its own for this key, so local playback would be possible. With a
    // page present the stream must still stay unplayed, and the player's volume at -80 dB.
    bus->set_music_stream("menu", std::make_shared<AudioStream>("m", 1000, 1, std::vector<std::int16_t>(5000, 1)),
                          true);
    bus->play_music("menu");
    EXPECT_EQ(exact(script::music_play("menu")), 1);
    EXPECT_FALSE(bus->music_player()->is_playing());
    EXPECT_DOUBLE_EQ(bus->music_player()->volume_db(), -80.0);
}

TEST_F(AudioPageBridgeTest, FirstClickStartsRetriesAndTheSixthFindsAudioRunning) {
    // Checks: 1 right after the click's own attempt, then one per retry; running from the 7th
    // check on, i.e. between the fifth and the sixth retry.
    running_after_checks = 6;
    tree.push_input(InputEvent::mouse_button(1, true, {5, 5}));
    tree.step(1);
    EXPECT_TRUE(bus->unlock_retrying());
    EXPECT_EQ(exact(script::unlock_attempt()), 1);
    // Half a second is long enough for all six retries. The loop ends at the check that reports
    // running, so the totals stay at seven attempts and seven checks.
    tree.step_seconds(0.5);
    EXPECT_FALSE(bus->unlock_retrying());
    EXPECT_TRUE(bus->web_audio_unlocked());
    EXPECT_EQ(exact(script::unlock_attempt()), 1 + 6);
    EXPECT_EQ(state_checks, 7);
    EXPECT_EQ(log_count("I/audio web AudioContext running \xE2\x80\x94 playback nudged"), 1);
    EXPECT_EQ(count("ZORPS_htmlMusic.play("), 0);  // no music remembered
}

TEST_F(AudioPageBridgeTest, MusicStartedBeforeAudioRunsIsSentAgainOnceItDoes) {
    running_after_checks = 6;
    bus->play_music("menu");  // no stream of its own: forwarded, and the unlock starts
    EXPECT_EQ(exact(script::music_play("menu")), 1);
    EXPECT_TRUE(bus->unlock_retrying());
    tree.step_seconds(0.5);
    EXPECT_TRUE(bus->web_audio_unlocked());
    EXPECT_EQ(exact(script::unlock_attempt()), 1 + 6);
    // The first script went out while the context was suspended; the second is the resend made
    // when the context is found running. The bus must remember the key for this.
    EXPECT_EQ(exact(script::music_play("menu")), 2);
    EXPECT_EQ(log_count("playback nudged"), 1);
}

TEST_F(AudioPageBridgeTest, ReleasesMotionAndRepeatsDoNotUnlock) {
    tree.push_input(InputEvent::mouse_button(1, false, {5, 5}));
    tree.push_input(InputEvent::mouse_motion({5, 5}, {1, 1}));
    // The last argument marks a held key's repeat. The same key without it, further down, counts
    // as a fresh press and does unlock.
    tree.push_input(InputEvent::key(' ', true, true));
    tree.step(1);
    EXPECT_EQ(exact(script::unlock_attempt()), 0);
    tree.push_input(InputEvent::key(' ', true));
    tree.step(1);
    EXPECT_EQ(exact(script::unlock_attempt()), 1);
}

TEST_F(AudioPageBridgeTest, FortyFailedRetriesLogOnceAndALaterCallTriesAgain) {
    bus->unlock_web_audio();
    // The extra 0.2 s lets the last retry finish and the loop give up. The default
    // running_after_checks is far above the number of checks made here, so no check succeeds.
    tree.step_seconds(AudioBus::UNLOCK_RETRIES * AudioBus::UNLOCK_RETRY_SEC + 0.2);
    EXPECT_FALSE(bus->unlock_retrying());
    EXPECT_FALSE(bus->web_audio_unlocked());
    EXPECT_EQ(exact(script::unlock_attempt()), 1 + AudioBus::UNLOCK_RETRIES);
    EXPECT_EQ(log_count("W/audio web AudioContext still not running after unlock attempts"), 1);
    bus->unlock_web_audio();
    EXPECT_TRUE(bus->unlock_retrying());
}

TEST_F(AudioPageBridgeTest, RepeatedCallsWhileRetryingStartNoSecondLoop) {
    bus->unlock_web_audio();
    bus->unlock_web_audio();
    bus->unlock_web_audio();
    tree.step_seconds(AudioBus::UNLOCK_RETRIES * AudioBus::UNLOCK_RETRY_SEC + 0.2);
    // Each call makes one attempt at once, but all three share a single retry loop: 3 plus the
    // retries, not three times the retries.
    EXPECT_EQ(exact(script::unlock_attempt()), 3 + AudioBus::UNLOCK_RETRIES);
}

TEST_F(AudioPageBridgeTest, UnlockRaisesMutedVolumesInMemory) {
    settings->master_volume = 0.0;
    settings->music_volume = 0.0;
    // A volume of 0.001 is treated as muted, just like 0, and goes up to full.
    settings->sfx_volume = 0.001;
    // The first check already finds the context running, so the unlock is complete when the call
    // returns and no stepping is needed.
    running_after_checks = 0;
    bus->unlock_web_audio();
    EXPECT_TRUE(bus->web_audio_unlocked());
    EXPECT_DOUBLE_EQ(settings->master_volume, 1.0);
    EXPECT_DOUBLE_EQ(settings->music_volume, 0.85);
    EXPECT_DOUBLE_EQ(settings->sfx_volume, 1.0);
    ASSERT_TRUE(settings->save_settings());
    // A second Settings object on the same path shows that the raised volume is what an explicit
    // save writes.
    Settings reread(dir / "settings.cfg");
    reread.load_settings();
    EXPECT_DOUBLE_EQ(reread.music_volume, 0.85);
}

TEST_F(AudioPageBridgeTest, OnceUnlockedEveryEffectResendsTheMusicFirst) {
    running_after_checks = 0;
    bus->play_music("battle");  // forwards, unlocks (nudge resends): twice
    EXPECT_EQ(exact(script::music_play("battle")), 2);
    // Clearing the record leaves only what the next effect sends. The music must be sent again
    // before it, so the effect is the last script.
    page->scripts.clear();
    running_after_checks = 1000000;  // the context stops reporting running; unlocked stays
    state_checks = 0;
    bus->play_sfx("shoot");
    ASSERT_GE(page->scripts.size(), 3u);
    EXPECT_EQ(exact(script::music_play("battle")), 1);
    EXPECT_EQ(page->scripts.back(), script::sfx_play("shoot", 1.0));
    EXPECT_FALSE(bus->unlock_retrying());  // unlocked: no retries
    EXPECT_EQ(log_count("playback nudged"), 1);
}

}  // namespace
}  // namespace zorps
