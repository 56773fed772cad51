#include "NormaliseTestSupport.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {
class RecordingProgress final : public NormalizeProgress {
public:
    RecordingProgress(std::shared_ptr<ProgressRecorder::Record> record, const QString& text)
        : m_record(std::move(record)) {
        ++m_record->made;
        m_record->texts << text;
    }
    ~RecordingProgress() override { ++m_record->destroyed; }
    void SetPercent(int percent) override { m_record->percents.push_back(percent); }

private:
    std::shared_ptr<ProgressRecorder::Record> m_record;
};

template <typename T> void Append(QByteArray& bytes, T value) {
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}
} // namespace

ProgressRecorder::ProgressRecorder()
    : m_previous(SetNormalizeProgressFactory(
          [record = m_record](const QString& text) { return std::make_unique<RecordingProgress>(record, text); })) {}

ProgressRecorder::~ProgressRecorder() {
    SetNormalizeProgressFactory(std::move(m_previous));
}

void WriteLoudWav(const QString& path, int seconds) {
    constexpr quint32 rate = 44100;
    constexpr quint16 channels = 2;
    constexpr quint16 bytesPerFrame = channels * 2;
    const quint32 dataSize = rate * static_cast<quint32>(seconds) * bytesPerFrame;
    QByteArray wav("RIFF");
    Append<quint32>(wav, 36 + dataSize);
    wav.append("WAVEfmt ");
    Append<quint32>(wav, 16);
    Append<quint16>(wav, 1); // PCM
    Append<quint16>(wav, channels);
    Append<quint32>(wav, rate);
    Append<quint32>(wav, rate * bytesPerFrame);
    Append<quint16>(wav, bytesPerFrame);
    Append<quint16>(wav, 16);
    wav.append("data");
    Append<quint32>(wav, dataSize);
    for (quint32 frame = 0; frame < rate * static_cast<quint32>(seconds); ++frame) {
        const auto sample = static_cast<qint16>(32000 * std::sin(2 * std::numbers::pi * 441 * frame / rate));
        Append(wav, sample);
        Append(wav, sample);
    }
    WriteAll(path, wav);
}

void MakeLoudMp3(const QString& path, int seconds) {
    const QString wav = path + QStringLiteral(".source.wav");
    WriteLoudWav(wav, seconds);
    int exitCode = -1;
    const QByteArray output = RunTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, path}, &exitCode);
    ASSERT_EQ(exitCode, 0) << "lame could not encode the fixture: " << output.toStdString();
    QFile::remove(wav);
}

QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode, bool merged) {
    QProcess process;
    process.setProcessChannelMode(merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    if (exitCode)
        *exitCode = ran ? process.exitCode() : -1;
    return process.readAll();
}

void WriteScript(const QString& path, const QByteArray& body) {
    WriteAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void SetWritable(const QString& path, bool writable) {
    const QFileDevice::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, writable ? readable | QFile::WriteOwner : readable));
}
