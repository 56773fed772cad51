// SPDX-License-Identifier: GPL-3.0-or-later
// Streams read through the player's four file operations, unscrambling on the way.
#include "AppError.h"
#include "AudioTestSupport.h"
#include "Codec.h"
#include "PlayFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {
// Each test gets a plain MP3 tone and a copy scrambled with a fixed algorithm in a temporary
// folder, with the layer started on the no-sound device 0. TearDown frees the layer and resets the
// algorithm to a default one so that later tests do not inherit it.
class UserStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        SetAlgorithm(TAlgorithm{{0x3C, 0x7E, 0x14, 0xA9, 0x55}, 1, 1, 3});
        // Only the right amplitude is set; the level test relies on the right being 0.3 and the
        // left being near full scale.
        m_plain = ToneFile(QStringLiteral("user.mp3"), Tone{.rightAmplitude = 0.3});
        m_scrambled = m_folder.filePath(QStringLiteral("user.smp"));
        WriteScrambledCopy(m_plain, m_scrambled);
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    }
    void TearDown() override {
        BASS_Free();
        SetAlgorithm(TAlgorithm{});
    }

    QTemporaryDir m_folder;
    QString m_plain;
    QString m_scrambled;
};

// Counts the close calls of one stream's reader.
struct CountedReader {
    explicit CountedReader(const QString& path) : reader(path) {}
    PlayFileReader reader;
    // Counts how many times the layer called the close operation; the other operations pass
    // straight to the reader.
    int closes = 0;
};

// The four operations come in the order BASS_FILEPROCS takes them: close, length, read and seek.
const BASS_FILEPROCS CountingProcs{
    [](void* user) {
        auto* counted = static_cast<CountedReader*>(user);
        ++counted->closes;
        PlayFileClose(&counted->reader);
    },
    [](void* user) { return PlayFileLength(&static_cast<CountedReader*>(user)->reader); },
    [](void* buffer, std::uint32_t length, void* user) {
        return PlayFileRead(buffer, length, &static_cast<CountedReader*>(user)->reader);
    },
    [](std::uint64_t offset, void* user) { return PlayFileSeek(offset, &static_cast<CountedReader*>(user)->reader); },
};

using CountedStream = UserDataStream<CountedReader>;

// A reader whose operations ask the layer about another stream and about their own, as a
// caller's operations may; each read first gives other threads time to enter the layer.
struct CallingReader {
    CallingReader(const QString& path, HSTREAM other) : reader(path), other(other) {}
    PlayFileReader reader;
    const HSTREAM other;
    // Stays 0 until the test stores the handle after creation, so operations run during creation
    // only ask about the other stream; it is atomic because the mixing thread reads it.
    std::atomic<HSTREAM> self{0};
    // Counted on the reading thread and watched by the test thread.
    std::atomic<int> reads{0};

    // Queries the other stream, then, once self is set, the reader's own state and level.
    void AskTheLayer() const {
        BASS_ChannelIsActive(other);
        if (const HSTREAM own = self) {
            BASS_ChannelIsActive(own);
            BASS_ChannelGetLevel(own);
        }
    }
};

CallingReader& Calling(void* user) {
    return *static_cast<CallingReader*>(user);
}

// Every operation except close asks the layer before doing its work.
const BASS_FILEPROCS CallingProcs{
    [](void* user) { PlayFileClose(&Calling(user).reader); },
    [](void* user) {
        Calling(user).AskTheLayer();
        return PlayFileLength(&Calling(user).reader);
    },
    [](void* buffer, std::uint32_t length, void* user) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        Calling(user).AskTheLayer();
        ++Calling(user).reads;
        return PlayFileRead(buffer, length, &Calling(user).reader);
    },
    [](std::uint64_t offset, void* user) {
        Calling(user).AskTheLayer();
        return PlayFileSeek(offset, &Calling(user).reader);
    },
};

using CallingStream = UserDataStream<CallingReader>;
} // namespace

