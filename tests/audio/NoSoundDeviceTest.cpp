// SPDX-License-Identifier: GPL-3.0-or-later
// The layer on the "no sound" device: real-time playing, levels, decoding and mixing.
#include "AudioTestSupport.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
class NoSoundDevice : public ::testing::Test {
protected:
    // Device 0 is the "no sound" device. Playing on it still advances in real time, with no
    // hardware involved.
    void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode(); }
    void TearDown() override { BASS_Free(); }

    // Uses EXPECT rather than ASSERT, so a failed open lets the test go on with handle 0. The
    // layer calls that follow then fail on that handle.
    static HSTREAM Open(const QString& path, std::uint32_t flags = 0) {
        const HSTREAM stream = BASS_StreamCreateFile(false, path.toUtf8().constData(), 0, 0, flags);
        EXPECT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
        return stream;
    }
};

// A level packs left into the low 16 bits and right into the high 16. For example, 0x40003000
// gives left 12288 and right 16384.
std::uint32_t Left(std::uint32_t level) {
    return level & 0xFFFFu;
}
std::uint32_t Right(std::uint32_t level) {
    return level >> 16;
}
} // namespace

TEST_F(NoSoundDevice, PlaysInRealTimeUntilTheEndAndRestarts) {
    const HSTREAM stream = Open(ToneFile(QStringLiteral("second.mp3"), Tone{}));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // Not at once; how close to real time it plays (a busy machine only makes it later) is measured
    // by bench/playback.cpp.
    const auto played = WaitUntilInactive(stream, 5s);
    // More than 0.9 s for the one-second tone shows it was played in real time rather than run
    // through at once.
    EXPECT_GT(played.count(), 0.9);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);

    // restart=true plays the ended stream again from its start.
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST_F(NoSoundDevice, FileAt48kHzLastsAsLongAsIts44kHzTwinPlayedAlongside) {
    const HSTREAM twin44 = Open(ToneFile(QStringLiteral("second.mp3"), Tone{}));
    const HSTREAM twin48 = Open(ToneFile(QStringLiteral("second48.mp3"), Tone{.rate = 48000}));
    ASSERT_TRUE(BASS_ChannelPlay(twin44, true));
    ASSERT_TRUE(BASS_ChannelPlay(twin48, true));
    const auto played44 = WaitUntilInactive(twin44, 5s);
    // The second wait begins only when the 44.1 kHz twin has ended, so the sum gives the 48 kHz
    // twin's total time since both began playing.
    const auto played48 = played44 + WaitUntilInactive(twin48, 5s);
    EXPECT_NEAR(played48.count(), played44.count(), 0.05);
    EXPECT_GT(played44.count(), 0.9);
}

TEST_F(NoSoundDevice, LevelIsThePeakOfWhatIsHeardPerChannel) {
    const HSTREAM loud = Open(ToneFile(QStringLiteral("loud.mp3"), Tone{.leftAmplitude = 1.0, .rightAmplitude = 0.5}));
    const HSTREAM silent = Open(ToneFile(QStringLiteral("silent.mp3"), Tone{.leftAmplitude = 0, .rightAmplitude = 0}));
    // A level is available only while the channel plays; before that the call fails with
    // BASS_ERROR_NOPLAY.
    EXPECT_EQ(BASS_ChannelGetLevel(loud), BASS_FAILED) << "not playing yet";
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);

    ASSERT_TRUE(BASS_ChannelPlay(loud, true));
    ASSERT_TRUE(BASS_ChannelPlay(silent, true));
    std::this_thread::sleep_for(300ms);
    const std::uint32_t level = BASS_ChannelGetLevel(loud);
    // Full-scale left can read as 32768, one above the largest 16-bit sample, so the bound is
    // inclusive of that value.
    EXPECT_GT(Left(level), 30000u);
    EXPECT_LE(Left(level), 32768u);
    // A right amplitude of 0.5 puts the peak near 16384, with a tolerance of 1500 for MP3 coding.
    EXPECT_NEAR(Right(level), 16384.0, 1500.0);
    EXPECT_LT(Left(BASS_ChannelGetLevel(silent)), 100u);
    EXPECT_LT(Right(BASS_ChannelGetLevel(silent)), 100u);

    BASS_ChannelStop(loud);
    EXPECT_EQ(BASS_ChannelGetLevel(loud), BASS_FAILED);
}

