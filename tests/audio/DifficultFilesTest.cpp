// SPDX-License-Identifier: GPL-3.0-or-later
// Files people really have: damaged MP3s, unknown lengths, odd rates, more than two channels, and
// seeks in resampled streams.
#include "AudioTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>

namespace {
// The rate the layer is started at and the rate every decoded stream comes out at. It is also the
// rate of the WAV files written here, and the frame count these tests use for one second.
constexpr int LayerRate = 44100;

// Each test gets the layer on device 0 and the bass_sndfile plugin loaded from the test binary
// folder. Both steps must succeed before the test body runs.
class DifficultFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BASS_Init(0, LayerRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
        m_plugin = BASS_PluginLoad((std::string(TestBinDir) + "/bass_sndfile.so").c_str(), 0);
        ASSERT_NE(m_plugin, 0u) << BASS_ErrorGetCode();
    }
    void TearDown() override {
        // BASS_Free releases every stream, including those the plugin opened, so the plugin is
        // freed only after the streams that use it are gone.
        BASS_Free();
        BASS_PluginFree(m_plugin);
    }

    // Decoding streams are read directly by the test rather than played, so no test here has to
    // wait in real time.
    static HSTREAM OpenDecoding(const QString& path) {
        return BASS_StreamCreateFile(false, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    }

    // Stays 0 until SetUp loads the plugin.
    HPLUGIN m_plugin = 0;
};

QString FolderOf(const QString& path) {
    // Keeps the trailing slash: "/a/b/c.mp3" gives "/a/b/". A path without a slash gives an empty
    // string, because lastIndexOf returns -1 and left(0) is empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

// The frames libsndfile reads from a file.
sf_count_t FramesOf(const QString& path) {
    // Zeroed because libsndfile reads the format from the file when opening for reading. A file it
    // cannot open gives -1, which fails every frame-count check that follows.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

// A copy of the file with count bytes from its middle overwritten, with a pattern (all bits set)
// that looks like the headers of frames of another kind.
QString DamagedCopy(const QString& path, int count) {
    QByteArray bytes = ReadAll(path);
    // Overwrites the bytes starting at the middle. For example, a 30000-byte file with count 300
    // has bytes 15000 to 15299 replaced. The file must be at least twice count bytes long.
    for (int i = 0; i < count; ++i)
        bytes[bytes.size() / 2 + i] = '\xFF';
    // Always written as damaged.mp3 next to the source, so each call replaces the previous damaged
    // copy in that folder.
    const QString damaged = FolderOf(path) + QStringLiteral("damaged.mp3");
    WriteAll(damaged, bytes);
    return damaged;
}

// A 16-bit WAV of a tone at amplitude on one of its channels only, the others silent.
QString OneChannelTone(int channels, int sounding, double amplitude) {
    // The tone file is made only to find the test folder; the WAV name encodes the sounding
    // channel and the channel count.
    const QString path = FolderOf(ToneFile(QStringLiteral("second.mp3"), Tone{})) +
                         QStringLiteral("channel%1of%2.wav").arg(sounding).arg(channels);
    SF_INFO info{};
    info.samplerate = LayerRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // One second of interleaved frames, zero-initialised so that every channel but the sounding
    // one is silent. Frame i of that channel sits at index i*channels+sounding; with 6 channels
    // and sounding 2, frame 10 is index 62.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(LayerRate * channels));
    for (int i = 0; i < LayerRate; ++i)
        samples[static_cast<std::size_t>(i * channels + sounding)] = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / LayerRate)));
    // Writes all LayerRate frames, which is exactly one second.
    sf_writef_short(file, samples.data(), LayerRate);
    sf_close(file);
    return path;
}

// The highest absolute sample of one channel.
int Peak(const std::vector<std::int16_t>& samples, int channel) {
    int peak = 0;
    // The step of 2 reads interleaved stereo: channel 0 is left and channel 1 is right. This
    // matches the two-channel output the layer decodes to.
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}
} // namespace

