// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneFiles.h"

#include "Codec.h"
#include "TestSupport.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Samples whose absolute value is at or below this count as silence, so low noise and values near
// zero crossings do not extend the sounding range.
constexpr std::int16_t SilenceThreshold = 300;

// The frame count truncates seconds times rate; each frame computes one sine value, scaled by the
// left amplitude for channel 0 and the right amplitude for every other channel, so an amplitude of
// 1.0 peaks at 32767.
std::vector<std::int16_t> ToneSamples(const Tone& tone) {
    const auto frames = static_cast<std::size_t>(tone.seconds * tone.rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(tone.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double wave = std::sin(2.0 * std::numbers::pi * tone.frequency * static_cast<double>(i) / tone.rate);
        for (int channel = 0; channel < tone.channels; ++channel) {
            const double amplitude = channel == 0 ? tone.leftAmplitude : tone.rightAmplitude;
            samples.push_back(static_cast<std::int16_t>(std::lround(wave * amplitude * 32767.0)));
        }
    }
    return samples;
}

// The first and one past the last frame louder than silence.
std::pair<std::size_t, std::size_t> SoundingRange(const std::vector<std::int16_t>& samples) {
    // The samples are taken as interleaved stereo. A loud sample at index 5 gives frame 2; a last
    // loud one at index 7 gives rend() - last = 8, plus one is 9, halved is 4, one past frame 3.
    // All quiet gives {0, 0}.
    const auto loud = [](std::int16_t value) { return std::abs(value) > SilenceThreshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end())
        return {0, 0};
    return {static_cast<std::size_t>(first - samples.begin()) / 2,
            static_cast<std::size_t>(samples.rend() - last + 1) / 2};
}
} // namespace

// The byte arrays must outlive the argv pointers into them. execvp searches PATH; a child that
// cannot exec leaves with 127 through _exit, skipping the parent's exit handlers. A failed fork
// leaves a negative pid, which Terminate and Wait ignore.
ChildProcess::ChildProcess(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
}

// Only a child not yet reaped is stopped; Wait sets the pid to zero.
ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        Terminate();
        Wait();
    }
}

void ChildProcess::Terminate() {
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

// Gives the exit code only for a normal exit; a signal, a second call or a failed waitpid give -1.
int ChildProcess::Wait() {
    int status = 0;
    if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ASSERT_NE returns from this function on failure, so nothing is written to a null file.
void WriteTone(const QString& path, const Tone& tone, bool flac) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::vector<std::int16_t> samples = ToneSamples(tone);
    const auto frames = static_cast<sf_count_t>(samples.size()) / tone.channels;
    EXPECT_EQ(sf_writef_short(file, samples.data(), frames), frames);
    sf_close(file);
}

void WriteToneMp3(const QString& path, const Tone& tone) {
    WriteToneMp3(path, tone, {QStringLiteral("-b"), QStringLiteral("128")});
}

// The WAV beside the target is the encoder's input; the rate is passed in kHz, e.g. 44100 becomes
// "44.1".
void WriteToneMp3(const QString& path, const Tone& tone, const QStringList& lameOptions) {
    const QString wav = path + QStringLiteral(".wav");
    WriteTone(wav, tone);
    ChildProcess lame(QStringLiteral("lame"),
                      QStringList{QStringLiteral("--quiet")} + lameOptions +
                          QStringList{QStringLiteral("--resample"), QString::number(tone.rate / 1000.0), wav, path});
    ASSERT_EQ(lame.Wait(), 0) << "lame failed";
    QFile::remove(wav);
}

// Scrambles the whole file with the process-wide settings from position zero.
void WriteScrambledCopy(const QString& source, const QString& destination) {
    QByteArray bytes = ReadAll(source);
    std::int32_t position = 0;
    TransformBuffer(*Algorithm(), reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size()),
                    position, true);
    WriteAll(destination, bytes);
}

// Counts sign changes between neighbouring frames within the sounding range; a sine changes sign
// twice per period, so a 440 Hz tone gives about 880. Fewer than two sounding frames give zero.
double SignChangesPerSecond(const std::vector<std::int16_t>& samples, int channel, int rate) {
    const auto [first, last] = SoundingRange(samples);
    if (last <= first + 1)
        return 0.0;
    int changes = 0;
    for (std::size_t frame = first + 1; frame < last; ++frame)
        changes += (samples[2 * frame + channel] < 0) != (samples[2 * (frame - 1) + channel] < 0);
    return changes * static_cast<double>(rate) / static_cast<double>(last - first);
}

// Periods are the frame distances between rising zero crossings; the median, found with
// nth_element, ignores stray gaps. With an even count it takes the upper middle. At 44100 Hz a
// median of 100 frames gives 441 Hz.
double MedianPeriodFrequency(const std::vector<std::int16_t>& samples, int channel, int rate) {
    std::vector<std::size_t> periods;
    std::size_t lastRise = 0;
    for (std::size_t frame = 1; frame < samples.size() / 2; ++frame) {
        if (samples[2 * (frame - 1) + channel] < 0 && samples[2 * frame + channel] >= 0) {
            if (lastRise != 0)
                periods.push_back(frame - lastRise);
            lastRise = frame;
        }
    }
    if (periods.empty())
        return 0.0;
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
    return static_cast<double>(rate) / static_cast<double>(periods[periods.size() / 2]);
}

// Quiet gaps between the first and last loud frame are counted too.
std::size_t SoundingFrames(const std::vector<std::int16_t>& samples) {
    const auto [first, last] = SoundingRange(samples);
    return last - first;
}
