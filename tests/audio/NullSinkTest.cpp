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
