/*
 * Records a PulseAudio sink's monitor with a parec child process into a raw file in a temporary
 * folder. On Stop it ends the child and returns the file as interleaved 16-bit stereo samples at
 * 44100 Hz. ExpectHeardTone checks such a recording for the length of its sound and for its pitch
 * on both channels.
 */
#include "SinkRecorder.h"

#include "TestSupport.h"

#include <cstring>
#include <thread>

namespace {
QString RecordingFile(const QTemporaryDir& folder) {
    return folder.filePath(QStringLiteral("monitor.raw"));
}
} // namespace

SinkRecorder::SinkRecorder(const QString& sink)
    : m_recorder(QStringLiteral("parec"),
                 {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--latency-msec=20"),
                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                  QStringLiteral("--raw"), RecordingFile(m_folder)}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::vector<std::int16_t> SinkRecorder::Stop() {
    m_recorder.Terminate();
    m_recorder.Wait();
    const QByteArray bytes = ReadAll(RecordingFile(m_folder));
    // Each frame is four bytes, and a trailing partial frame is dropped: 10 bytes give 2 frames,
    // so 4 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(std::int16_t));
    return samples;
}

void ExpectHeardTone(const std::vector<std::int16_t>& samples, double seconds, double frequency) {
    EXPECT_NEAR(SoundingFrames(samples) / 44100.0, seconds, 0.1) << "recorded " << samples.size() / 2 << " frames";
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(SignChangesPerSecond(samples, channel, 44100), 2 * frequency, 10.0) << "channel " << channel;
}
