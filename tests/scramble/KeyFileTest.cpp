// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyFile.h"
#include "AppError.h"
#include "Codec.h"
#include "ReplacementFile.h"
#include "ScrambleTestSupport.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

namespace {
using Bytes = std::vector<std::uint8_t>;

const QByteArray FirstStartFile = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n";

QByteArray KeyFileWith(const QByteArray& kind, const QByteArray& keyText) {
    return "[ROTATE]\r\nKIND=" + kind + "\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=" + keyText + "\r\n";
}

// The message of the AppError that `action` raises, or nothing when it raises none.
template <typename Action> std::optional<QString> ErrorOf(Action action) {
    try {
        action();
    } catch (const AppError& error) {
        return error.text();
    }
    return std::nullopt;
}

// The number's error as a key file's line tells it, in the language in use (here the built-in texts).
QString NotAnInteger(const char* item) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(QLatin1String(item));
}

class KeyFileTest : public ::testing::Test {
protected:
    AlgorithmGuard m_guard;
    TempProgramFolder m_folder;
};

TEST_F(KeyFileTest, FirstStartWritesTheSixDefaultLines) {
    SetAlgorithm({{9}, 1, 1, 1});
    LoadAlgorithm();
    EXPECT_EQ(KeyFilePath(), m_folder.File(QStringLiteral("HexKey.key")));
    EXPECT_EQ(ReadAll(m_folder.File(QStringLiteral("HexKey.key"))), FirstStartFile);
    EXPECT_EQ(*Algorithm(), (TAlgorithm{{0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0}));
}

// The key file is its owner's alone however it comes to be: a first start (also where the key file is a
// link to nothing, and where new files get a name of ours while written), a load of a key file others
// may read (made private, also when nothing is added), a rewrite.
TEST_F(KeyFileTest, TheKeyFileIsForItsOwnerAlone) {
    const mode_t previousMask = ::umask(0);
    LoadAlgorithm();
    ::umask(previousMask);
    EXPECT_EQ(FileMode(KeyFilePath()), 0600);
    EXPECT_EQ(ReadAll(KeyFilePath()), FirstStartFile);

    for (const bool named : {false, true}) {
        SetNamedTemporaryFiles(named);
        QFile::remove(KeyFilePath());
        ASSERT_TRUE(QFile::link(m_folder.File(QStringLiteral("nowhere.key")), KeyFilePath()));
        LoadAlgorithm();
        SetNamedTemporaryFiles(false);
        EXPECT_FALSE(QFileInfo(KeyFilePath()).isSymLink());
        EXPECT_EQ(FileMode(KeyFilePath()), 0600) << named;
        EXPECT_EQ(ReadAll(KeyFilePath()), FirstStartFile);
        EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("HexKey.key")})
            << "nothing left behind";
    }

    for (const QByteArray& content : {QByteArray("[XOR]\r\nKEY=0x01\r\n"), FirstStartFile}) {
        WriteAll(KeyFilePath(), content);
        ASSERT_EQ(::chmod(QFile::encodeName(KeyFilePath()).constData(), 0644), 0);
        LoadAlgorithm();
        EXPECT_EQ(Algorithm()->Key, content == FirstStartFile ? Bytes({0x3C, 0x7E, 0x14, 0xA9}) : Bytes({0x01}));
        EXPECT_EQ(FileMode(KeyFilePath()), 0600);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(KeyFilePath()).constData(), 0664), 0);
    WriteKeyValues(KeyFilePath(), {{"XOR", "KEY", "2"}});
    EXPECT_EQ(FileMode(KeyFilePath()), 0600);
}

TEST_F(KeyFileTest, MissingValueIsAddedAloneAndTheRestKept) {
    const QByteArray withoutCount = "; key\nkind = 0x1\n[rotate]\r\nKIND=1\r\ntime=\"1\"\n\n[Xor]\r\nKEY= 1, 2\r\n";
    WriteAll(KeyFilePath(), withoutCount);
    LoadAlgorithm();
    EXPECT_EQ(ReadAll(KeyFilePath()),
              "; key\nkind = 0x1\n[rotate]\r\nKIND=1\r\ntime=\"1\"\nCOUNT=0\r\n\n[Xor]\r\nKEY= 1, 2\r\n");
    EXPECT_EQ(*Algorithm(), (TAlgorithm{{1, 2}, 1, 1, 0}));
}

