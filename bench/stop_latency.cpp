// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a stop and a restart are heard on a real sound server: plays a tone on the default
// device (run with the PulseAudio null sink of scripts/pulse-null-sink.sh, whose monitor is
// recorded through a pipe) and compares the frames the recorder had received when BASS_ChannelStop
// or BASS_ChannelPlay was called with the frame where the recorded sound ends or starts.
// Goal: a stop is heard within about 50 ms. Reported as the counters stop_ms and restart_ms (the
// largest of the runs; the recorder's own latency of up to 20 ms is included).
#include "Bass.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int Rate = 44100;
constexpr int Loud = 1000;

// parec on the sink's monitor, read as it records.
class Recorder {
public:
    explicit Recorder(const char* sink) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string device = std::string("--device=") + sink + ".monitor";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::execlp("parec", "parec", device.c_str(), "--latency-msec=20", "--format=s16le", "--rate=44100",
                     "--channels=2", "--raw", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        m_reader = std::thread([this] {
            std::vector<std::int16_t> buffer(4096);
            for (;;) {
                const ssize_t got = ::read(m_fd, buffer.data(), buffer.size() * sizeof(std::int16_t));
                if (got <= 0)
                    return;
                const std::lock_guard lock(m_mutex);
                m_samples.insert(m_samples.end(), buffer.begin(), buffer.begin() + got / 2);
            }
        });
    }
    ~Recorder() { Stop(); }

    std::size_t Frames() {
        const std::lock_guard lock(m_mutex);
        return m_samples.size() / 2;
    }
    std::vector<std::int16_t> Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        const std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
};

bool LoudAt(const std::vector<std::int16_t>& samples, std::size_t frame) {
    // A 440 Hz tone crosses zero: loud when any of the next 2 ms is.
    for (std::size_t i = frame; i < std::min(samples.size() / 2, frame + 88); ++i)
        if (std::abs(samples[2 * i]) > Loud)
            return true;
    return false;
}

QString ToneMp3(const QTemporaryDir& folder) {
    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = folder.filePath(QStringLiteral("tone.mp3"));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                       QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav, QStringLiteral("synth"),
                       QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
                       QStringLiteral("0.5")});
    QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3});
    return mp3;
}

void StopAndRestart(benchmark::State& state) {
    const char* sink = std::getenv("TOLVANE_NULL_SINK");
    if (!sink) {
        state.SkipWithError("no null sink: run after start_null_sink of scripts/pulse-null-sink.sh");
        return;
    }
    QTemporaryDir folder;
    const QString tone = ToneMp3(folder);
    Recorder recorder(sink);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!BASS_Init(-1, Rate, 0, nullptr, nullptr)) {
        state.SkipWithError("BASS_Init failed");
        return;
    }
    const HSTREAM stream = BASS_StreamCreateFile(false, QFile::encodeName(tone).constData(), 0, 0, 0);
    // An idle null sink, and so its monitor, takes a while to run steadily: the recorder's count
    // lags behind at first. One play and stop before the measured ones.
    BASS_ChannelPlay(stream, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    BASS_ChannelStop(stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<std::size_t> stops;
    std::vector<std::size_t> starts;
    for (auto _ : state) {
        starts.push_back(recorder.Frames());
        BASS_ChannelPlay(stream, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        stops.push_back(recorder.Frames());
        BASS_ChannelStop(stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    BASS_Free();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<std::int16_t> samples = recorder.Stop();
    double stopMs = 0;
    double startMs = 0;
    for (std::size_t run = 0; run < stops.size(); ++run) {
        std::size_t end = stops[run];
        while (end < samples.size() / 2 && LoudAt(samples, end))
            ++end;
        std::size_t start = starts[run];
        while (start < stops[run] && !LoudAt(samples, start))
            ++start;
        stopMs = std::max(stopMs, 1000.0 * static_cast<double>(end - stops[run]) / Rate);
        startMs = std::max(startMs, 1000.0 * static_cast<double>(start - starts[run]) / Rate);
    }
    state.counters["stop_ms"] = stopMs;
    state.counters["restart_ms"] = startMs;
}
} // namespace

BENCHMARK(StopAndRestart)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