namespace {
// A plain file read through the four operations; the first read after stallNext is set keeps the
// mixing thread from running for a while, as a loaded machine may.
struct StallingFile {
    explicit StallingFile(const QString& path) : file(std::fopen(path.toUtf8().constData(), "rb")) {}
    ~StallingFile() { std::fclose(file); }
    StallingFile(const StallingFile&) = delete;
    StallingFile& operator=(const StallingFile&) = delete;

    std::FILE* file;
    // Atomic because the test thread sets the flag while the layer's reading thread clears it.
    std::atomic<bool> stallNext{false};
};

StallingFile& Stalling(void* user) {
    return *static_cast<StallingFile*>(user);
}

// The four entries are close, length, read and seek, in that order. Close does nothing because the
// destructor closes the file.
const BASS_FILEPROCS StallingProcs{
    [](void*) {},
    [](void* user) {
        std::FILE* file = Stalling(user).file;
        // The length is found by seeking to the end and then back to where the read position was,
        // so reading continues where it left off.
        const long at = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        const long length = std::ftell(file);
        std::fseek(file, at, SEEK_SET);
        return static_cast<std::uint64_t>(length);
    },
    [](void* buffer, std::uint32_t length, void* user) {
        // exchange clears the flag as it reads it, so only one read stalls, for 300 ms.
        if (Stalling(user).stallNext.exchange(false))
            std::this_thread::sleep_for(300ms);
        return static_cast<std::uint32_t>(std::fread(buffer, 1, length, Stalling(user).file));
    },
    [](std::uint64_t offset, void* user) {
        // Reports success only when fseek returns 0.
        return std::fseek(Stalling(user).file, static_cast<long>(offset), SEEK_SET) == 0;
    },
};
} // namespace

// After the mixing thread was kept from running, the rest still plays in real time: the time lost
// is a gap, not sound played faster.
TEST_F(NoSoundDevice, AStalledThreadGoesOnInRealTime) {
    StallingFile file(ToneFile(QStringLiteral("second.mp3"), Tone{}));
    ASSERT_NE(file.file, nullptr);
    const HSTREAM stream = BASS_StreamCreateFileUser(STREAMFILE_BUFFER, 0, &StallingProcs, &file);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // Set only after creation, so the stall falls on a read made during playing rather than on the
    // reads done while the stream is created.
    file.stallNext = true;
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    // The one-second tone plus the 300 ms stall must take more than 1.25 s. If the lost time were
    // made up by playing faster, the total would come to about one second.
    EXPECT_GT(WaitUntilInactive(stream, 5s).count(), 1.25);
    EXPECT_TRUE(BASS_StreamFree(stream)) << "before its file goes";
}

struct RateCase {
    int rate;
    int channels;
};

// GoogleTest calls this to print the parameter in failure messages.
void PrintTo(const RateCase& tone, std::ostream* os) {
    *os << tone.rate << " Hz, " << tone.channels << " channels";
}

class DecodedTone : public NoSoundDevice, public ::testing::WithParamInterface<RateCase> {};

// Every rate comes out at the layer's 44100 Hz with the tone's length and pitch on both channels.
TEST_P(DecodedTone, KeepsLengthAndPitch) {
    const auto [rate, channels] = GetParam();
    const Tone tone{.rate = rate, .channels = channels, .leftAmplitude = 0.8, .rightAmplitude = 0.8};
    const HSTREAM stream =
        Open(ToneFile(QStringLiteral("tone%1_%2.mp3").arg(rate).arg(channels), tone), BASS_STREAM_DECODE);
    const std::vector<std::int16_t> samples = DecodeAll(stream);
    // The tone is checked at both 1 s of sounding frames and 1 s in total length, each within 5 ms
    // (about 220 frames at 44100 Hz).
    EXPECT_NEAR(SoundingFrames(samples) / 44100.0, 1.0, 0.005);
    EXPECT_NEAR(samples.size() / 2 / 44100.0, 1.0, 0.005);
    EXPECT_NEAR(SignChangesPerSecond(samples, 0, 44100), 880.0, 8.0);
    EXPECT_NEAR(SignChangesPerSecond(samples, 1, 44100), 880.0, 8.0);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED) << "a decoding channel at its end";
}

INSTANTIATE_TEST_SUITE_P(Rates, DecodedTone,
                         ::testing::Values(RateCase{48000, 2}, RateCase{44100, 2}, RateCase{44100, 1},
                                           RateCase{32000, 2}, RateCase{22050, 1}, RateCase{22050, 2}),
                         [](const auto& info) {
                             // For example, {22050, 1} yields the test name "22050Mono".
                             return std::to_string(info.param.rate) + (info.param.channels == 1 ? "Mono" : "Stereo");
                         });
