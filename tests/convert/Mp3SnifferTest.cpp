// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 check on a corpus of real files (lame and shine, tests/convert/make-mp3-corpus.sh), their
// scrambled forms, forms unscrambled with wrong and near-miss keys, genuine files with odd starts
// and ends, a corpus of messy genuine files (make-messy-mp3, from songs of the corpus and of sox)
// judged against libmpg123, random bytes and a few hand-made streams.
#include "Mp3Sniffer.h"

#include "AppError.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "ConvertFixture.h"
#include "Mp3FileProbe.h"
#include "Mp3Granule.h"
#include "TestPaths.h"
#include "ToneFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <mpg123.h>
#include <random>

namespace {
std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

Mp3Verdict Verdict(const QByteArray& bytes) {
    return Mp3Sniffer::Verdict(Bytes(bytes));
}

// What the converter sees: the stream in chunks of uneven sizes.
Mp3Verdict SniffedInChunks(const QByteArray& bytes) {
    Mp3Sniffer sniffer;
    std::mt19937 random(7);
    for (qsizetype offset = 0; offset < bytes.size();) {
        const qsizetype size = std::min<qsizetype>(bytes.size() - offset, qsizetype(random() % 3000 + 1));
        sniffer.Feed(Bytes(bytes.mid(offset, size)));
        offset += size;
    }
    return sniffer.Verdict();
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
        MakeMessyCorpus();
    }
    static void TearDownTestSuite() {
        s_files.clear();
        s_messy.clear();
        s_dir.reset();
    }

    // Songs of every MPEG version, free format, CRCs and sox (through libmp3lame),
    // made messy in every way make-messy-mp3 knows.
    static void MakeMessyCorpus() {
        const QString songs = s_dir->filePath(QStringLiteral("songs"));
        const QString messy = s_dir->filePath(QStringLiteral("messy"));
        ASSERT_TRUE(QDir().mkpath(songs) && QDir().mkpath(messy));
        QStringList arguments{messy};
        for (const char* name :
             {"cbr128-44k", "vbr5-22k-mono", "cbr8-8k-mono", "free200-44k", "crc128-44k", "vbr2-48k"}) {
            const QString song = songs + u'/' + QString::fromUtf8(name) + QStringLiteral(".mp3");
            ASSERT_TRUE(QFile::copy(CorpusPath(name), song)) << name;
            arguments.append(song);
        }
        for (const auto& [name, rate, channels] :
             {std::tuple{"sox-32k", "32000", "2"}, {"sox-22k-mono", "22050", "1"}}) {
            const QString song = songs + u'/' + QString::fromUtf8(name) + QStringLiteral(".mp3");
            ChildProcess sox(QStringLiteral("sox"),
                             {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QString::fromUtf8(rate),
                              QStringLiteral("-c"), QString::fromUtf8(channels), song, QStringLiteral("synth"),
                              QStringLiteral("6"), QStringLiteral("pluck"), QStringLiteral("220"),
                              QStringLiteral("pluck"), QStringLiteral("330")});
            ASSERT_EQ(sox.Wait(), 0) << "sox cannot write MP3 (libsox-fmt-mp3)";
            arguments.append(song);
        }
        ChildProcess make(QString::fromUtf8(TestBinDir) + QStringLiteral("/make-messy-mp3"), arguments);
        ASSERT_EQ(make.Wait(), 0) << "making the messy corpus failed";
        QFile manifest(messy + QStringLiteral("/manifest.txt"));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 2)
                continue;
            QStringList held;
            if (fields[1] != "cut") {
                for (const QByteArray& song : fields[1].split('+'))
                    held.append(songs + u'/' + QString::fromUtf8(song) + QStringLiteral(".mp3"));
            }
            s_messy.push_back({messy + u'/' + QString::fromUtf8(fields[0]), held});
        }
    }

    static QString CorpusPath(const char* name) {
        for (const QString& file : s_files) {
            if (file.endsWith(u'-' + QString::fromUtf8(name) + QStringLiteral(".mp3")))
                return file;
        }
        ADD_FAILURE() << "no corpus file " << name;
        return {};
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

    // A messy file and the songs it holds whole (none when it is cut short).
    struct Messy {
        QString path;
        QStringList songs;
    };

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QStringList s_files;
    static std::vector<Messy> s_messy;
};
std::unique_ptr<QTemporaryDir> Mp3CorpusTest::s_dir;
QStringList Mp3CorpusTest::s_files;
std::vector<Mp3CorpusTest::Messy> Mp3CorpusTest::s_messy;

