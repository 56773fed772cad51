// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToneFiles.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

// The PulseAudio null sink that scripts/test.sh starts and names in TOLVANE_NULL_SINK. Without
// one the test fails in CI and is skipped elsewhere.
#define REQUIRE_NULL_SINK(variable)                                                                                    \
    const QString variable = qEnvironmentVariable("TOLVANE_NULL_SINK");                                                \
    if (variable.isEmpty()) {                                                                                          \
        if (qEnvironmentVariable("CI") == u"true")                                                                     \
            FAIL() << "TOLVANE_NULL_SINK is not set: scripts/test.sh starts the null sink";                            \
        GTEST_SKIP() << "no PulseAudio null sink (run through scripts/test.sh)";                                       \
    }

// Holds the one null sink for a single test at a time: tests running in parallel would hear each
// other's sound. An exclusive lock on a file beside the sound server's socket, released on destruction.
class SinkLock {
public:
    SinkLock();
    ~SinkLock();
    SinkLock(const SinkLock&) = delete;
    SinkLock& operator=(const SinkLock&) = delete;

private:
    int m_fd;
};

// Records what the sink plays, from its monitor, as 16-bit stereo at 44100 Hz with parec. The sink
// is held for this recorder alone while it lives.
class SinkRecorder {
public:
    // Starts recording and gives the recorder time to listen before anything plays.
    explicit SinkRecorder(const QString& sink);

    bool Started() const { return m_recorder.Started(); }
    // Ends the recording; the interleaved samples heard since the start.
    std::vector<std::int16_t> Stop();

private:
    SinkLock m_lock;
    QTemporaryDir m_folder;
    ChildProcess m_recorder;
};

// Expects the recording to hold the tone, on both channels, for about its length.
void ExpectHeardTone(const std::vector<std::int16_t>& samples, double seconds, double frequency);