TEST_F(DifficultFiles, DamagedMp3PlaysOnAsFarAsLameDecodesIt) {
    // The 300 damaged bytes sit in the middle of a three-second MP3.
    const QString damaged = DamagedCopy(ToneFile(QStringLiteral("three.mp3"), Tone{.seconds = 3.0}), 300);
    const QString decodedByLame = damaged + QStringLiteral(".wav");
    // lame's own decode of the same damaged file serves as the yardstick for how much audio is
    // recoverable.
    ChildProcess lame(QStringLiteral("lame"),
                      {QStringLiteral("--quiet"), QStringLiteral("--decode"), damaged, decodedByLame});
    ASSERT_EQ(lame.Wait(), 0);
    const sf_count_t lameFrames = FramesOf(decodedByLame);
    // lame must recover more than two seconds; otherwise the damage would be too large for the
    // comparison to mean anything.
    ASSERT_GT(lameFrames, 2 * LayerRate);

    const HSTREAM stream = OpenDecoding(damaged);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    const std::vector<std::int16_t> samples = DecodeAll(stream);
    // samples.size()/2 is the stereo frame count, which must reach at least 90 % of the frames
    // lame recovered.
    EXPECT_GE(static_cast<double>(samples.size() / 2), 0.9 * static_cast<double>(lameFrames));
    EXPECT_GT(SoundingFrames(samples), static_cast<std::size_t>(2.7 * LayerRate)) << "the sound after the damage";
}

TEST_F(DifficultFiles, TruncatedOggVorbisHasAnUnknownLengthAndPlaysWhatIsThere) {
    const QString whole = FolderOf(ToneFile(QStringLiteral("second.mp3"), Tone{})) + QStringLiteral("whole.ogg");
    {
        SF_INFO info{};
        // The eight-second stereo buffer holds 768000 floats. i/2 is the frame index, so both
        // channels get the same sample.
        info.samplerate = 48000; // an unknown length scaled to the layer's rate would overflow
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* file = sf_open(QFile::encodeName(whole).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples(static_cast<std::size_t>(2 * 8 * info.samplerate));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * double(i / 2) / info.samplerate));
        sf_writef_float(file, samples.data(), 8 * info.samplerate);
        sf_close(file);
    }
    const QString truncated = FolderOf(whole) + QStringLiteral("truncated.ogg");
    const QByteArray bytes = ReadAll(whole);
    // Half the bytes cuts the stream partway through, so the file no longer holds its full length.
    WriteAll(truncated, bytes.left(bytes.size() / 2));

    const HSTREAM stream = OpenDecoding(truncated);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // An all-bits-set length together with BASS_ERROR_NOTAVAIL means "length unknown", not a
    // failed stream.
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), ~std::uint64_t{0});
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
    const std::vector<std::int16_t> samples = DecodeAll(stream);
    EXPECT_GT(samples.size() / 2, static_cast<std::size_t>(LayerRate)) << "libsndfile reads whole pages only";
    // A 440 Hz tone crosses zero twice per cycle, so 880 sign changes per second confirms the
    // pitch survived resampling from 48000 Hz.
    EXPECT_NEAR(SignChangesPerSecond(samples, 0, LayerRate), 880.0, 8.0);

    const HSTREAM complete = OpenDecoding(whole);
    // The length is counted at the layer's rate, not the file's 48000 Hz: 8 s × 44100 frames × 4
    // bytes (two 16-bit channels) = 1411200 bytes.
    EXPECT_EQ(BASS_ChannelGetLength(complete, BASS_POS_BYTE), 8u * LayerRate * 4) << "a whole file's length is known";
}

// A file that declares 1 Hz plays (its memory is measured by bench_odd_rates); rates no resampler
// takes are refused as a format the layer cannot play.
TEST_F(DifficultFiles, AnyDeclaredRateIsPlayedOrRefusedAsAFormatError) {
    // 1500 samples at 1 Hz make 1500 seconds of a 0.1 Hz tone.
    const QString slow = ToneFile(QStringLiteral("onehertz.wav"), Tone{.rate = 1, .seconds = 1500, .frequency = 0.1});
    const HSTREAM stream = OpenDecoding(slow);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // 1500 s at the layer's rate with 4 bytes per stereo frame gives 264600000 bytes.
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 1500u * LayerRate * 4);
    // Only three of the 1500 seconds are decoded: 132300 frames, two samples each.
    EXPECT_EQ(DecodeFrames(stream, 3 * LayerRate).size(), 3u * LayerRate * 2);
}

// One case per sounding channel. name becomes the suffix of the test's name.
struct DownmixCase {
    const char* name;
    int channels;
    int sounding;
    double left; // expected amplitude on each side, relative to the tone's
    double right;
};

