// Every sound the audio service registers is a file it can decode (WAV, and the campaign music as
// MP3), of a length it plays whole, and the music loops come round without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "engine/platform/sdl/audio_device_sdl.hpp"
#include "tests/assets/asset_files.hpp"

namespace zorps::test {
namespace {

const char* const EFFECTS[] = {"explode",      "shoot",     "jump",          "ui_click",  "splash",     "hurt",      "turn",
                               "crate",        "charge_tick", "fuse",        "wind_howl", "crate_land", "sudden_death",
                               "ui_whoosh",    "backflip",  "death_pop",     "victory_cheer", "bark_hurt", "bark_fire",
                               "bark_victory", "splash_big"};

std::vector<std::string> voice_keys() {
    const std::pair<const char*, int> events[] = {{"fire", 12}, {"hurt", 10}, {"victory", 8}, {"drown", 6},
                                                  {"death", 10}, {"ready", 6}, {"miss", 6}};
    std::vector<std::string> keys;
    for (const auto& [event, count] : events)
        for (int i = 1; i <= count; ++i) keys.push_back(std::string("voice_") + event + "_" + std::to_string(i));
    return keys;
}

void expect_plain_wav(const Sound& s) {
    EXPECT_EQ(s.format, 1);  // PCM
    EXPECT_EQ(s.bits, 16);
    EXPECT_EQ(s.channels, 1);
    EXPECT_TRUE(s.rate == 22050 || s.rate == 44100) << s.rate;
    EXPECT_EQ(s.riff_size + 8, s.file_size);
    EXPECT_FALSE(s.samples.empty());
}

int peak(const Sound& s) {
    int p = 0;
    for (std::int16_t v : s.samples) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(SoundFiles, EveryEffectIsAShortAudibleOneShot) {
    for (const char* key : EFFECTS) {
        const auto path = built_assets() / "assets/audio/sfx" / (std::string(key) + ".wav");
        SCOPED_TRACE(path.string());
        const auto s = load_sound(path);
        ASSERT_TRUE(s.has_value());
        expect_plain_wav(*s);
        // The service cuts any effect at 2.5 s.
        EXPECT_LT(s->seconds(), 2.5);
        EXPECT_GT(s->seconds(), 0.02);
        EXPECT_GT(peak(*s), 32767 / 4);
        // A one-shot starts and ends at silence, so it never clicks in or out.
        EXPECT_LT(std::abs(s->samples.front()), 330);
        EXPECT_LT(std::abs(s->samples.back()), 330);
    }
}

TEST(SoundFiles, ExplosionAndWhooshSayTheirPieceBeforeTheyAreCut) {
    // The service stops "explode" after 380 ms and "ui_whoosh" after 200 ms.
    const std::pair<const char*, double> cuts[] = {{"explode", 0.38}, {"ui_whoosh", 0.2}};
    for (const auto& [key, cut] : cuts) {
        const auto s = load_sound(built_assets() / "assets/audio/sfx" / (std::string(key) + ".wav"));
        ASSERT_TRUE(s.has_value()) << key;
        double before = 0.0, after = 0.0;
        const auto at = static_cast<std::size_t>(cut * s->rate);
        for (std::size_t i = 0; i < s->samples.size(); ++i) (i < at ? before : after) += std::pow(s->samples[i], 2.0);
        EXPECT_GT(before, 9.0 * after) << key;
    }
}

TEST(SoundFiles, EveryVoiceLineDecodesAndEndsBeforeTheStuckVoiceLimit) {
    const std::vector<std::string> keys = voice_keys();
    ASSERT_EQ(keys.size(), 58u);
    for (const std::string& key : keys) {
        const auto path = built_assets() / "assets/audio/sfx/voice" / (key + ".wav");
        SCOPED_TRACE(path.string());
        const auto s = load_sound(path);
        ASSERT_TRUE(s.has_value());
        expect_plain_wav(*s);
        EXPECT_LT(s->seconds(), 2.5);
        EXPECT_GT(s->seconds(), 0.15);
        EXPECT_GT(peak(*s), 32767 / 3);
    }
}

struct Music {
    const char* file;
    bool loops;
};
const Music MUSIC[] = {{"menu_theme.wav", true},      {"battle_theme.wav", true},  {"victory_sting.wav", false},
                       {"defeat_sting.wav", false}, {"fight_fanfare.wav", false}};

TEST(SoundFiles, MusicLoopsComeRoundWithoutAClick) {
    for (const Music& m : MUSIC) {
        const auto path = built_assets() / "assets/audio/music" / m.file;
        SCOPED_TRACE(path.string());
        const auto s = load_sound(path);
        ASSERT_TRUE(s.has_value());
        expect_plain_wav(*s);
        EXPECT_GT(peak(*s), 32767 / 3);
        if (!m.loops) {
            EXPECT_GT(s->seconds(), 1.0);
            EXPECT_LT(s->seconds(), 8.0);
            EXPECT_LT(std::abs(s->samples.back()), 100);
            continue;
        }
        EXPECT_GT(s->seconds(), 8.0);
        // The step from the last sample back to the first must look like any other step of the
        // music, not like a jump: compare it with the typical sample-to-sample change.
        std::vector<int> steps;
        for (std::size_t i = 1; i < s->samples.size(); ++i) steps.push_back(std::abs(s->samples[i] - s->samples[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 9 / 10), steps.end());
        const int p90 = steps[steps.size() * 9 / 10];
        const int wrap = std::abs(s->samples.back() - s->samples.front());
        EXPECT_LE(wrap, std::max(330, p90)) << "loop jump " << wrap << " against typical " << p90;
    }
}

// The campaign hub's music is encoded as MP3 and only so; the game's audio layer decodes it
// through the mixer to the length the song was written to (32 beats at 100 per minute).
TEST(SoundFiles, CampaignMusicIsAnMp3TheMixerDecodes) {
    const auto music = built_assets() / "assets/audio/music";
    EXPECT_FALSE(std::filesystem::exists(music / "campaign_hub.wav"));
    const std::vector<std::uint8_t> bytes = read_bytes(music / "campaign_hub.mp3");
    ASSERT_GT(bytes.size(), 1000u);
    // An MPEG audio frame sync, or an ID3 tag before one.
    const bool sync = (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) || (bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3');
    EXPECT_TRUE(sync);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioServer server;
    AudioDevice* dev = server.set_device(std::make_unique<SdlAudioDevice>());
    if (std::string(dev->name()) != "sdl") GTEST_SKIP() << "no SDL audio here";
    const auto stream = server.load((music / "campaign_hub.mp3").string());
    ASSERT_TRUE(stream);
    EXPECT_NEAR(stream->length(), 32 * 60.0 / 100.0, 0.2);
}

}  // namespace
}  // namespace zorps::test
