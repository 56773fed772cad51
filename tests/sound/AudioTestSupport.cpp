// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioTestSupport.h"

#include "TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <thread>

namespace {
// A function-local static folder, made on the first call and removed when the test program ends,
// so every fixture of one program shares it; the trailing slash lets callers append a bare file
// name.
QString FixtureFolder() {
    static QTemporaryDir folder;
    return folder.path() + u'/';
}
} // namespace

// A file already there under this name is reused whatever tone is passed, so each name must always
// go with the same tone; the ending picks the writer: ".mp3" through lame, ".flac" as FLAC,
// anything else as WAV.
QString ToneFile(const QString& name, const Tone& tone) {
    const QString path = FixtureFolder() + name;
    if (!QFile::exists(path)) {
        if (name.endsWith(QStringLiteral(".mp3")))
            WriteToneMp3(path, tone);
        else
            WriteTone(path, tone, name.endsWith(QStringLiteral(".flac")));
    }
    return path;
}

// The fixed seed gives the same 16384 bytes on every run, each drawn from 0 to 255.
QString RandomBytesFile() {
    const QString path = FixtureFolder() + QStringLiteral("random.bin");
    if (!QFile::exists(path)) {
        QByteArray bytes(16384, '\0');
        QRandomGenerator generator(20240601);
        for (char& byte : bytes)
            byte = static_cast<char>(generator.bounded(256));
        WriteAll(path, bytes);
    }
    return path;
}

// A frame is two 16-bit samples, 4 bytes; when a call gives less than asked, the loop asks for the
// rest, e.g. 10 frames with 24 bytes back leaves done at 6 and asks for 16 more. It stops on
// failure or zero bytes, and the resize drops the unfilled tail.
std::vector<std::int16_t> DecodeFrames(HSTREAM stream, std::size_t frames) {
    std::vector<std::int16_t> samples(frames * 2);
    std::size_t done = 0;
    while (done < frames) {
        const std::uint32_t bytes =
            BASS_ChannelGetData(stream, samples.data() + done * 2, static_cast<std::uint32_t>((frames - done) * 4));
        if (bytes == BASS_FAILED || bytes == 0)
            break;
        done += bytes / 4;
    }
    samples.resize(done * 2);
    return samples;
}

// At most sixty seconds of 44100 frames; anything longer is cut.
std::vector<std::int16_t> DecodeAll(HSTREAM stream) {
    return DecodeFrames(stream, 60 * 44100);
}

// Polls every 2 ms; the elapsed time is returned even when the timeout ended the wait, so callers
// can tell the two apart.
std::chrono::duration<double> WaitUntilInactive(HSTREAM stream, std::chrono::duration<double> timeout) {
    const auto start = std::chrono::steady_clock::now();
    while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING && std::chrono::steady_clock::now() - start < timeout)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::chrono::steady_clock::now() - start;
}
