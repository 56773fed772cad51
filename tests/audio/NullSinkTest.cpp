// The real output path: the default device is a PulseAudio null sink whose monitor is recorded.
#include "AudioTestSupport.h"
#include "SinkRecorder.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(NullSink, ToneOnTheDefaultDeviceComesOutAt440Hz) {
    REQUIRE_NULL_SINK(sink);
    const QString tone =
        ToneFile(QStringLiteral("sink.mp3"), Tone{.seconds = 1.5, .leftAmplitude = 0.5, .rightAmplitude = 0.5});

    SinkRecorder recorder(sink);
    ASSERT_TRUE(recorder.Started());
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "error " << BASS_ErrorGetCode();
    const HSTREAM stream = BASS_StreamCreateFile(false, tone.toUtf8().constData(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    // The null sink may take a while to start pulling; the level follows what is heard.
    std::uint32_t level = 0;
    for (int tries = 0; tries < 300 && level < 14000; ++tries) {
        std::this_thread::sleep_for(10ms);
        level = BASS_ChannelGetLevel(stream) >> 16;
    }
    EXPECT_NEAR(level, 16384.0, 1500.0);
    WaitUntilInactive(stream, 5s);
    std::this_thread::sleep_for(300ms);
    BASS_Free();

    ExpectHeardTone(recorder.Stop(), 1.5, 440.0);
}

// The output keeps a lead written ahead of what is heard: a stop takes it back, so that the sound
// ends at once, and the position is that of the sound heard, not of the lead.
TEST(NullSink, StopIsHeardAtOnceAndThePositionIsWhatWasHeard) {
    REQUIRE_NULL_SINK(sink);
    const QString tone =
        ToneFile(QStringLiteral("long.mp3"), Tone{.seconds = 3.0, .leftAmplitude = 0.5, .rightAmplitude = 0.5});

    SinkRecorder recorder(sink);
    ASSERT_TRUE(recorder.Started());
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "error " << BASS_ErrorGetCode();
    const HSTREAM stream = BASS_StreamCreateFile(false, tone.toUtf8().constData(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    // A sound server just started may take a while to start pulling: silence plays until it does.
    const HSTREAM silence = BASS_StreamCreateFile(
        false, ToneFile(QStringLiteral("silent.mp3"), Tone{.leftAmplitude = 0, .rightAmplitude = 0}).toUtf8().constData(),
        0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(silence, true));
    for (int tries = 0; tries < 300 && BASS_ChannelGetPosition(silence, BASS_POS_BYTE) == 0; ++tries)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(BASS_ChannelStop(silence));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
    std::this_thread::sleep_for(100ms);
    const double position = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
    std::this_thread::sleep_for(400ms);
    BASS_Free();

    const double heard = SoundingFrames(recorder.Stop()) / 44100.0;
    // Both the start and the stop take back the lead (0.2 s): only the device's latency differs.
    EXPECT_NEAR(heard, played.count(), 0.1);
    EXPECT_NEAR(position, heard, 0.06);
}
