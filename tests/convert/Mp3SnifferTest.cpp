// The MP3 sniffer on real files made by lame, their scrambled forms, forms unscrambled with a wrong
// key, random bytes and a few hand-made starts.
#include "Mp3Sniffer.h"

#include "AppError.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "ConvertFixture.h"
#include "Mp3FileProbe.h"
#include "ToneFiles.h"

#include <QTemporaryDir>
#include <random>

namespace {
std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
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

struct LameCase {
    const char* name;
    Tone tone;
    QStringList options;
};

QStringList Options(const char* text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

Tone ToneOf(int rate, int channels) {
    Tone tone;
    tone.rate = rate;
    tone.channels = channels;
    tone.seconds = 2.0;
    tone.leftAmplitude = tone.rightAmplitude = 0.5;
    return tone;
}

// MPEG-1, MPEG-2 and MPEG-2.5 rates, constant and variable bit rates, mono and stereo, with and
// without tags (one larger than the sniffer's window), without the Info frame and with CRCs.
const std::vector<LameCase>& LameCases() {
    static const std::vector<LameCase> cases{
        {"128k 44.1 kHz stereo", ToneOf(44100, 2), Options("-b 128")},
        {"320k 48 kHz joint stereo", ToneOf(48000, 2), Options("-b 320 -m j")},
        {"32k 32 kHz mono", ToneOf(32000, 1), Options("-b 32 -m m")},
        {"64k 22.05 kHz (MPEG-2)", ToneOf(22050, 2), Options("-b 64")},
        {"48k 24 kHz mono (MPEG-2)", ToneOf(24000, 1), Options("-b 48 -m m")},
        {"8k 16 kHz mono (MPEG-2)", ToneOf(16000, 1), Options("-b 8 -m m")},
        {"32k 11.025 kHz mono (MPEG-2.5)", ToneOf(11025, 1), Options("-b 32 -m m")},
        {"64k 12 kHz stereo (MPEG-2.5)", ToneOf(12000, 2), Options("-b 64")},
        {"8k 8 kHz mono (MPEG-2.5)", ToneOf(8000, 1), Options("-b 8 -m m")},
        {"VBR -V 2", ToneOf(44100, 2), Options("-V 2")},
        {"VBR -V 9 16 kHz mono", ToneOf(16000, 1), Options("-V 9 -m m")},
        {"ABR 96k", ToneOf(44100, 2), Options("--abr 96")},
        {"ID3v2 and ID3v1 tags", ToneOf(44100, 2), Options("-b 128 --add-id3v2 --tt Title --ta Artist")},
        {"ID3v2 tag only, mono", ToneOf(22050, 1), Options("-b 32 -m m --id3v2-only --tt Title")},
        {"ID3v2 tag larger than the window", ToneOf(44100, 2), Options("-b 192 --pad-id3v2-size 20000")},
        {"no Info frame", ToneOf(44100, 2), Options("-b 96 -t")},
        {"CRC", ToneOf(48000, 2), Options("-b 160 -p")},
    };
    return cases;
}

// The lame files, made once for all tests.
class Mp3SnifferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        for (std::size_t i = 0; i < LameCases().size(); ++i)
            WriteToneMp3(Mp3(i), LameCases()[i].tone, LameCases()[i].options);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString Mp3(std::size_t i) { return s_dir->filePath(QStringLiteral("case%1.mp3").arg(i)); }
    static QString Scratch(const char* name) { return s_dir->filePath(QString::fromUtf8(name)); }

    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> Mp3SnifferTest::s_dir;

// What the converter sees: the stream in chunks of uneven sizes, each offered while wanted.
bool SniffedInChunks(const QByteArray& bytes) {
    Mp3Sniffer sniffer;
    std::mt19937 random(7);
    for (qsizetype offset = 0; offset < bytes.size() && sniffer.Wanted();) {
        const qsizetype size = std::min<qsizetype>(bytes.size() - offset, qsizetype(random() % 3000 + 1));
        sniffer.Feed(std::uint64_t(offset), Bytes(bytes.mid(offset, size)));
        offset += size;
    }
    return sniffer.LooksLikeMp3();
}

TEST_F(Mp3SnifferTest, RealFilesLookLikeMp3AndTheirScrambledAndWrongKeyFormsDoNot) {
    for (std::size_t i = 0; i < LameCases().size(); ++i) {
        SCOPED_TRACE(LameCases()[i].name);
        const QByteArray plain = ReadAll(Mp3(i));
        ASSERT_GT(plain.size(), 1000);
        EXPECT_TRUE(SniffedInChunks(plain));
        EXPECT_TRUE(Mp3FileProbe(Mp3(i)).LooksLikeMp3());
        for (const auto& [name, key] : Keys()) {
            SCOPED_TRACE(name);
            const QByteArray scrambled = TransformedBytes(key, plain, true);
            EXPECT_FALSE(SniffedInChunks(scrambled));
            WriteAll(Scratch("scrambled.smp"), scrambled);
            Mp3FileProbe probe(Scratch("scrambled.smp"));
            EXPECT_FALSE(probe.LooksLikeMp3()) << "the scrambled form as it is";
            EXPECT_TRUE(probe.LooksLikeMp3(key)) << "unscrambled with its key";
            for (const auto& [otherName, other] : Keys()) {
                if (other == key)
                    continue;
                EXPECT_FALSE(probe.LooksLikeMp3(other)) << "unscrambled with " << otherName;
                EXPECT_FALSE(SniffedInChunks(TransformedBytes(other, scrambled, false))) << otherName;
            }
        }
    }
}

TEST_F(Mp3SnifferTest, AfterATagLargerThanTheWindowTheProbeLooksWhereTheAudioBegins) {
    const std::size_t largeTag = 14;
    ASSERT_STREQ(LameCases()[largeTag].name, "ID3v2 tag larger than the window");
    const QByteArray bytes = ReadAll(Mp3(largeTag));
    const qsizetype audio = bytes.indexOf("\xFF\xFB", 4096);
    ASSERT_GT(audio, 20000);
    // The tag followed by other bytes than audio frames is no MP3, nor is the start cut before the audio.
    WriteAll(Scratch("tag only.mp3"), bytes.left(audio) + QByteArray(8192, '\x11'));
    EXPECT_FALSE(Mp3FileProbe(Scratch("tag only.mp3")).LooksLikeMp3());
    EXPECT_FALSE(Mp3Sniffer::LooksLikeMp3(Bytes(bytes.left(4096))));
    EXPECT_TRUE(Mp3FileProbe(Mp3(largeTag)).LooksLikeMp3());
}

TEST(Mp3Sniffer, RandomBytesDoNotLookLikeMp3) {
    std::mt19937 random(2024);
    int alarms = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        alarms += Mp3Sniffer::LooksLikeMp3(Bytes(bytes));
        // Behind a valid tag header, one frame header at the tag's end would do: still none.
        const QByteArray tagged = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, 'T') + bytes;
        alarms += Mp3Sniffer::LooksLikeMp3(Bytes(tagged));
    }
    EXPECT_EQ(alarms, 0);
}

