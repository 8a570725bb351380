/*
 * Plays and decodes sound through the SDL device without audio hardware. The device consumes
 * samples in real time, while the test thread calls server.advance(), as a main loop would, to
 * have the end of a sound reported. Both tests skip themselves when the server's device does not
 * turn out to be SDL.
 */
#include "engine/platform/sdl/audio_device_sdl.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_server.hpp"

namespace zorps {
namespace {

using namespace std::chrono_literals;

// SDL's dummy driver mixes in real time without a sound card.
class SdlAudioDeviceTest : public ::testing::Test {
protected:
    // Has to be set before the device is created, and replaces a value from the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioDeviceTest, PlaysOnTheDeviceAndReportsTheEndOnTheMainLoop) {
    AudioServer server;
    AudioDevice* dev = server.set_device(std::make_unique<SdlAudioDevice>());
    if (std::string(dev->name()) != "sdl") GTEST_SKIP() << "no SDL audio here";
    EXPECT_TRUE(dev->pulls());
    auto player = server.create_player();
    // 800 mono samples at 8000 Hz last 0.1 s, far below the 3 s limit of the loop.
    player->set_stream(std::make_shared<AudioStream>("beep", 8000, 1, std::vector<std::int16_t>(800, 1000)));
    int finished = 0;
    player->finished.connect([&] { ++finished; });
    player->play();
    const auto end = std::chrono::steady_clock::now() + 3s;
    // Keeps calling advance() after the samples have run out, until the signal arrives.
    while (finished == 0 && std::chrono::steady_clock::now() < end) {
        server.advance(0.01);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player->is_playing());
}

TEST_F(SdlAudioDeviceTest, DecodesThroughTheMixerIntoDeviceFormat) {
    AudioServer server;
    AudioDevice* dev = server.set_device(std::make_unique<SdlAudioDevice>());
    if (std::string(dev->name()) != "sdl") GTEST_SKIP() << "no SDL audio here";
    // A tiny 22050 Hz mono WAV; the mixer converts it to 44100 Hz stereo.
    const auto path = std::filesystem::temp_directory_path() / ("zorps_sdl_decode_" + std::to_string(::getpid()) + ".wav");
    {
        // The inner scope closes the file, so all of it is written before decode_file reads it.
        std::ofstream f(path, std::ios::binary);
        // Writes the bytes in the machine's own order; WAV wants the lowest byte first.
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t frames = 2205;
        f.write("RIFF", 4);
        // The size counts what follows the first 8 bytes: 36 of header and 4410 of samples.
        u32(36 + frames * 2);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(22050);
        // Bytes per second: 22050 frames of 2 bytes each.
        u32(44100);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) u16(1000);
    }
    auto stream = dev->decode_file(path.string());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->sample_rate(), SdlAudioDevice::RATE);
    EXPECT_EQ(stream->channels(), 2);
    // 2205 frames at 22050 Hz are 0.1 s, and the conversion must keep that length.
    EXPECT_NEAR(stream->length(), 0.1, 0.002);
    EXPECT_FALSE(dev->decode_file("/nonexistent.mp3"));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zorps
