// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Sound files made at test time: sine tones written with libsndfile, MP3 encoded by lame.
struct Tone {
    int rate = 44100;
    int channels = 2;
    double seconds = 1.0;
    double frequency = 440.0;
    double leftAmplitude = 1.0; // full scale 1.0; a mono tone uses the left amplitude
    double rightAmplitude = 1.0;
};

// A program run by fork and exec. (QProcess starts its children with vfork: the child then runs in
// the test's memory, and ThreadSanitizer's view of the test's threads is corrupted.)
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Terminate();
    // The exit status, or -1 when the program did not exit normally.
    int Wait();

private:
    int m_pid;
};

// A 16-bit WAV (or FLAC with flac true) of the tone.
void WriteTone(const QString& path, const Tone& tone, bool flac = false);
// The tone as an MP3 at the tone's own rate, made by lame from a WAV; fails the test when lame fails.
void WriteToneMp3(const QString& path, const Tone& tone);
// The same with lame's encoding options (bit rate, mode, tags) instead of 128 kbit/s.
void WriteToneMp3(const QString& path, const Tone& tone, const QStringList& lameOptions);
// A copy of the file scrambled with the process-wide scramble settings.
void WriteScrambledCopy(const QString& source, const QString& destination);

// Sign changes per second of one channel of interleaved 16-bit stereo samples, counted over the
// part that is not silent (twice the frequency of a pure tone).
double SignChangesPerSecond(const std::vector<std::int16_t>& samples, int channel, int rate);
// The frequency of a tone from the median time between its rising zero crossings: a recording
// through a real sound server under load may drop a few blocks, which this does not notice.
double MedianPeriodFrequency(const std::vector<std::int16_t>& samples, int channel, int rate);
// The number of stereo frames of the part that is not silent.
std::size_t SoundingFrames(const std::vector<std::int16_t>& samples);