// The samples per channel that libmpg123 decodes from a file, reading it to its end or to an error
// (past the audio, such as a long stretch of zeros it cannot get past); -1 when it cannot open it.
long long DecodedSamples(const QString& path) {
    static const int initialised = mpg123_init();
    EXPECT_EQ(initialised, MPG123_OK);
    const std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> handle(mpg123_new(nullptr, nullptr), &mpg123_delete);
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle.get(), QFile::encodeName(path).constData()) != MPG123_OK)
        return -1;
    long long samples = 0;
    for (;;) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int result = mpg123_decode_frame(handle.get(), &frame, &audio, &bytes);
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_OK)
            samples += mpg123_spf(handle.get());
        else if (result != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(handle.get());
    return samples;
}

TEST_F(Mp3CorpusTest, RealFilesLookLikeMp3AndTheirScrambledAndWrongKeyFormsDoNot) {
    ASSERT_GE(s_files.size(), 50);
    for (const QString& file : s_files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray plain = ReadAll(file);
        EXPECT_EQ(Verdict(plain), Mp3Verdict::Mp3);
        EXPECT_EQ(SniffedInChunks(plain), Mp3Verdict::Mp3);
        EXPECT_EQ(Mp3FileProbe(file).Verdict(), Mp3Verdict::Mp3);
        for (const auto& [name, key] : Keys()) {
            SCOPED_TRACE(name);
            const QByteArray scrambled = TransformedBytes(key, plain, true);
            EXPECT_EQ(SniffedInChunks(scrambled), Mp3Verdict::NotMp3);
            WriteAll(Scratch("scrambled.smp"), scrambled);
            std::vector<const TAlgorithm*> forms{nullptr};
            for (const auto& [otherName, other] : Keys())
                forms.push_back(&other);
            const std::vector<Mp3Verdict> answers = Mp3FileProbe(Scratch("scrambled.smp")).Verdicts(forms);
            EXPECT_EQ(answers[0], Mp3Verdict::NotMp3) << "the scrambled form as it is";
            for (std::size_t i = 0; i < Keys().size(); ++i)
                EXPECT_EQ(answers[i + 1], Keys()[i].second == key ? Mp3Verdict::Mp3 : Mp3Verdict::NotMp3)
                    << "unscrambled with " << Keys()[i].first;
        }
    }
}

// Keys that differ from the right one at one position, by any XOR or by one bit, are noticed by
// the converter (the whole stream) and by check (Mp3FileProbe: the start and windows of the file),
// in the corpus and the messy corpus (but for files too short to tell). The pairs of key length
// (1 to 64) and position are a random sample, each pair as likely as in the full measure of
// bench/wrong_keys.sh.
TEST_F(Mp3CorpusTest, NearMissKeysAreNoticed) {
    std::mt19937 random(99);
    int keys = 0;
    int noticed = 0;
    int checkNoticed = 0;
    const auto transformed = [](const TAlgorithm& key, std::vector<std::uint8_t> bytes, bool scramble) {
        std::int32_t position = 0;
        TransformBuffer(key, bytes.data(), bytes.size(), position, scramble);
        return bytes;
    };
    QStringList files = s_files;
    for (const Messy& messy : s_messy)
        files.append(messy.path);
    for (const QString& file : files) {
        const QByteArray bytes = ReadAll(file);
        if (Verdict(bytes) == Mp3Verdict::CannotTell)
            continue; // too short to tell a near miss either
        const std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
        for (int sample = 0; sample < (s_files.contains(file) ? 100 : 4); ++sample) {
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
            WriteAll(Scratch("near-miss.smp"),
                     QByteArray(reinterpret_cast<const char*>(scrambled.data()), qsizetype(scrambled.size())));
            Mp3FileProbe probe(Scratch("near-miss.smp"));
            for (const std::uint8_t change : {std::uint8_t(random() % 255 + 1), std::uint8_t(1u << (random() % 8))}) {
                TAlgorithm nearMiss = key;
                nearMiss.Key[pair] ^= change;
                ++keys;
                noticed += Mp3Sniffer::Verdict(transformed(nearMiss, scrambled, false)) == Mp3Verdict::NotMp3;
                checkNoticed += probe.Verdict(nearMiss) == Mp3Verdict::NotMp3;
            }
        }
    }
    std::printf("near-miss keys noticed: by the converter %d of %d (%.2f %%), by check %d (%.2f %%)\n", noticed, keys,
                100.0 * noticed / keys, checkNoticed, 100.0 * checkNoticed / keys);
    EXPECT_GE(noticed, keys * 99 / 100);
    EXPECT_GE(checkNoticed, keys * 99 / 100);
}

