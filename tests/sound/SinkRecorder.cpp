// SPDX-License-Identifier: GPL-3.0-or-later
#include "SinkRecorder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {
// The recording lives in the recorder's own temporary folder, so recorders never share a file.
QString RecordingFile(const QTemporaryDir& folder) {
    return folder.filePath(QStringLiteral("monitor.raw"));
}
} // namespace

// Falls back to the temporary folder without XDG_RUNTIME_DIR; flock blocks until any other holder
// lets go. If the open fails, the descriptor stays negative and the test runs without the lock.
SinkLock::SinkLock() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    const QByteArray path = QFile::encodeName(runtime + QStringLiteral("/tolvane-null-sink.lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

// Closing the descriptor releases the lock.
SinkLock::~SinkLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The lock and folder members are built before the recorder, so the sink is held and the folder
// exists when parec starts; the 300 ms pause lets parec connect.
SinkRecorder::SinkRecorder(const QString& sink)
    : m_recorder(QStringLiteral("parec"),
                 {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--latency-msec=20"),
                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                  QStringLiteral("--raw"), RecordingFile(m_folder)}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Waiting for parec to exit before reading means it has finished writing; dividing by 4 drops a
// partial frame, e.g. 10 bytes give 2 frames, 4 samples.
std::vector<std::int16_t> SinkRecorder::Stop() {
    m_recorder.Terminate();
    m_recorder.Wait();
    const QByteArray bytes = ReadAll(RecordingFile(m_folder));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    if (!samples.empty()) // nothing recorded: no buffer to copy from
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(std::int16_t));
    return samples;
}

void ExpectHeardTone(const std::vector<std::int16_t>& samples, double seconds, double frequency) {
    // A loaded machine may leave gaps in the sound or in the recording: the length only roughly.
    EXPECT_NEAR(SoundingFrames(samples) / 44100.0, seconds, 0.3) << "recorded " << samples.size() / 2 << " frames";
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(MedianPeriodFrequency(samples, channel, 44100), frequency, 5.0) << "channel " << channel;
}
