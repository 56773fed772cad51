// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory while the audio layer decodes files that declare unusual sample rates: a 6 KB
// WAV of 1 Hz (25 minutes at the layer's 44100 Hz), and 8 kHz and 192 kHz files for comparison,
// all decoded to their end through a decoding channel. Goal: the peak stays flat, well under
// 50 MB, whatever the rate. Reported as the counters peak_rss_mb (the process's peak so far, read
// after each file) and decoded_s (seconds of output).
#include "Bass.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vector>

namespace {
double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A stereo sine of the given length made by sox.
QString ToneWav(const QTemporaryDir& folder, int rate, int seconds) {
    const QString path = folder.filePath(QStringLiteral("tone%1.wav").arg(rate));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                       QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
                       QString::number(seconds), QStringLiteral("sine"), QString::number(rate / 10.0),
                       QStringLiteral("vol"), QStringLiteral("0.5")});
    return path;
}

void DecodeWholeFile(benchmark::State& state, int rate, int seconds) {
    QTemporaryDir folder;
    const QString path = ToneWav(folder, rate, seconds);
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr) || !BASS_PluginLoad("bass_sndfile.so", 0)) {
        state.SkipWithError("the layer or its libsndfile plug-in did not start");
        BASS_Free();
        return;
    }
    double decoded = 0;
    for (auto _ : state) {
        const HSTREAM stream =
            BASS_StreamCreateFile(false, QFile::encodeName(path).constData(), 0, 0, BASS_STREAM_DECODE);
        if (!stream) {
            state.SkipWithError("the file was not opened");
            break;
        }
        std::vector<char> buffer(1 << 16);
        for (std::uint32_t got = 0; (got = BASS_ChannelGetData(stream, buffer.data(), 1 << 16)) != BASS_FAILED;)
            decoded += got / 4 / 44100.0;
        BASS_StreamFree(stream);
    }
    BASS_Free();
    BASS_PluginFree(0);
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    state.counters["decoded_s"] = decoded;
}
} // namespace

BENCHMARK_CAPTURE(DecodeWholeFile, rate_8000, 8000, 60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(DecodeWholeFile, rate_192000, 192000, 60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(DecodeWholeFile, rate_1, 1, 1500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