// The oracle: a messy genuine file that libmpg123 plays to its full length (the samples of the
// songs it holds, give or take two frames) is never "not MP3", not to the converter (whole or in
// chunks) and not to check; every one of them is MP3, and a file cut short is MP3 or too short to
// tell.
TEST_F(Mp3CorpusTest, MessyGenuineFilesAgreeWithLibmpg123) {
    ASSERT_GE(s_messy.size(), 200u);
    std::map<QString, long long> songSamples;
    int played = 0;
    int cut = 0;
    for (const Messy& messy : s_messy) {
        SCOPED_TRACE(messy.path.toStdString());
        long long full = 0;
        for (const QString& song : messy.songs) {
            if (!songSamples.contains(song))
                songSamples[song] = DecodedSamples(song);
            ASSERT_GT(songSamples[song], 0) << song.toStdString();
            full += songSamples[song];
        }
        const long long decoded = DecodedSamples(messy.path);
        const bool playedWhole = !messy.songs.isEmpty() && decoded >= full - 2 * 1152;
        played += playedWhole;
        cut += messy.songs.isEmpty();
        const QByteArray bytes = ReadAll(messy.path);
        const Mp3Verdict verdicts[] = {Verdict(bytes), SniffedInChunks(bytes), Mp3FileProbe(messy.path).Verdict()};
        for (const Mp3Verdict verdict : verdicts) {
            if (playedWhole) {
                EXPECT_NE(verdict, Mp3Verdict::NotMp3) << "libmpg123 plays it whole";
            }
            if (messy.songs.isEmpty()) {
                EXPECT_NE(verdict, Mp3Verdict::NotMp3) << "cut short";
            } else {
                EXPECT_EQ(verdict, Mp3Verdict::Mp3) << "decoded " << decoded << " of " << full;
            }
        }
    }
    std::printf("messy corpus: %zu files, %d played whole by libmpg123, %d cut short\n", s_messy.size(), played, cut);
    EXPECT_GE(played, int(s_messy.size()) - cut - 5) << "libmpg123 plays nearly all the whole files to their end";
}

// No genuine file is called "not MP3": free format, CRCs, every tag kind and rate of the corpus,
// starts and ends that players take, and a damaged spot; what a key or damage throughout makes is.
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
    // 100 bytes of every 3,000 overwritten: most frames damaged.
    QByteArray damagedThroughout = plain;
    for (qsizetype at = 1000; at + 100 < plain.size(); at += 3000)
        damagedThroughout.replace(at, 100, QByteArray(100, '\x5A'));
    using enum Mp3Verdict;
    const struct {
        const char* why;
        QByteArray bytes;
        Mp3Verdict verdict;
    } cases[] = {
        {"free format", File("free200-44k"), Mp3},
        {"free format, mono 48 kHz", File("free96-48k-mono"), Mp3},
        {"64 KiB of junk before the first frame", junk + plain, Mp3},
        {"a little junk before the first frame", junk.left(1000) + plain, Mp3},
        {"zero padding after an ID3v2 tag", tagged.left(audio) + QByteArray(5000, '\0') + tagged.mid(audio), Mp3},
        {"long zero padding after an ID3v2 tag", tagged.left(audio) + QByteArray(300000, '\0') + tagged.mid(audio),
         Mp3},
        {"junk after an ID3v2 tag", tagged.left(audio) + junk.left(3000) + tagged.mid(audio), Mp3},
        {"two ID3v2 tags", tagged.left(audio) + tagged, Mp3},
        {"cut in the middle of a frame", plain.left(middle + 200), Mp3},
        {"cut inside a frame header", plain.left(middle + 2), Mp3},
        {"ID3v1 tag", File("id3v1-22k"), Mp3},
        {"APE tag", File("ape-44k"), Mp3},
        {"APE and ID3v1 tags", File("ape-id3v1-24k"), Mp3},
        {"cover picture", File("cover-both-48k"), Mp3},
        {"padding bit set at 32 kHz (shine)", File("shine96-32k"), Mp3},
        {"junk after the last frame", plain + junk.left(500), Mp3},
        {"an ID3v1 tag before junk at the end", plain + QByteArray("TAG") + QByteArray(125, ' ') + junk.left(500), Mp3},
        {"a frame header changed in the middle", QByteArray(plain).replace(middle + 2, 1, "\x44"), Mp3},
        {"the side information changed in the middle", QByteArray(plain).replace(middle + 6, 1, "\xFF"), Mp3},
        {"the audio data changed in the middle", QByteArray(plain).replace(middle + 40, 100, QByteArray(100, '\x5A')),
         Mp3},
        {"the first ten frames", plain.left(10 * 418), Mp3},
        {"the first three frames", plain.left(1500), CannotTell},
        {"more than 64 KiB of junk before the first frame", QByteArray(Mp3Sniffer::MaxJunk + 1, '\x11') + plain,
         NotMp3},
        {"damaged throughout", damagedThroughout, NotMp3},
        {"an ID3v2 tag and nothing else", tagged.left(audio), CannotTell},
        {"the tag header only", tagged.left(10), CannotTell},
        {"the first frame only", plain.left(middle).left(600), CannotTell},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Verdict(c.bytes), c.verdict) << c.why;
        EXPECT_EQ(SniffedInChunks(c.bytes), c.verdict) << c.why << ", in chunks";
    }
}

