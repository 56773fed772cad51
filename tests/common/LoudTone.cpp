// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudTone.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {
// Writes the value's sizeof(T) bytes in little-endian order, as WAV requires, whatever the host's
// byte order.
template <typename T> void Append(QByteArray& bytes, T value) {
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}
} // namespace

// Writes a 44-byte PCM header and then the samples. For 2 seconds there are 88200 frames, the data
// size is 352800 and the RIFF size is 36 + 352800.
void WriteLoudWav(const QString& path, int seconds) {
    constexpr quint32 rate = 44100;
    constexpr quint16 channels = 2;
    constexpr quint16 bytesPerFrame = channels * 2;
    const quint32 frames = rate * static_cast<quint32>(seconds);
    QByteArray wav("RIFF");
    Append<quint32>(wav, 36 + frames * bytesPerFrame);
    wav.append("WAVEfmt ");
    Append<quint32>(wav, 16);
    Append<quint16>(wav, 1); // PCM
    Append<quint16>(wav, channels);
    Append<quint32>(wav, rate);
    // The byte rate is 44100 × 4 = 176400.
    Append<quint32>(wav, rate * bytesPerFrame);
    Append<quint16>(wav, bytesPerFrame);
    Append<quint16>(wav, 16);
    wav.append("data");
    Append<quint32>(wav, frames * bytesPerFrame);
    for (quint32 frame = 0; frame < frames; ++frame) {
        // A 441 Hz sine at amplitude 32000 of 32767 gives exactly 100 samples per cycle at 44100
        // Hz. Both channels get the same sample.
        const auto sample = static_cast<qint16>(32000 * std::sin(2 * std::numbers::pi * 441 * frame / rate));
        Append(wav, sample);
        Append(wav, sample);
    }
    WriteAll(path, wav);
}

void MakeLoudMp3(const QString& path, int seconds) {
    // The intermediate WAV sits next to the target. When lame fails, ASSERT returns early and the
    // WAV is left in place.
    const QString wav = path + QStringLiteral(".source.wav");
    WriteLoudWav(wav, seconds);
    int exitCode = -1;
    const QByteArray output = RunTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, path}, &exitCode);
    ASSERT_EQ(exitCode, 0) << "lame could not encode the fixture: " << output.toStdString();
    QFile::remove(wav);
}

// A program that cannot start or that crashes gives -1. readAll reads standard output, which with
// merged channels includes standard error.
QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode, bool merged) {
    QProcess process;
    process.setProcessChannelMode(merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    if (exitCode)
        *exitCode = ran ? process.exitCode() : -1;
    return process.readAll();
}

int RecommendedGainChange(const QString& mp3gain, const QString& path) {
    int exitCode = -1;
    const QByteArray table =
        RunTool(mp3gain, {QStringLiteral("-o"), QStringLiteral("-s"), QStringLiteral("s"), path}, &exitCode, false);
    EXPECT_EQ(exitCode, 0) << table.toStdString();
    // Only a row whose first field is exactly the path counts. For example "x.mp3\t-5\t..." gives
    // -5; other rows are passed over.
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && QString::fromUtf8(fields[0]) == path)
            return fields[1].toInt();
    }
    ADD_FAILURE() << "no analysis in: " << table.toStdString();
    return 0;
}