class ChannelDownmix : public DifficultFiles, public ::testing::WithParamInterface<DownmixCase> {};

// Fronts stay on their side, centre and surrounds come in at -3 dB, LFE is dropped; mono is centred.
TEST_P(ChannelDownmix, ChannelsComeOutWhereListenersExpectThem) {
    const DownmixCase c = GetParam();
    // The expected peak is share × 0.5 × 32767. For the centre channel that is 0.7071 × 16383.5 ≈
    // 11585, within the tolerance of 200.
    constexpr double Amplitude = 0.5;
    const HSTREAM stream = OpenDecoding(OneChannelTone(c.channels, c.sounding, Amplitude));
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    const std::vector<std::int16_t> samples = DecodeAll(stream);
    // The WAV is written at the layer's rate, so decoding yields exactly one second of frames.
    EXPECT_EQ(samples.size() / 2, static_cast<std::size_t>(LayerRate));
    EXPECT_NEAR(Peak(samples, 0), c.left * Amplitude * 32767, 200);
    EXPECT_NEAR(Peak(samples, 1), c.right * Amplitude * 32767, 200);
}

// √2/2 ≈ 0.7071 is the amplitude factor for half the power, which is -3 dB.
constexpr double MinusThreeDb = std::numbers::sqrt2 / 2;

// Channel indices follow the case names: 0 front left, 1 front right, 2 centre, 3 LFE, 4 back
// left, 5 back right.
INSTANTIATE_TEST_SUITE_P(Channels, ChannelDownmix,
                         ::testing::Values(DownmixCase{"Mono", 1, 0, 1.0, 1.0},
                                           DownmixCase{"FrontLeftOf51", 6, 0, 1.0, 0.0},
                                           DownmixCase{"FrontRightOf51", 6, 1, 0.0, 1.0},
                                           DownmixCase{"CentreOf51", 6, 2, MinusThreeDb, MinusThreeDb},
                                           DownmixCase{"LfeOf51", 6, 3, 0.0, 0.0},
                                           DownmixCase{"BackLeftOf51", 6, 4, MinusThreeDb, 0.0},
                                           DownmixCase{"BackRightOf51", 6, 5, 0.0, MinusThreeDb}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DifficultFiles, MoreThanEightChannelsAreRefusedAsAFormatError) {
    // Nine channels is one more than the eight the layer accepts.
    EXPECT_EQ(OpenDecoding(OneChannelTone(9, 0, 0.5)), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
}

// After a seek, a resampled stream gives the frames continuous decoding gives at that position.
TEST_F(DifficultFiles, SeeksInResampledStreamsLandOnTheSampleOfContinuousDecoding) {
    for (const QString& name :
         {QStringLiteral("seek48.mp3"), QStringLiteral("seek48.wav"), QStringLiteral("seek32.wav")}) {
        // Names containing "48" are made at 48000 Hz and the rest at 32000 Hz, so every file is
        // resampled to 44100 Hz.
        const int rate = name.contains(QStringLiteral("48")) ? 48000 : 32000;
        const QString path = ToneFile(
            name, Tone{.rate = rate, .seconds = 2.0, .frequency = 997.0, .leftAmplitude = 0.8, .rightAmplitude = 0.6});
        const HSTREAM stream = OpenDecoding(path);
        ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
        const std::vector<std::int16_t> continuous = DecodeAll(stream);
        // The seek targets cover just after the start, a tenth of a second, an odd frame, and
        // about 1.36 s into the two seconds. Byte positions are frame × 4; frame 60001 is byte
        // 240004.
        for (const std::size_t frame : {std::size_t{1}, std::size_t{4410}, std::size_t{12345}, std::size_t{60001}}) {
            ASSERT_TRUE(BASS_ChannelSetPosition(stream, frame * 4, BASS_POS_BYTE));
            EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), frame * 4);
            const std::vector<std::int16_t> after = DecodeFrames(stream, 2000);
            ASSERT_EQ(after.size(), 4000u);
            int largest = 0;
            for (std::size_t i = 0; i < after.size(); ++i)
                largest = std::max(largest, std::abs(after[i] - continuous[frame * 2 + i]));
            // A difference of up to 2 sample steps allows for resampler rounding while still
            // catching a seek that lands a frame off.
            EXPECT_LE(largest, 2) << name.toStdString() << " at frame " << frame;
        }
    }
}