// Bytes that begin a tag's or a frame's signature but not the rest of it are junk, each counted once,
// wherever they sit; a tag among them is still found at any byte.
TEST_F(Mp3CorpusTest, BytesThatAlmostBeginATagOrAFrameAreJunkExactly) {
    const QByteArray plain = File("cbr128-44k");
    const QByteArray tagged = File("id3v2-44k");
    const QByteArray tag = tagged.left(
        10 + ((tagged[6] & 0x7F) << 21 | (tagged[7] & 0x7F) << 14 | (tagged[8] & 0x7F) << 7 | (tagged[9] & 0x7F)));
    const auto decoys = [](qsizetype size) {
        QByteArray bytes;
        while (bytes.size() < size)
            bytes += QByteArray("IxTxAxLx3x\xFF\x10Ix", 14);
        return bytes.left(size);
    };
    using enum Mp3Verdict;
    for (const auto& [bytes, verdict] : std::vector<std::pair<QByteArray, Mp3Verdict>>{
             {decoys(Mp3Sniffer::MaxJunk) + plain, Mp3}, {decoys(Mp3Sniffer::MaxJunk + 1) + plain, NotMp3}}) {
        EXPECT_EQ(Verdict(bytes), verdict);
        EXPECT_EQ(SniffedInChunks(bytes), verdict) << "in chunks";
    }
    for (qsizetype before = 0; before <= 40; ++before) {
        const QByteArray bytes = decoys(before) + tag + decoys(Mp3Sniffer::MaxJunk - before) + plain;
        EXPECT_EQ(Verdict(bytes), Mp3) << before << " bytes before the tag";
        EXPECT_EQ(SniffedInChunks(bytes), Mp3) << before << " bytes before the tag, in chunks";
    }
}

TEST(Mp3Sniffer, RandomBytesAreNotMp3) {
    std::mt19937 random(2024);
    int alarms = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray bytes = RandomBytes(70000, random);
        alarms += Verdict(bytes) != Mp3Verdict::NotMp3;
        // Behind a valid tag header one frame header would do: still none.
        alarms += Verdict(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, 'T') + bytes) !=
                  Mp3Verdict::NotMp3;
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

// Frames whose side information claims more bits than the frame holds, at the given indexes.
QByteArray Greedy(QByteArray frames, const QList<int>& indexes) {
    for (const int index : indexes)
        frames[index * 384 + 4 + 2] = '\xFF';
    return frames;
}

