// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time used by the audio layer while it plays 30 s of MP3 on the "no sound" device, plain
// and scrambled (read through the player's file operations), and at 48 kHz (resampled).
// Goal: at most 2 % of one core. Reported as the counter cpu_percent. The counter
// real_time_ratio is the wall time per second of sound: 1.0 when the device plays in real time
// (the goal; a loaded machine can only make it longer).
#include "Bass.h"
#include "Codec.h"
#include "PlayFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>
#include <optional>
#include <thread>

namespace {
// The length of the generated chord, and the play time per run that real_time_ratio divides by.
constexpr int Seconds = 30;

// A 16-bit stereo WAV of a chord whose notes move, so the encoder has real work.
QByteArray ChordWav(int rate) {
    // Two 16-bit channels make 4 bytes per frame: at 44100 Hz that is 1,323,000 frames and
    // 5,292,000 bytes.
    const int frames = rate * Seconds;
    QByteArray data(frames * 4, '\0');
    auto* samples = reinterpret_cast<std::int16_t*>(data.data());
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The lower notes wobble by ±5 % in pitch, one cycle every 5 s.
        const double bend = 1.0 + 0.05 * std::sin(2 * std::numbers::pi * 0.2 * t);
        const double left =
            std::sin(2 * std::numbers::pi * 220 * bend * t) + 0.5 * std::sin(2 * std::numbers::pi * 330 * t);
        const double right =
            std::sin(2 * std::numbers::pi * 277 * bend * t) + 0.5 * std::sin(2 * std::numbers::pi * 440 * t);
        // The two sines together peak at 1.5 × 16000 = 24000, inside the 16-bit range.
        samples[2 * i] = static_cast<std::int16_t>(left * 16000);
        samples[2 * i + 1] = static_cast<std::int16_t>(right * 16000);
    }
    // A 44-byte PCM WAV header: the chunk sizes, then format 1, 2 channels, the rate, byte rate
    // rate × 4, block align 4 and 16 bits.
    QByteArray header(44, '\0');
    const auto put32 = [&](int at, std::uint32_t value) { std::memcpy(header.data() + at, &value, 4); };
    const auto put16 = [&](int at, std::uint16_t value) { std::memcpy(header.data() + at, &value, 2); };
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus
    // the data.
    put32(4, static_cast<std::uint32_t>(36 + data.size()));
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, static_cast<std::uint32_t>(rate));
    put32(28, static_cast<std::uint32_t>(rate * 4));
    put16(32, 4);
    put16(34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    put32(40, static_cast<std::uint32_t>(data.size()));
    return header + data;
}

// The chord as an MP3 in the folder, made once.
QString ChordMp3(const QTemporaryDir& folder, int rate) {
    const QString mp3 = folder.filePath(QStringLiteral("chord%1.mp3").arg(rate));
    // Each rate is encoded once per program run, since Folder() keeps one directory; the WAV path
    // is reused for every rate.
    if (QFile::exists(mp3))
        return mp3;
    const QString wav = folder.filePath(QStringLiteral("chord.wav"));
    QFile file(wav);
    // An empty path comes back when the WAV cannot be written.
    if (!file.open(QIODevice::WriteOnly) || file.write(ChordWav(rate)) < 0)
        return {};
    file.close();
    // lame takes the output rate in kHz (44.1 or 48) and encodes at 192 kbit/s.
    QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("192"),
                                               QStringLiteral("--resample"), QString::number(rate / 1000.0), wav, mp3});
    return mp3;
}

// One temporary directory shared by all benchmarks, removed when the process exits.
const QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

// Counts the CPU time of every thread in the process, so the audio layer's own threads are
// included.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

enum class Kind { Plain, Scrambled };

void PlayThirtySeconds(benchmark::State& state, Kind kind, int rate) {
    const QString plain = ChordMp3(Folder(), rate);
    const QString scrambled = Folder().filePath(QStringLiteral("chord%1.smp").arg(rate));
    // Sets the algorithm that Algorithm() returns for the scrambling below.
    SetAlgorithm(TAlgorithm{{0x3C, 0x7E, 0x14, 0xA9}, 1, 0, 3});
    if (kind == Kind::Scrambled) {
        QFile in(plain);
        QFile out(scrambled);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot make the scrambled file");
            return;
        }
        // The whole MP3 is read and transformed in one call, starting at position 0.
        QByteArray bytes = in.readAll();
        std::int32_t position = 0;
        TransformBuffer(*Algorithm(), reinterpret_cast<std::uint8_t*>(bytes.data()),
                        static_cast<std::size_t>(bytes.size()), position, true);
        out.write(bytes);
    }
    // Device 0 is the no-sound device, mixing at 44100 Hz, so the 48 kHz file is resampled.
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        state.SkipWithError("BASS_Init failed");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        // Declared inside the loop so that the PlayFileStream is destroyed at the end of each run,
        // after BASS_StreamFree has released its handle.
        std::optional<PlayFileStream> scrambledStream;
        HSTREAM stream = 0;
        if (kind == Kind::Scrambled) {
            stream = scrambledStream.emplace(scrambled, 0).Handle();
        } else {
            stream = BASS_StreamCreateFile(false, QFile::encodeName(plain).constData(), 0, 0, 0);
        }
        // Timing starts after the stream is created, so opening the file is not counted.
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        if (!stream || !BASS_ChannelPlay(stream, true)) {
            BASS_StreamFree(stream);
            state.SkipWithError("the stream did not play");
            break;
        }
        // Polling every 100 ms can add up to 0.1 s of wall time: 30.1 s over 30 s gives a
        // real_time_ratio of about 1.003.
        while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        BASS_StreamFree(stream);
    }
    BASS_Free();
    // For example, 0.45 CPU seconds over 30.1 wall seconds gives 1.5 %; the check on wall covers a
    // run skipped before any timing.
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
    state.counters["cpu_seconds"] = cpu;
    state.counters["real_time_ratio"] = wall / (Seconds * static_cast<double>(state.iterations()));
}
} // namespace

// One 30-second play per case, timed by the wall clock.
BENCHMARK_CAPTURE(PlayThirtySeconds, plain_44100, Kind::Plain, 44100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PlayThirtySeconds, scrambled_44100, Kind::Scrambled, 44100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PlayThirtySeconds, plain_48000_resampled, Kind::Plain, 48000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
