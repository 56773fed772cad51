// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 check on a corpus of real files (lame and shine, tests/convert/make-mp3-corpus.sh), their
// scrambled forms, forms unscrambled with wrong and near-miss keys, genuine files with odd starts
// and ends, random bytes and a few hand-made streams.
#include "Mp3Sniffer.h"

#include "AppError.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "ConvertFixture.h"
#include "Mp3FileProbe.h"
#include "TestPaths.h"
#include "ToneFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {
std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

bool LooksLikeMp3(const QByteArray& bytes) {
    return Mp3Sniffer::LooksLikeMp3(Bytes(bytes));
}

// What the converter sees: the stream in chunks of uneven sizes.
bool SniffedInChunks(const QByteArray& bytes) {
    Mp3Sniffer sniffer;
    std::mt19937 random(7);
    for (qsizetype offset = 0; offset < bytes.size();) {
        const qsizetype size = std::min<qsizetype>(bytes.size() - offset, qsizetype(random() % 3000 + 1));
        sniffer.Feed(Bytes(bytes.mid(offset, size)));
        offset += size;
    }
    return sniffer.LooksLikeMp3();
}

QByteArray RandomBytes(qsizetype size, std::mt19937& random) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

// Keys unlike each other: the default key, one with a rotation after the XOR, a one-byte key, a
// rotation alone and a long key with a rotation before the XOR.
const std::vector<std::pair<const char*, TAlgorithm>>& Keys() {
    static const std::vector<std::pair<const char*, TAlgorithm>> keys{
        {"default", MakeSettings({0x3C, 0x7E, 0x14, 0xA9})},
        {"rotated after", MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3)},
        {"one byte", MakeSettings({0x55})},
        {"rotation alone", MakeSettings({}, 2, 0, 1)},
        {"long, rotated before", MakeSettings({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}, 2, 0, 5)},
    };
    return keys;
}

// The corpus, made once for all tests.
class Mp3CorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ChildProcess make(QStringLiteral("bash"),
                          {QString::fromUtf8(TestSourceDir) + QStringLiteral("/tests/convert/make-mp3-corpus.sh"),
                           s_dir->path(), QString::fromUtf8(TestBinDir) + QStringLiteral("/shine-encode")});
        ASSERT_EQ(make.Wait(), 0) << "making the corpus failed";
        for (const QString& name : QDir(s_dir->path()).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
            s_files.append(s_dir->filePath(name));
    }
    static void TearDownTestSuite() {
        s_files.clear();
        s_dir.reset();
    }

    // The corpus file whose name holds the text.
    static QByteArray File(const char* name) {
        for (const QString& file : s_files) {
            if (file.contains(QString::fromUtf8(name)))
                return ReadAll(file);
        }
        ADD_FAILURE() << "no corpus file " << name;
        return {};
    }
    static QString Scratch(const char* name) { return s_dir->filePath(QString::fromUtf8(name)); }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QStringList s_files;
};
std::unique_ptr<QTemporaryDir> Mp3CorpusTest::s_dir;
QStringList Mp3CorpusTest::s_files;

TEST_F(Mp3CorpusTest, RealFilesLookLikeMp3AndTheirScrambledAndWrongKeyFormsDoNot) {
    ASSERT_GE(s_files.size(), 50);
    for (const QString& file : s_files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray plain = ReadAll(file);
        EXPECT_TRUE(LooksLikeMp3(plain));
        EXPECT_TRUE(SniffedInChunks(plain));
        EXPECT_TRUE(Mp3FileProbe(file).LooksLikeMp3());
        for (const auto& [name, key] : Keys()) {
            SCOPED_TRACE(name);
            const QByteArray scrambled = TransformedBytes(key, plain, true);
            EXPECT_FALSE(SniffedInChunks(scrambled));
            WriteAll(Scratch("scrambled.smp"), scrambled);
            std::vector<const TAlgorithm*> forms{nullptr};
            for (const auto& [otherName, other] : Keys())
                forms.push_back(&other);
            const std::vector<bool> answers = Mp3FileProbe(Scratch("scrambled.smp")).LooksLikeMp3(forms);
            EXPECT_FALSE(answers[0]) << "the scrambled form as it is";
            for (std::size_t i = 0; i < Keys().size(); ++i)
                EXPECT_EQ(answers[i + 1], Keys()[i].second == key) << "unscrambled with " << Keys()[i].first;
        }
    }
}