TEST_F(KeyFileTest, RotateValuesKeepTheirLowEightBits) {
    const struct {
        QByteArray text;
        std::uint8_t kind;
    } cases[] = {{"2", 2},   {"0x2", 2}, {"0X2", 2}, {"$2", 2}, {"258", 2},        {"-1", 255},
                 {"abc", 0}, {"", 0},    {"2 ", 2},  {"0x", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        WriteAll(KeyFilePath(), KeyFileWith(c.text, "1"));
        LoadAlgorithm();
        EXPECT_EQ(Algorithm()->RotateKind, c.kind) << c.text.toStdString();
        EXPECT_EQ(ReadAll(KeyFilePath()), KeyFileWith(c.text, "1")) << "a present value is never rewritten";
    }
}

TEST(SplitKeyText, SplitsAtCommasAndBlanksAndHonoursQuotes) {
    const struct {
        QByteArray text;
        QList<QByteArray> items;
    } cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {" \t1,2", {"1", "2"}},
        {"1 ,\t2  3", {"1", "2", "3"}},
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"\"1 2\"3", {"1 2", "3"}},
        {"\"open", {"open"}},
        {"1, ", {"1"}},
        {"1,", {"1", ""}},
        {",", {"", ""}},
        {",1,,2", {"", "1", "", "2"}},
        {"\x80\xFF,1", {"\x80\xFF", "1"}},
        {QByteArray("1\0,2", 4), {"1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitKeyText(c.text), c.items) << c.text.toStdString();
}

TEST_F(KeyFileTest, KeyTextGivesOneBytePerItem) {
    const struct {
        QByteArray stored;
        Bytes key;
    } cases[] = {
        {"60,0x3C,0X3c,$3c,x3C,X3C,+60,060, 0x3C", Bytes(9, 0x3C)},
        {"1 2\t3 , 4,5", {1, 2, 3, 4, 5}},
        {"256,-1,0x1FF,-256,0xFFFFFFFF", {0, 255, 255, 0, 255}},
        {"", {}},
        {"\\\"7\\\",\\\"8\\\"", {7, 8}}, // stored escaped: read back through Unescape
    };
    for (const auto& c : cases) {
        WriteAll(KeyFilePath(), KeyFileWith("0", c.stored));
        LoadAlgorithm();
        EXPECT_EQ(Algorithm()->Key, c.key) << c.stored.toStdString();
        EXPECT_EQ(ReadAll(KeyFilePath()), KeyFileWith("0", c.stored)) << "an empty key is not replaced";
    }
}

// A failed load raises the error and leaves the settings, key length included, exactly as they were.
TEST_F(KeyFileTest, FailedLoadKeepsTheSettings) {
    const TAlgorithm before{{1, 2, 3}, 2, 1, 5};
    const struct {
        QByteArray stored;
        const char* item;
    } cases[] = {{"1,,2", ""},   {",1", ""},         {"1,", ""},           {"0xG1", "0xG1"},
                 {"12a", "12a"}, {"1,x,3,4,5", "x"}, {"\\\"1 \\\"", "1 "}, {"4294967296", "4294967296"}};
    for (const auto& c : cases) {
        SetAlgorithm(before);
        WriteAll(KeyFilePath(), KeyFileWith("1", c.stored));
        // The file and the line of the key are named (the Spanish text while no language is loaded).
        const QString error = KeyFilePath() + QStringLiteral(", línea 6: ") + NotAnInteger(c.item);
        EXPECT_EQ(ErrorOf([] { LoadAlgorithm(); }), error) << c.stored.toStdString();
        EXPECT_EQ(*Algorithm(), before);
        EXPECT_EQ(ErrorOf([] { ReadAlgorithm(KeyFilePath()); }), error);
    }
}

TEST_F(KeyFileTest, UnwritableDefaultKeepsTheSettings) {
    const TAlgorithm before{{1, 2, 3}, 2, 1, 5};
    SetAlgorithm(before);
    const QString missingFolder = m_folder.File(QStringLiteral("missing/HexKey.key"));
    EXPECT_EQ(ErrorOf([&] { LoadAlgorithm(missingFolder); }),
              QStringLiteral("Unable to write to ") + missingFolder + QStringLiteral(". No such file or directory"));
    EXPECT_EQ(*Algorithm(), before);

    // A folder where the key file should be: it cannot be read, which is the error.
    ASSERT_TRUE(QDir().mkpath(KeyFilePath()));
    EXPECT_EQ(ErrorOf([] { LoadAlgorithm(); }),
              QStringLiteral("Cannot open file \"") + KeyFilePath() + QStringLiteral("\". Is a directory"));
    EXPECT_EQ(*Algorithm(), before);
}

// The command line's reading: defaults for what is missing, nothing written.
// A key file that is only read must hold every value: a missing one is never the built-in default.
TEST_F(KeyFileTest, ReadAlgorithmRefusesAMissingValueAndWritesNothing) {
    const auto missing = [](const char* key, const char* section) {
        return QStringLiteral("The key file \"%1\" has no value %2 in its section [%3].")
            .arg(KeyFilePath(), QLatin1String(key), QLatin1String(section));
    };
    const struct {
        QByteArray content;
        std::optional<QString> error;
    } cases[] = {
        {"", missing("KIND", "ROTATE")},
        {"not a key file\n", missing("KIND", "ROTATE")},
        {"[ROTATE]\r\nKIND=2\r\nCOUNT=259\r\n[XOR]\r\nKEY=1\r\n", missing("TIME", "ROTATE")},
        {"[ROTATE]\r\nKIND=2\r\nTIME=0\r\nCOUNT=259\r\n", missing("KEY", "XOR")},
        {"[XOR]\r\nKEY=1\r\n", missing("KIND", "ROTATE")},
        {"[ROTATE]\r\nKIND=2\r\nTIME=\r\nCOUNT=259\r\n[XOR]\r\nKEY=\r\n", std::nullopt},
    };
    for (const auto& entry : cases) {
        WriteAll(KeyFilePath(), entry.content);
        SetAlgorithm({});
        EXPECT_EQ(ErrorOf([] { ReadAlgorithm(KeyFilePath()); }), entry.error) << entry.content.constData();
        EXPECT_EQ(ReadAll(KeyFilePath()), entry.content);
        EXPECT_EQ(*Algorithm(), TAlgorithm{});
    }
    EXPECT_EQ(ReadAlgorithm(KeyFilePath()), (TAlgorithm{{}, 2, 0, 3}));
}

// A key text longer than the reader takes is an error naming the file and the limit, never a
// shorter key; one at the limit is read whole.
TEST_F(KeyFileTest, ALongKeyIsRefusedNotCut) {
    const TAlgorithm before{{1, 2, 3}, 2, 1, 5};
    QByteArrayList items;
    for (int i = 0; i < 700; ++i)
        items.append(QByteArray::number(i % 256));
    const QByteArray longText = items.join(',');
    ASSERT_GT(longText.size(), 2047);
    const QString tooLong =
        QStringLiteral("La llave de %1 pasa de 2047 caracteres; no se guarda ni se usa cortada.").arg(KeyFilePath());
    for (const QByteArray& stored : {longText, QByteArray("\"" + longText + "\"")}) {
        SetAlgorithm(before);
        WriteAll(KeyFilePath(), KeyFileWith("1", stored));
        EXPECT_EQ(ErrorOf([] { LoadAlgorithm(); }), tooLong);
        EXPECT_EQ(*Algorithm(), before);
        EXPECT_EQ(ErrorOf([] { ReadAlgorithm(KeyFilePath()); }), tooLong);
    }

    // 2047 characters exactly: 1 followed by 1023 items ",1".
    const QByteArray atLimit = "1" + QByteArray(",1").repeated(1023);
    ASSERT_EQ(atLimit.size(), 2047);
    WriteAll(KeyFilePath(), KeyFileWith("1", atLimit));
    LoadAlgorithm();
    EXPECT_EQ(Algorithm()->Key, Bytes(1024, 1));
}

class KeyHistoryTest : public KeyFileTest {
protected:
    static QStringList Kept() { return QDir(KeptKeysFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static void Write(const QByteArray& kind, const QByteArray& key) {
        WriteKeyValues(KeyFilePath(), {{"ROTATE", "KIND", kind}, {"XOR", "KEY", key}});
    }
    static const QRegularExpression& KeptName() {
        static const QRegularExpression name(QStringLiteral("^HexKey-\\d{8}-\\d{6}(-\\d+)?\\.key$"));
        return name;
    }
};

TEST_F(KeyHistoryTest, AReplacedKeyIsKeptOnceWithItsBytesForItsOwnerAlone) {
    const QByteArray first = KeyFileWith("0", "0x3C, 0x7E 0x14,0xA9");
    WriteAll(KeyFilePath(), first);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Write("1", "7,8");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    ASSERT_EQ(Kept().size(), 1);
    const QString kept = KeptKeysFolder() + Kept()[0];
    EXPECT_TRUE(KeptName().match(Kept()[0]).hasMatch()) << Kept()[0].toStdString();
    EXPECT_EQ(ReadAll(kept), first);
    EXPECT_EQ(FileMode(kept), 0600);
    EXPECT_EQ(FileMode(m_folder.File(QStringLiteral("keys"))), 0700);
    EXPECT_EQ(ReadAll(KeyFilePath()), KeyFileWith("1", "7,8"));
    const std::vector<KeptKey> keys = KeptKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].path, kept);
    EXPECT_GE(keys[0].replaced, before.addMSecs(-before.time().msec()));
    EXPECT_LE(keys[0].replaced, after);
    EXPECT_EQ(ReadKeptKey(kept), (TAlgorithm{{0x3C, 0x7E, 0x14, 0xA9}, 0, 1, 3}));
}

// Rewrites that leave the settings as they were keep nothing: the same values written again, the
// key text in another notation, the defaults that a load adds.
TEST_F(KeyHistoryTest, TheSameSettingsKeepNothing) {
    WriteAll(KeyFilePath(), KeyFileWith("0", "0x3C, 0x7E 0x14,0xA9"));
    Write("0", "0x3C,0x7E,0x14,0xA9");
    Write("0x0", "60,126,20,169");
    Write("256", "$3C,x7E,0X14,-87");
    WriteAll(KeyFilePath(), "[XOR]\r\nKEY=1\r\n");
    LoadAlgorithm();
    EXPECT_EQ(ReadAll(KeyFilePath()), "[XOR]\r\nKEY=1\r\n[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n");
    QFile::remove(KeyFilePath());
    LoadAlgorithm(); // a first start: nothing was there to keep
    EXPECT_EQ(Kept(), QStringList());
    EXPECT_FALSE(QDir(KeptKeysFolder()).exists());

    // Another key file than the key in force keeps nothing either.
    const QString other = m_folder.File(QStringLiteral("other.key"));
    WriteAll(other, KeyFileWith("0", "1"));
    WriteKeyValues(other, {{"XOR", "KEY", "2"}});
    EXPECT_EQ(Kept(), QStringList());
}

// Every replacement keeps its own copy, even within one second: "-2", "-3", ... follow the moment,
// and no copy is ever overwritten.
TEST_F(KeyHistoryTest, ReplacementsInTheSameSecondNeverOverwrite) {
    // Copies already there for this second and the next two, as if made just before.
    ASSERT_TRUE(QDir().mkpath(KeptKeysFolder()));
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second < 3; ++second)
        WriteAll(KeptKeysFolder() + QStringLiteral("HexKey-") + now.addSecs(second).toString(u"yyyyMMdd-HHmmss") +
                     QStringLiteral(".key"),
                 "older");
    WriteAll(KeyFilePath(), KeyFileWith("0", "1"));
    Write("0", "2");
    Write("0", "3");
    Write("0", "4");
    const QStringList kept = Kept();
    ASSERT_EQ(kept.size(), 6);
    QStringList made;
    for (const QString& name : kept) {
        EXPECT_TRUE(KeptName().match(name).hasMatch()) << name.toStdString();
        const QByteArray content = ReadAll(KeptKeysFolder() + name);
        if (content == "older")
            continue;
        EXPECT_TRUE(name.endsWith(QStringLiteral("-2.key")) || name.endsWith(QStringLiteral("-3.key")) ||
                    name.endsWith(QStringLiteral("-4.key")))
            << name.toStdString();
        made.append(name);
    }
    ASSERT_EQ(made.size(), 3);
    // Oldest first: the keys 1, 2 and 3 in the order they were replaced.
    std::vector<QByteArray> replaced;
    for (const KeptKey& key : KeptKeys())
        if (ReadAll(key.path) != "older")
            replaced.push_back(ReadAll(key.path));
    EXPECT_EQ(replaced, (std::vector<QByteArray>{KeyFileWith("0", "1"), KeyFileWith("0", "2"), KeyFileWith("0", "3")}));
}

// A write that fails leaves the key file as it was and keeps no copy, whether it fails before the
// copy (the key file cannot be read) or after it (the new key file cannot be written whole).
TEST_F(KeyHistoryTest, AFailedWriteLeavesBothAsTheyWere) {
    const QByteArray first = KeyFileWith("0", "1");
    WriteAll(KeyFilePath(), first);
    {
        const ScopedFileSizeLimit limit(first.size() + 100);
        EXPECT_NE(ErrorOf([] { Write("1", QByteArray(500, '7')); }), std::nullopt);
    }
    EXPECT_EQ(ReadAll(KeyFilePath()), first);
    EXPECT_EQ(Kept(), QStringList());
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HexKey.key")});

    QFile::remove(KeyFilePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(KeyFilePath()).constData(), 0600), 0);
    EXPECT_EQ(ErrorOf([] { Write("1", "2"); }),
              QStringLiteral("Cannot open file \"") + KeyFilePath() + QStringLiteral("\". Not a regular file"));
    EXPECT_EQ(Kept(), QStringList());
}