TEST_F(UserStream, OperationsMayCallTheLayerWhileItRunsThem) {
    // A decode of the unscrambled file gives the expected samples.
    const HSTREAM plain = BASS_StreamCreateFile(false, m_plain.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(plain, 0u);
    const std::vector<std::int16_t> expected = DecodeAll(plain);

    // Made and decoded on this thread.
    CallingStream decoding(CallingProcs, BASS_STREAM_DECODE, m_scrambled, plain);
    ASSERT_NE(decoding.Handle(), 0u) << BASS_ErrorGetCode();
    // Set only after creation returns, since the handle does not exist while the layer opens the
    // stream.
    decoding.UserData().self = decoding.Handle();
    EXPECT_EQ(DecodeAll(decoding.Handle()), expected);

    // Read by the mixing thread while this thread restarts it and asks for its position.
    CallingStream playingStream(CallingProcs, 0, m_scrambled, plain);
    const HSTREAM playing = playingStream.Handle();
    CallingReader& played = playingStream.UserData();
    ASSERT_NE(playing, 0u) << BASS_ErrorGetCode();
    played.self = playing;
    // A hundred restarts 2 ms apart, each followed by a position query; ~0 is the value the layer
    // returns on error.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(BASS_ChannelPlay(playing, true));
        EXPECT_NE(BASS_ChannelGetPosition(playing, BASS_POS_BYTE), ~std::uint64_t{0});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The mixing thread must make at least one more read after the loop, within 10 s.
    const int reads = played.reads;
    const auto start = std::chrono::steady_clock::now();
    while (played.reads == reads && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(played.reads, reads) << "the mixing thread goes on reading";
    EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_StreamFree(playing));
    // Freeing the stream has closed its reader.
    EXPECT_FALSE(played.reader.IsOpen());
}

TEST_F(UserStream, ScrambledFileDecodesToThePlainSamplesAlsoAfterSeeks) {
    const HSTREAM plain = BASS_StreamCreateFile(false, m_plain.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    const PlayFileStream scrambledStream(m_scrambled, BASS_STREAM_DECODE);
    const HSTREAM scrambled = scrambledStream.Handle();
    ASSERT_NE(plain, 0u);
    ASSERT_NE(scrambled, 0u) << BASS_ErrorGetCode();
    // The reader reports the unscrambled length, so both streams measure the same.
    EXPECT_EQ(BASS_ChannelGetLength(scrambled, BASS_POS_BYTE), BASS_ChannelGetLength(plain, BASS_POS_BYTE));

    const std::vector<std::int16_t> expected = DecodeAll(plain);
    // More than 40000 frames, which is the last seek target below.
    ASSERT_GT(expected.size(), 40000u * 2);
    EXPECT_EQ(DecodeAll(scrambled), expected);

    // Back to an offset in the middle of an MPEG frame, then forward past the part read.
    for (const std::uint64_t frame : {12345u, 3000u, 40000u}) {
        ASSERT_TRUE(BASS_ChannelSetPosition(plain, frame * 4, BASS_POS_BYTE));
        ASSERT_TRUE(BASS_ChannelSetPosition(scrambled, frame * 4, BASS_POS_BYTE));
        const std::vector<std::int16_t> after = DecodeFrames(plain, 2000);
        ASSERT_EQ(after.size(), 4000u);
        EXPECT_EQ(DecodeFrames(scrambled, 2000), after) << "after a seek to frame " << frame;
        // The position moves by exactly the frames decoded: from frame 12345 it ends at (12345 +
        // 2000) * 4 = 57380.
        EXPECT_EQ(BASS_ChannelGetPosition(scrambled, BASS_POS_BYTE), (frame + 2000) * 4);
    }
}

TEST_F(UserStream, ReadsDeliverAtMost1024UnscrambledBytesFromTheSeekOffset) {
    const QByteArray plainBytes = ReadAll(m_plain);
    PlayFileReader reader(m_scrambled);
    EXPECT_EQ(PlayFileLength(&reader), static_cast<std::uint64_t>(plainBytes.size()));
    QByteArray buffer(4096, '\0');
    // A read asking for 4096 bytes gets 1024 unscrambled bytes from offset 0.
    ASSERT_EQ(PlayFileRead(buffer.data(), 4096, &reader), 1024u);
    EXPECT_EQ(buffer.left(1024), plainBytes.left(1024));
    EXPECT_TRUE(PlayFileSeek(1000, &reader));
    ASSERT_EQ(PlayFileRead(buffer.data(), 7, &reader), 7u);
    EXPECT_EQ(buffer.left(7), plainBytes.mid(1000, 7));
    // A seek to the very end succeeds, and reads after it give nothing.
    EXPECT_TRUE(PlayFileSeek(static_cast<std::uint64_t>(plainBytes.size()), &reader));
    EXPECT_EQ(PlayFileRead(buffer.data(), 4096, &reader), 0u);

    // A second close is harmless, and a closed reader reads nothing.
    PlayFileClose(&reader);
    PlayFileClose(&reader);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(PlayFileRead(buffer.data(), 4096, &reader), 0u);
}

TEST_F(UserStream, FreeClosesEveryUserStreamOnceAndAFailedCreationNever) {
    CountedStream playingStream(CountingProcs, 0, m_scrambled);
    CountedStream idleStream(CountingProcs, BASS_STREAM_DECODE, m_scrambled);
    CountedStream earlyStream(CountingProcs, 0, m_scrambled);
    // A file of random bytes is not an MP3, so creation fails with BASS_ERROR_FILEFORM and the
    // layer never closes its reader.
    const CountedStream notMp3Stream(CountingProcs, 0, RandomBytesFile());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(notMp3Stream.Handle(), 0u);
    ASSERT_NE(playingStream.Handle(), 0u);
    ASSERT_NE(idleStream.Handle(), 0u);
    const HSTREAM early = earlyStream.Handle();
    ASSERT_NE(early, 0u);
    const CountedReader& playing = playingStream.UserData();
    const CountedReader& idle = idleStream.UserData();
    const CountedReader& freedEarly = earlyStream.UserData();
    const CountedReader& notMp3 = notMp3Stream.UserData();
    ASSERT_TRUE(BASS_ChannelPlay(playingStream.Handle(), true));

    // Freeing one stream closes only that stream, once, and its handle is invalid afterwards.
    EXPECT_TRUE(BASS_StreamFree(early));
    EXPECT_EQ(freedEarly.closes, 1);
    EXPECT_FALSE(BASS_ChannelPlay(early, true));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(playing.closes + idle.closes, 0);

    // BASS_Free closes every stream still open, the playing one and the decode-only one alike, and
    // not the one already freed.
    ASSERT_TRUE(BASS_Free());
    EXPECT_EQ(playing.closes, 1);
    EXPECT_EQ(idle.closes, 1);
    EXPECT_EQ(freedEarly.closes, 1);
    EXPECT_EQ(notMp3.closes, 0);
    EXPECT_FALSE(playing.reader.IsOpen());
    EXPECT_TRUE(notMp3.reader.IsOpen());
}

TEST_F(UserStream, ScrambledStreamPlaysWithItsLevels) {
    const PlayFileStream played(m_scrambled, 0);
    const HSTREAM stream = played.Handle();
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint32_t level = BASS_ChannelGetLevel(stream);
    // The low word is the left level and the high word the right; 0.3 of full scale is about 9830.
    EXPECT_GT(level & 0xFFFFu, 30000u);
    EXPECT_NEAR(level >> 16, 0.3 * 32768, 1500.0);
}

namespace {
// User data that notes its close and its end in one list owned by the test.
struct NotingFile {
    NotingFile(const QString& path, std::vector<QString>& events) : reader(path), events(events) {}
    // Notes the destruction of the user data, which must come after the close.
    ~NotingFile() { events.push_back(QStringLiteral("gone")); }
    PlayFileReader reader;
    std::vector<QString>& events;
};

NotingFile& Noting(void* user) {
    return *static_cast<NotingFile*>(user);
}

const BASS_FILEPROCS NotingProcs{
    [](void* user) {
        Noting(user).events.push_back(QStringLiteral("closed"));
        PlayFileClose(&Noting(user).reader);
    },
    [](void* user) { return PlayFileLength(&Noting(user).reader); },
    [](void* buffer, std::uint32_t length, void* user) { return PlayFileRead(buffer, length, &Noting(user).reader); },
    [](std::uint64_t offset, void* user) { return PlayFileSeek(offset, &Noting(user).reader); },
};
} // namespace

// The stream is closed once, before its user data goes, whether it ends before the layer is freed
// or after.
TEST_F(UserStream, AUserStreamClosesBeforeItsDataGoesWhicheverEndsFirst) {
    // Runs once with the stream object ending first, and once with BASS_Free closing the stream
    // before the object ends.
    for (const bool layerFreedFirst : {false, true}) {
        std::vector<QString> events;
        {
            const UserDataStream<NotingFile> stream(NotingProcs, 0, m_scrambled, events);
            ASSERT_NE(stream.Handle(), 0u) << BASS_ErrorGetCode();
            ASSERT_TRUE(BASS_ChannelPlay(stream.Handle(), true));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (layerFreedFirst) {
                ASSERT_TRUE(BASS_Free());
            }
        }
        // Exactly one close, then the destruction, in both runs.
        EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("closed"), QStringLiteral("gone")})) << layerFreedFirst;
    }
}

TEST(PlayFileReaderTest, OpenErrorNamesTheFile) {
    try {
        PlayFileReader reader(QStringLiteral("/nonexistent/song.smp"));
        FAIL() << "opened a missing file";
    } catch (const AppError& error) {
        // The message quotes the path and adds the system's reason.
        EXPECT_EQ(error.text(),
                  QStringLiteral("Cannot open file \"/nonexistent/song.smp\". No such file or directory"));
    }
}
