// The real output path: the default device is a PulseAudio null sink whose monitor is recorded.
#include "AudioTestSupport.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
QString RecordingPath() {
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("monitor.raw"));
}
} // namespace

TEST(NullSink, ToneOnTheDefaultDeviceComesOutAt440Hz) {
    const QString sink = qEnvironmentVariable("TOLVANE_NULL_SINK");
    if (sink.isEmpty()) {
        if (qEnvironmentVariable("CI") == QStringLiteral("true"))
            FAIL() << "TOLVANE_NULL_SINK is not set: scripts/test.sh starts the null sink";
        GTEST_SKIP() << "no PulseAudio null sink (run through scripts/test.sh)";
    }
    const QString tone =
        ToneFile(QStringLiteral("sink.mp3"), Tone{.seconds = 1.5, .leftAmplitude = 0.5, .rightAmplitude = 0.5});

    const QString recording = RecordingPath();
    ChildProcess recorder(QStringLiteral("parec"),
                          {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--latency-msec=20"),
                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                           QStringLiteral("--channels=2"), QStringLiteral("--raw"), recording});
    ASSERT_TRUE(recorder.Started());
    std::this_thread::sleep_for(300ms);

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

    recorder.Terminate();
    recorder.Wait();
    const QByteArray bytes = ReadAll(recording);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(std::int16_t));

    EXPECT_NEAR(SoundingFrames(samples) / 44100.0, 1.5, 0.1) << "recorded " << samples.size() / 2 << " frames";
    EXPECT_NEAR(SignChangesPerSecond(samples, 0, 44100), 880.0, 10.0);
    EXPECT_NEAR(SignChangesPerSecond(samples, 1, 44100), 880.0, 10.0);
}
