// SPDX-License-Identifier: GPL-3.0-or-later
// The real output path: the default device is a PulseAudio null sink whose monitor is recorded.
#include "AudioTestSupport.h"
#include "SinkRecorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {
// Starts the library on the default device and plays the file there; 0 (and a failure) when a step
// fails.
HSTREAM PlayOnTheDefaultDevice(const QString& file) {
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        ADD_FAILURE() << "BASS_Init: error " << BASS_ErrorGetCode();
        return 0;
    }
    const HSTREAM stream = BASS_StreamCreateFile(false, file.toUtf8().constData(), 0, 0, 0);
    if (stream == 0 || !BASS_ChannelPlay(stream, true)) {
        ADD_FAILURE() << "cannot play " << file.toStdString() << ": error " << BASS_ErrorGetCode();
        return 0;
    }
    return stream;
}
} // namespace

TEST(NullSink, ToneOnTheDefaultDeviceComesOutAt440Hz) {
    REQUIRE_NULL_SINK(sink);
    const QString tone =
        ToneFile(QStringLiteral("sink.mp3"), Tone{.seconds = 1.5, .leftAmplitude = 0.5, .rightAmplitude = 0.5});

    SinkRecorder recorder(sink);
    ASSERT_TRUE(recorder.Started());
    const HSTREAM stream = PlayOnTheDefaultDevice(tone);
    ASSERT_NE(stream, 0u);
    // The null sink may take a while to start pulling; the level follows what is heard.
    std::uint32_t level = 0;
    for (int tries = 0; tries < 300 && level < 14000; ++tries) {
        std::this_thread::sleep_for(10ms);
        level = BASS_ChannelGetLevel(stream) >> 16;
    }
    EXPECT_NEAR(level, 16384.0, 1500.0);
    WaitUntilInactive(stream, 5s);
    std::this_thread::sleep_for(300ms);
    BASS_Free();

    ExpectHeardTone(recorder.Stop(), 1.5, 440.0);
}

// The output keeps a lead written ahead of what is heard: a stop takes it back, so that the sound
// ends at once, and the position is that of the sound heard, not of the lead. A busy machine can
// delay the sound server or the recorder and spoil one measurement (seen: 0.12 s of sound missing
// from a recording at a load of 14), so it is taken up to three times; a fault of the layer spoils
// every one.
TEST(NullSink, StopIsHeardAtOnceAndThePositionIsWhatWasHeard) {
    REQUIRE_NULL_SINK(sink);
    const QString tone =
        ToneFile(QStringLiteral("long.mp3"), Tone{.seconds = 3.0, .leftAmplitude = 0.5, .rightAmplitude = 0.5});

    struct Measured {
        double played = 0;   // wall time from the start of the sound to the stop
        double heard = 0;    // sound in the recording
        double position = 0; // the position after the stop
        bool Holds() const {
            // Without taking back the lead (0.2 s) the sound would go on for as long after the stop.
            return std::abs(heard - played) <= 0.1 && std::abs(position - heard) <= 0.06;
        }
    };
    std::vector<Measured> attempts;
    while (attempts.size() < 3 && (attempts.empty() || !attempts.back().Holds())) {
        SinkRecorder recorder(sink);
        ASSERT_TRUE(recorder.Started());
        const HSTREAM stream = PlayOnTheDefaultDevice(tone);
        ASSERT_NE(stream, 0u);
        // An idle null sink may take a while to start pulling a new stream steadily: the time counts
        // from the start of the sound, as the position tells once it has gone on for a while.
        double position = 0;
        for (int tries = 0; tries < 500 && position < 0.1; ++tries) {
            std::this_thread::sleep_for(10ms);
            position = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
        }
        ASSERT_GE(position, 0.1) << "the sound server did not start playing";
        const auto start = std::chrono::steady_clock::now() - std::chrono::duration<double>(position);
        std::this_thread::sleep_for(800ms);
        ASSERT_TRUE(BASS_ChannelStop(stream));
        Measured measured;
        measured.played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(100ms);
        measured.position = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetPosition(stream, BASS_POS_BYTE));
        std::this_thread::sleep_for(400ms);
        BASS_Free();
        measured.heard = SoundingFrames(recorder.Stop()) / 44100.0;
        attempts.push_back(measured);
    }
    std::ostringstream figures;
    for (const Measured& measured : attempts)
        figures << "played " << measured.played << " s, heard " << measured.heard << " s, position "
                << measured.position << " s\n";
    EXPECT_TRUE(attempts.back().Holds()) << figures.str();
}