TEST(Mp3Sniffer, HandMadeStreams) {
    const QByteArray h = Header();
    const QByteArray tag = QByteArray("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + QByteArray(128, '\0');
    const QByteArray forty = Frames(QList<QByteArray>(40, h));
    std::mt19937 random(3);
    using enum Mp3Verdict;
    const struct {
        const char* why;
        QByteArray bytes;
        Mp3Verdict verdict;
    } cases[] = {
        {"two frames", Frames({h, h}), CannotTell},
        {"seven frames", Frames(QList<QByteArray>(7, h)), CannotTell},
        {"eight frames", Frames(QList<QByteArray>(8, h)), Mp3},
        {"after junk", Frames(QList<QByteArray>(8, h), 1000), Mp3},
        {"eight frames and an ID3v1 tag", Frames(QList<QByteArray>(8, h)) + "TAG" + QByteArray(125, ' '), Mp3},
        {"one damaged frame of forty", Greedy(forty, {20}), Mp3},
        {"one damaged frame of three", Greedy(Frames({h, h, h}), {1}), CannotTell},
        {"a damaged frame in every four", Greedy(forty, {3, 7, 11, 15, 19, 23, 27, 31, 35, 39}), NotMp3},
        {"three damaged frames of forty", Greedy(forty, {3, 17, 30}), NotMp3},
        {"forty frames, then more unrecognised bytes than they hold", forty + QByteArray(16000, '\x11'), NotMp3},
        {"5,000 random bytes", RandomBytes(5000, random), NotMp3},
        {"one frame alone", Frames({h}), CannotTell},
        {"a chain broken by a bad header", Frames({h, h, QByteArray("\xFF\x00\x00\x00", 4), h}), CannotTell},
        {"a reserved emphasis", Frames({h, h, QByteArray("\xFF\xFB\x94\x02", 4)}), CannotTell},
        {"the sample rate changes", Frames({h, Header('\x90'), h}), CannotTell},
        {"the channel mode changes", Frames({h, QByteArray("\xFF\xFB\x94\xC0", 4), h}), CannotTell},
        {"layer II frames", Frames(QList<QByteArray>(3, QByteArray("\xFF\xFD\x94\x00", 4))), CannotTell},
        {"an ID3v2 tag and one frame", tag + Frames({h}), CannotTell},
        {"an ID3v2 tag and junk", tag + QByteArray(500, '\x11'), CannotTell},
        {"an ID3v2 tag with a bad size, and one frame",
         QByteArray("ID3\x04\x00\x00\x00\x00\x81\x00", 10) + QByteArray(128, '\0') + Frames({h}), CannotTell},
        {"nothing", QByteArray(), CannotTell},
        {"zeros", QByteArray(4096, '\0'), CannotTell},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Verdict(c.bytes), c.verdict) << c.why;
        EXPECT_EQ(SniffedInChunks(c.bytes), c.verdict) << c.why << ", in chunks";
    }
}

// Bytes from a string of '0' and '1' (a multiple of eight long).
std::vector<std::uint8_t> BitBytes(const std::string& bits) {
    std::vector<std::uint8_t> bytes(bits.size() / 8);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bytes[i / 8] |= std::uint8_t((bits[i] - '0') << (7 - i % 8));
    return bytes;
}

// The Huffman codes of a granule end where its bits end, or stuffing of all ones or all zeros
// fills the rest: past its last value, or under the sign bits of a last code that would run past
// the end. A last code that itself runs past the end is dropped, as decoders drop it. Here the
// granule has no big values and quadruples of table B, each four bits for the values (inverted)
// and a sign bit for each value that is not 0.
TEST(Mp3Granule, EndsWhereItsBitsEndOrStuffingFollows) {
    const std::string zeros = "1111";          // four values of 0
    const std::string one = "11100";           // 0, 0, 0 and 1 (its sign bit 0)
    const std::string first = "01110";         // 1 (its sign bit 0), 0, 0 and 0
    const std::string allValues(144 * 4, '1'); // the 576 values of the granule, all 0
    const struct {
        const char* why;
        std::string bits;
        unsigned part23Length;
        bool decodes;
    } cases[] = {
        {"codes to the end", zeros + one + zeros, 13, true},
        {"a code cut short by the end", zeros + first + zeros, 6, true},
        {"a code ending at the end, its sign bit past it", zeros + one + zeros, 8, true},
        {"sign bits past the end over mixed bits", zeros + "0000" + "01", 10, false},
        {"ones under sign bits past the end", zeros + "0000" + "11", 10, true},
        {"ones under a last code past the end", zeros + one + zeros + "11", 15, true},
        {"ones after the last value", allValues + "11111111", 584, true},
        {"zeros after the last value", allValues + "00000000", 584, true},
        {"codes after the last value", allValues + one + "000", 584, false},
    };
    for (const auto& c : cases) {
        Mp3Granule granule;
        granule.part23Length = c.part23Length;
        granule.count1Table = 1;
        std::string bits = c.bits + std::string(7, '1'); // to a whole number of bytes
        bits.resize(bits.size() / 8 * 8);
        EXPECT_EQ(Mp3GranuleDecodes(BitBytes(bits), 0, granule, 44100), c.decodes) << c.why;
    }
}

TEST_F(ConvertFixture, TheFileProbeGivesTheFileErrors) {
    EXPECT_THROW(Mp3FileProbe probe(File("missing.mp3")), AppError);
    EXPECT_THROW(Mp3FileProbe probe(m_dir.path()), AppError);
    WriteAll(File("short.mp3"), "ab");
    Mp3FileProbe probe(File("short.mp3"));
    EXPECT_EQ(probe.Verdict(), Mp3Verdict::CannotTell);
    EXPECT_EQ(probe.Verdict(Settings()), Mp3Verdict::CannotTell);
}
} // namespace