// Keys that differ from the right one at one position, by any XOR or by one bit, are noticed. The
// pairs of key length (1 to 64) and position are a random sample, each pair as likely as in the
// full measure of bench/wrong_keys.sh.
TEST_F(Mp3CorpusTest, NearMissKeysAreNoticed) {
    std::mt19937 random(99);
    int keys = 0;
    int noticed = 0;
    const auto transformed = [](const TAlgorithm& key, std::vector<std::uint8_t> bytes, bool scramble) {
        std::int32_t position = 0;
        TransformBuffer(key, bytes.data(), bytes.size(), position, scramble);
        return bytes;
    };
    for (const QString& file : s_files) {
        const QByteArray bytes = ReadAll(file);
        const std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
        for (int sample = 0; sample < 100; ++sample) {
            // Pairs numbered 0 to 2079 over the lengths 1 to 64 and their positions.
            std::size_t pair = random() % 2080;
            std::size_t length = 1;
            for (; pair >= length; ++length)
                pair -= length;
            TAlgorithm key =
                MakeSettings({}, std::uint8_t(random() % 3), std::uint8_t(random() % 2), std::uint8_t(random() % 9));
            for (std::size_t i = 0; i < length; ++i)
                key.Key.push_back(std::uint8_t(random()));
            const std::vector<std::uint8_t> scrambled = transformed(key, plain, true);
            for (const std::uint8_t change : {std::uint8_t(random() % 255 + 1), std::uint8_t(1u << (random() % 8))}) {
                TAlgorithm nearMiss = key;
                nearMiss.Key[pair] ^= change;
                ++keys;
                noticed += !Mp3Sniffer::LooksLikeMp3(transformed(nearMiss, scrambled, false));
            }
        }
    }
    std::printf("near-miss keys noticed: %d of %d (%.2f %%)\n", noticed, keys, 100.0 * noticed / keys);
    EXPECT_GE(noticed, keys * 99 / 100);
}

// No genuine file is called "not MP3": free format, CRCs, every tag kind and rate of the corpus, and
// starts and ends that players take; what they do not take is no MP3.
TEST_F(Mp3CorpusTest, GenuineFilesWithOddStartsAndEndsAndWhatIsNoMp3) {
    std::mt19937 random(5);
    const QByteArray plain = File("cbr128-44k");
    const QByteArray tagged = File("id3v2-44k");
    const auto tagEnd = [](const QByteArray& bytes) {
        return 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F));
    };
    const qsizetype audio = tagEnd(tagged);
    const QByteArray junk = RandomBytes(Mp3Sniffer::MaxJunk, random);
    const qsizetype middle = plain.indexOf("\xFF\xFB", plain.size() / 2);
    const struct {
        const char* why;
        QByteArray bytes;
        bool mp3;
    } cases[] = {
        {"free format", File("free200-44k"), true},
        {"free format, mono 48 kHz", File("free96-48k-mono"), true},
        {"64 KiB of junk before the first frame", junk + plain, true},
        {"a little junk before the first frame", junk.left(1000) + plain, true},
        {"zero padding after an ID3v2 tag", tagged.left(audio) + QByteArray(5000, '\0') + tagged.mid(audio), true},
        {"long zero padding after an ID3v2 tag", tagged.left(audio) + QByteArray(300000, '\0') + tagged.mid(audio),
         true},
        {"junk after an ID3v2 tag", tagged.left(audio) + junk.left(3000) + tagged.mid(audio), true},
        {"two ID3v2 tags", tagged.left(audio) + tagged, true},
        {"cut in the middle of a frame", plain.left(middle + 200), true},
        {"cut inside a frame header", plain.left(middle + 2), true},
        {"ID3v1 tag", File("id3v1-22k"), true},
        {"APE tag", File("ape-44k"), true},
        {"APE and ID3v1 tags", File("ape-id3v1-24k"), true},
        {"cover picture", File("cover-both-48k"), true},
        {"padding bit set at 32 kHz (shine)", File("shine96-32k"), true},
        {"more than 64 KiB of junk before the first frame", junk + junk.left(100) + plain, false},
        {"junk after the last frame", plain + junk.left(500), false},
        {"an ID3v1 tag before the end", plain + QByteArray("TAG") + QByteArray(125, ' ') + junk.left(500), false},
        {"a frame header changed in the middle", QByteArray(plain).replace(middle + 2, 1, "\x44"), false},
        {"the side information changed in the middle", QByteArray(plain).replace(middle + 6, 1, "\xFF"), false},
        {"the audio data changed in the middle", QByteArray(plain).replace(middle + 40, 100, QByteArray(100, '\x5A')),
         false},
        {"an ID3v2 tag and nothing else", tagged.left(audio), false},
        {"the tag header only", tagged.left(10), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeMp3(c.bytes), c.mp3) << c.why;
        EXPECT_EQ(SniffedInChunks(c.bytes), c.mp3) << c.why << ", in chunks";
    }
}

