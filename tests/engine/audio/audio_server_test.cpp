/*
 * Drives the audio server and its players through small test devices, so no sound hardware is
 * needed. Time passes in one of two ways. On the silent starting device, advance() moves playback
 * by a number of seconds and each sound leaves a record to check. On a device that pulls, mix()
 * consumes the frames and a later advance() delivers the finished notice. Listeners must therefore
 * be connected before the advance() that is to reach them.
 */
#include "engine/audio/audio_server.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/decibels.hpp"
#include "engine/audio/null_audio_device.hpp"

namespace zorps {
namespace {

// One second of a constant level at 1000 Hz, mono.
std::shared_ptr<AudioStream> constant(std::int16_t level, int frames = 1000, int rate = 1000) {
    // The parentheses matter: they ask for `frames` copies of `level`, where braces would make a
    // list of two samples. Each call builds a new stream, so setting a loop on one leaves the
    // others alone.
    return std::make_shared<AudioStream>("const.wav", rate, 1, std::vector<std::int16_t>(frames, level));
}

// A device that pulls: the test drives mix() by hand.
class PullingDevice final : public AudioDevice {
public:
    const char* name() const override { return "pulling"; }
    bool open(AudioServer&) override { return true; }
    void close() override {}
    // Being a puller is what sets this device apart from the silent one, whose pulls() is false.
    bool pulls() const override { return true; }
};

// Refuses to open, so the server has to put its silent device in place. It claims to pull, so a
// test can tell from pulls() whether this device was wrongly kept.
class FailingDevice final : public AudioDevice {
public:
    const char* name() const override { return "failing"; }
    bool open(AudioServer&) override { return false; }
    void close() override {}
    bool pulls() const override { return true; }
};

TEST(Decibels, SilenceAndUnity) {
    // The logarithm of zero is minus infinity, and the way back has to give exactly zero, so a
    // muted bus is truly silent and not just very quiet.
    EXPECT_EQ(linear_to_db(0.0), -INFINITY);
    EXPECT_DOUBLE_EQ(db_to_linear(linear_to_db(0.0)), 0.0);
    EXPECT_NEAR(linear_to_db(1.0), 0.0, 1e-12);
    EXPECT_NEAR(db_to_linear(linear_to_db(0.45)), 0.45, 1e-12);
    // Amplitude decibels: 20 * log10(2) = 6.0206.
    EXPECT_NEAR(linear_to_db(2.0), 6.0206, 1e-3);
}

TEST(AudioServer, KnowsWhetherASoundDeviceIsInUse) {
    AudioServer server;
    EXPECT_FALSE(server.has_sound_device()) << "it starts on its silent device";
    server.set_device(std::make_unique<PullingDevice>());
    EXPECT_TRUE(server.has_sound_device());
    server.set_device(std::make_unique<FailingDevice>());
    EXPECT_FALSE(server.has_sound_device()) << "a device that would not open leaves the silent one";
    // The pulling device set before does not come back after the failure; the cast gives null for
    // anything but the silent device.
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(&server.device()), nullptr);
}

TEST(AudioServer, BusesSendIntoMasterAndMultiply) {
    AudioServer server;
    EXPECT_EQ(server.bus_count(), 1);
    EXPECT_EQ(server.bus_name(0), "Master");
    const int music = server.add_bus("Music");
    // Adding a name that exists hands back the index it already has, so callers may add a bus
    // without looking for it first.
    EXPECT_EQ(server.add_bus("Music"), music);
    EXPECT_EQ(server.bus_send(music), "Master");
    server.set_bus_volume_db(0, linear_to_db(0.5));
    server.set_bus_volume_db(music, linear_to_db(0.4));
    // A bus's gain is the product along its sends: 0.4 for Music times 0.5 for Master.
    EXPECT_NEAR(server.bus_gain(music), 0.2, 1e-12);
    EXPECT_NEAR(server.bus_gain(0), 0.5, 1e-12);

    const int sub = server.add_bus("Sub");
    server.set_bus_send(sub, "Music");
    server.set_bus_volume_db(sub, linear_to_db(0.5));
    // Three levels deep: 0.5 * 0.4 * 0.5 = 0.1.
    EXPECT_NEAR(server.bus_gain(sub), 0.1, 1e-12);
    // A send to itself or nowhere ends in Master.
    server.set_bus_send(sub, "Sub");
    // Following sends from a bus that feeds itself would have no end, so the chain is forced to
    // reach Master.
    EXPECT_EQ(server.bus_send(sub), "Master");
    server.set_bus_volume_db(0, linear_to_db(0.0));
    // Master at minus infinity decibels silences the buses below it exactly, hence no tolerance
    // here.
    EXPECT_DOUBLE_EQ(server.bus_gain(music), 0.0);
    EXPECT_EQ(server.bus_index("Nope"), -1);
}

TEST(AudioServer, SimulatedPlaybackEndsAndRaisesFinishedOnce) {
    AudioServer server;
    // The pointer only looks into the device that the server owns, so it is valid as long as that
    // device stays in use.
    auto* dev = dynamic_cast<NullAudioDevice*>(&server.device());
    ASSERT_NE(dev, nullptr);
    auto player = server.create_player("Master");
    player->set_stream(constant(100));  // 1 s
    player->set_pitch_scale(2.0);       // ends after 0.5 s
    int finished = 0;
    player->finished.connect([&] { ++finished; });
    player->play();
    server.advance(0.25);
    EXPECT_TRUE(player->is_playing());
    // The position counts seconds of the stream, not of the clock: 0.25 s at double pitch is 0.5 s
    // into the sound.
    EXPECT_NEAR(player->playback_position(), 0.5, 1e-9);
    server.advance(0.3);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(finished, 1);
    server.advance(1.0);
    // More time after the end must not raise the signal again.
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(dev->records().size(), 1u);
    EXPECT_TRUE(dev->records()[0].ended_by_itself);
    // The record closes at the end of the step in which the sound ran out: 0.25 + 0.3 = 0.55 s,
    // though the stream itself was through at 0.5 s.
    EXPECT_NEAR(dev->records()[0].duration(), 0.55, 1e-9);
    EXPECT_EQ(dev->records()[0].start.bus, "Master");
    EXPECT_DOUBLE_EQ(dev->records()[0].start.pitch_scale, 2.0);
}

TEST(AudioServer, StopAndLoopNeverRaiseFinished) {
    AudioServer server;
    auto* dev = dynamic_cast<NullAudioDevice*>(&server.device());
    auto player = server.create_player();
    auto stream = constant(100);
    stream->set_loop(true);
    player->set_stream(stream);
    int finished = 0;
    player->finished.connect([&] { ++finished; });
    player->play();
    server.advance(2.5);
    EXPECT_TRUE(player->is_playing());
    // Two and a half turns of a one-second loop leave the position at 0.5 s, while the record
    // below counts the full 2.5 s.
    EXPECT_NEAR(player->playback_position(), 0.5, 1e-9);
    player->stop();
    server.advance(1.0);
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(dev->records().size(), 1u);
    // Only a sound that runs out counts as ended by itself; stop() closes the record without that
    // mark and without the signal.
    EXPECT_FALSE(dev->records()[0].ended_by_itself);
    EXPECT_NEAR(dev->records()[0].duration(), 2.5, 1e-9);
    EXPECT_TRUE(dev->records()[0].start.loop);
}

TEST(AudioServer, RestartAndStreamChangeEndTheRecordedSound) {
    AudioServer server;
    auto* dev = dynamic_cast<NullAudioDevice*>(&server.device());
    auto player = server.create_player();
    player->set_stream(constant(100));
    player->play();
    server.advance(0.1);
    // Playing again while a sound runs closes the first record and opens a second, both on the
    // same player.
    player->play();
    server.advance(0.1);
    // Taking the stream away stops the sound at once, which closes the second record.
    player->set_stream(nullptr);
    EXPECT_FALSE(player->is_playing());
    player->play();  // nothing without a stream
    EXPECT_FALSE(player->is_playing());
    // Still two: the play() without a stream left no record.
    ASSERT_EQ(dev->records().size(), 2u);
    EXPECT_NEAR(dev->records()[0].duration(), 0.1, 1e-9);
    EXPECT_NEAR(dev->records()[1].duration(), 0.1, 1e-9);
    EXPECT_TRUE(dev->playing().empty());
}

TEST(AudioServer, BadPitchBecomesTheSmallestAllowed) {
    AudioServer server;
    auto player = server.create_player();
    // Positive infinity belongs to the bad values too and goes to the minimum, not the maximum.
    // NaN needs care because it compares false with everything, so a plain clamp would let it
    // through.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
        player->set_pitch_scale(bad);
        EXPECT_DOUBLE_EQ(player->pitch_scale(), AudioPlayer::MIN_PITCH_SCALE) << bad;
    }
    // A finite value that is merely too large is clamped to the upper limit instead.
    player->set_pitch_scale(100.0);
    EXPECT_DOUBLE_EQ(player->pitch_scale(), AudioPlayer::MAX_PITCH_SCALE);
}

