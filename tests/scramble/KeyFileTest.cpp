#include "KeyFile.h"
#include "AppError.h"
#include "Codec.h"
#include "ScrambleTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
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

QString NotAnInteger(const char* item) {
    return QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(item));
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

TEST_F(KeyFileTest, ANewKeyFileIsForItsOwnerAloneAndAnExistingOneKeepsItsMode) {
    const mode_t previousMask = ::umask(0);
    LoadAlgorithm();
    ::umask(previousMask);
    EXPECT_EQ(FileMode(KeyFilePath()), 0600);
    EXPECT_EQ(ReadAll(KeyFilePath()), FirstStartFile);

    // A looser mode chosen by the user is read and kept when a missing value is added.
    WriteAll(KeyFilePath(), "[XOR]\r\nKEY=0x01\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(KeyFilePath()).constData(), 0644), 0);
    LoadAlgorithm();
    EXPECT_EQ(*Algorithm(), (TAlgorithm{{0x01}, 0, 0, 0}));
    EXPECT_NE(ReadAll(KeyFilePath()), QByteArray("[XOR]\r\nKEY=0x01\r\n"));
    EXPECT_EQ(FileMode(KeyFilePath()), 0644);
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
        EXPECT_EQ(ErrorOf([] { LoadAlgorithm(); }), NotAnInteger(c.item)) << c.stored.toStdString();
        EXPECT_EQ(*Algorithm(), before);
        EXPECT_EQ(ErrorOf([] { ReadAlgorithm(KeyFilePath()); }), NotAnInteger(c.item));
    }
}

TEST_F(KeyFileTest, UnwritableDefaultKeepsTheSettings) {
    const TAlgorithm before{{1, 2, 3}, 2, 1, 5};
    SetAlgorithm(before);
    const QString missingFolder = m_folder.File(QStringLiteral("missing/HexKey.key"));
    EXPECT_EQ(ErrorOf([&] { LoadAlgorithm(missingFolder); }), QStringLiteral("Unable to write to ") + missingFolder);
    EXPECT_EQ(*Algorithm(), before);

    // A folder where the key file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(KeyFilePath()));
    EXPECT_EQ(ErrorOf([] { LoadAlgorithm(); }), QStringLiteral("Unable to write to ") + KeyFilePath());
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
} // namespace