TEST(Mp3Sniffer, RandomBytesDoNotLookLikeMp3) {
    std::mt19937 random(2024);
    int alarms = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray bytes = RandomBytes(70000, random);
        alarms += LooksLikeMp3(bytes);
        // Behind a valid tag header one frame header would do: still none.
        alarms += LooksLikeMp3(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, 'T') + bytes);
    }
    EXPECT_EQ(alarms, 0);
}

// One MPEG-1 layer III header at 128 kbit/s and 48 kHz, stereo (384-byte frames), and its kin.
QByteArray Header(char third = '\x94') {
    return QByteArray("\xFF\xFB", 2) + third + '\0';
}

// Frames of 384 bytes of silence (side information and main data all 0) starting at offset, as
// many as the headers given.
QByteArray Frames(const QList<QByteArray>& headers, qsizetype offset = 0) {
    QByteArray bytes(offset, '\x11');
    for (const QByteArray& header : headers)
        bytes += header + QByteArray(384 - header.size(), '\0');
    return bytes;
}

TEST(Mp3Sniffer, HandMadeStreams) {
    const QByteArray h = Header();
    const QByteArray tag = QByteArray("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + QByteArray(128, '\0');
    // The side information of a granule that claims more bits than the frame holds.
    QByteArray greedy = Frames({h, h, h});
    greedy[384 + 4 + 2] = '\xFF';
    const struct {
        const char* why;
        QByteArray bytes;
        bool mp3;
    } cases[] = {
        {"two frames", Frames({h, h}), true},
        {"ten frames", Frames(QList<QByteArray>(10, h)), true},
        {"after junk", Frames({h, h, h, h, h}, 1000), true},
        {"one frame alone", Frames({h}), false},
        {"a chain broken by a bad header", Frames({h, h, QByteArray("\xFF\x00\x00\x00", 4), h}), false},
        {"a reserved emphasis", Frames({h, h, QByteArray("\xFF\xFB\x94\x02", 4)}), false},
        {"the sample rate changes", Frames({h, Header('\x90'), h}), false},
        {"the channel mode changes", Frames({h, QByteArray("\xFF\xFB\x94\xC0", 4), h}), false},
        {"main data past its frame", greedy, false},
        {"layer II frames", Frames(QList<QByteArray>(3, QByteArray("\xFF\xFD\x94\x00", 4))), false},
        {"two frames and an ID3v1 tag", Frames({h, h}) + "TAG" + QByteArray(125, ' '), true},
        {"an ID3v2 tag and one frame", tag + Frames({h}), true},
        {"an ID3v2 tag and junk", tag + QByteArray(500, '\x11'), false},
        {"an ID3v2 tag with a bad size, and one frame",
         QByteArray("ID3\x04\x00\x00\x00\x00\x81\x00", 10) + QByteArray(128, '\0') + Frames({h}), false},
        {"nothing", QByteArray(), false},
        {"zeros", QByteArray(4096, '\0'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeMp3(c.bytes), c.mp3) << c.why;
}

TEST_F(ConvertFixture, TheFileProbeGivesTheFileErrors) {
    EXPECT_THROW(Mp3FileProbe probe(File("missing.mp3")), AppError);
    EXPECT_THROW(Mp3FileProbe probe(m_dir.path()), AppError);
    WriteAll(File("short.mp3"), "ab");
    Mp3FileProbe probe(File("short.mp3"));
    EXPECT_FALSE(probe.LooksLikeMp3());
    EXPECT_FALSE(probe.LooksLikeMp3(Settings()));
}
} // namespace