// A folder of kept keys that another user owns, or that others may write to, is refused with a
// message: nothing is kept there and the key in force stays.
TEST_F(KeyHistoryTest, AFolderOfKeptKeysThatIsNotPrivateIsRefused) {
    const QByteArray first = KeyFileWith("0", "1");
    const QByteArray keys = QFile::encodeName(KeptKeysFolder());
    const QString refused =
        QStringLiteral("The folder \"%1\" is not private to you (another owner, or others may write "
                       "to it); no key is kept there and the key was not changed.")
            .arg(KeptKeysFolder().chopped(1));
    const struct {
        mode_t mode;
        bool otherOwner;
    } cases[] = {{0777, false}, {0720, false}, {0702, false}, {0700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteAll(KeyFilePath(), first);
        ASSERT_TRUE(QDir().mkpath(KeptKeysFolder()));
        ASSERT_EQ(::chmod(keys.constData(), c.mode), 0);
        ASSERT_EQ(::chown(keys.constData(), c.otherOwner ? ::geteuid() + 1 : ::geteuid(), ::getegid()), 0);
        EXPECT_EQ(ErrorOf([] { Write("1", "2"); }), refused);
        EXPECT_EQ(ReadAll(KeyFilePath()), first);
        EXPECT_EQ(Kept(), QStringList());
        ASSERT_TRUE(QDir(KeptKeysFolder()).removeRecursively());
    }
}

// A key file that cannot be loaded is never kept when it is replaced (with the key dialog), and a
// load never writes to it.
TEST_F(KeyHistoryTest, ABrokenKeyFileIsNeitherWrittenByALoadNorKept) {
    const QByteArray broken = "[XOR]\r\nKEY=0xZZ,banana\r\n";
    WriteAll(KeyFilePath(), broken);
    for (int load = 0; load < 2; ++load) {
        EXPECT_NE(ErrorOf([] { LoadAlgorithm(); }), std::nullopt);
        EXPECT_EQ(ReadAll(KeyFilePath()), broken);
    }
    Write("1", "2");
    EXPECT_EQ(Kept(), QStringList());
    EXPECT_FALSE(QDir(KeptKeysFolder()).exists());
    LoadAlgorithm();
    EXPECT_EQ(Algorithm()->Key, Bytes{2});
}

// A kept copy that cannot be made stops the write: the key in force stays.
TEST_F(KeyHistoryTest, NoCopyNoReplacement) {
    const QByteArray first = KeyFileWith("0", "1");
    WriteAll(KeyFilePath(), first);
    WriteAll(m_folder.File(QStringLiteral("keys")), "a file where the folder should be");
    EXPECT_NE(ErrorOf([] { Write("1", "2"); }), std::nullopt);
    EXPECT_EQ(ReadAll(KeyFilePath()), first);
}
} // namespace