// One MPEG-1 layer III header at 128 kbit/s and 48 kHz (384-byte frames), and its kin.
QByteArray Header(char third = '\x94') {
    return QByteArray("\xFF\xFB", 2) + third + '\0';
}

// Frames of 384 bytes (filled with 0x11) starting at offset, as many as the headers given.
QByteArray Frames(const QList<QByteArray>& headers, qsizetype offset = 0) {
    QByteArray bytes(offset, '\0');
    for (const QByteArray& header : headers)
        bytes += header + QByteArray(384 - header.size(), '\x11');
    return bytes;
}

TEST(Mp3Sniffer, HandMadeStarts) {
    const QByteArray h = Header();
    const QByteArray tag = QByteArray("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + QByteArray(128, '\0');
    const struct {
        const char* why;
        QByteArray bytes;
        bool mp3;
    } cases[] = {
        {"two frames", Frames({h, h}), true},
        {"ten frames", Frames(QList<QByteArray>(10, h)), true},
        {"after junk", Frames({h, h, h}, 1000), true},
        {"one frame alone", Frames({h}), false},
        {"a chain broken by a bad header", Frames({h, h, QByteArray("\xFF\x00\x00\x00", 4), h}), false},
        {"a reserved emphasis", Frames({h, h, QByteArray("\xFF\xFB\x94\x02", 4)}), false},
        {"the sample rate changes", Frames({h, Header('\x90'), h}), false},
        {"a free-format bit rate", Frames({Header('\x04'), Header('\x04')}), false},
        {"layer II frames", Frames(QList<QByteArray>(3, QByteArray("\xFF\xFD\x94\x00", 4))), false},
        {"layer I of MPEG-2.5", QByteArray(1152, '\0').replace(0, 4, "\xFF\xE7\xC8\x89").repeated(3), false},
        {"two frames and an ID3v1 tag", Frames({h, h}) + "TAG" + QByteArray(125, ' '), true},
        {"an ID3v2 tag and one frame header", tag + h + QByteArray(100, '\0'), true},
        {"an ID3v2 tag and junk", tag + QByteArray(500, '\x11'), false},
        {"an ID3v2 tag with a bad size, and one frame header",
         QByteArray("ID3\x04\x00\x00\x00\x00\x81\x00", 10) + QByteArray(128, '\0') + h, false},
        {"nothing", QByteArray(), false},
        {"zeros", QByteArray(4096, '\0'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mp3Sniffer::LooksLikeMp3(Bytes(c.bytes)), c.mp3) << c.why;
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