TEST(AudioServer, MixAppliesBusAndVoiceGainAndResamples) {
    AudioServer server;
    server.set_device(std::make_unique<PullingDevice>());
    const int sfx = server.add_bus("SFX");
    server.set_bus_volume_db(sfx, linear_to_db(0.5));
    auto player = server.create_player("SFX");
    player->set_stream(constant(16384, 10, 1000));  // 0.5 full scale, 10 frames
    player->set_volume_db(linear_to_db(0.5));
    player->play();
    // Output is interleaved stereo, so frame n has its left sample at 2 * n and its right one at 2
    // * n + 1, also for a mono stream.
    std::vector<float> out(2 * 40);
    server.mix(out.data(), 40, 2000);  // half speed at twice the rate: 20 output frames
    // 16384 / 32768 = 0.5, times 0.5 for the bus and 0.5 for the voice, gives 0.125.
    EXPECT_NEAR(out[0], 0.125, 1e-4);
    EXPECT_NEAR(out[1], 0.125, 1e-4);
    EXPECT_NEAR(out[2 * 19], 0.125, 1e-4);
    // Frame 19 is the last with sound; from frame 20 on the rest of the buffer is silence.
    EXPECT_FLOAT_EQ(out[2 * 20], 0.0f);
    EXPECT_FALSE(player->is_playing());
    // Connected after the mix has already ended the sound, and still in time, since mix() leaves
    // the notice for advance() to deliver.
    int finished = 0;
    player->finished.connect([&] { ++finished; });
    server.advance(0.0);  // the notice comes on the main loop
    EXPECT_EQ(finished, 1);
}

TEST(AudioServer, MixPitchInterpolatesAndUnknownBusPlaysOnMaster) {
    AudioServer server;
    server.set_device(std::make_unique<PullingDevice>());
    auto ramp = std::make_shared<AudioStream>("ramp", 1000, 1, std::vector<std::int16_t>{0, 8192, 16384, 24576});
    auto player = server.create_player("NoSuchBus");
    player->set_stream(ramp);
    player->set_pitch_scale(0.5);
    player->play();
    std::vector<float> out(2 * 3);
    // At equal rates and half pitch each output frame moves half a sample: positions 0, 0.5 and 1
    // read 0, 4096 and 8192, which are 0, 0.125 and 0.25 of full scale.
    server.mix(out.data(), 3, 1000);
    EXPECT_NEAR(out[0], 0.0, 1e-4);
    EXPECT_NEAR(out[2], 0.125, 1e-4);  // halfway between the first two samples
    EXPECT_NEAR(out[4], 0.25, 1e-4);
}

TEST(AudioServer, FailingDeviceFallsBackToSilence) {
    AudioServer server;
    AudioDevice* dev = server.set_device(std::make_unique<FailingDevice>());
    // set_device() returns the device really in use, which need not be the one handed in.
    EXPECT_STREQ(dev->name(), "null");
    EXPECT_FALSE(server.device().pulls());
}

TEST(AudioServer, PlayerOutlivesServer) {
    std::unique_ptr<AudioPlayer> player;
    {
        AudioServer server;
        player = server.create_player();
        player->set_stream(constant(1));
        player->play();
    }
    // Under the sanitizers this catches any reach into the dead server.
    player->stop();
    // A player without its server counts as stopped, and the play() after it must do no harm
    // either.
    EXPECT_FALSE(player->is_playing());
    player->play();
}

TEST(AudioServer, FinishedListenerMayFreeAnotherPlayer) {
    AudioServer server;
    auto a = server.create_player();
    auto b = server.create_player();
    a->set_stream(constant(1, 10));
    b->set_stream(constant(1, 10));
    int b_finished = 0;
    // Both sounds last 10 ms and end in the same advance(), so b is destroyed while the server is
    // still handing out notices. It must not touch b afterwards, nor raise b's signal.
    a->finished.connect([&] { b.reset(); });
    b->finished.connect([&] { ++b_finished; });
    a->play();
    b->play();
    server.advance(1.0);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(b_finished, 0);
}

}  // namespace
}  // namespace zorps
