// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathBytes.h"
#include "TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Names as the system holds them: UTF-8, Latin-1 and byte runs that are no UTF-8 at all.
const QByteArray Names[] = {
    "plain.mp3",
    "canci\xC3\xB3n.mp3",                // UTF-8
    "canci\xF3n.mp3",                    // Latin-1
    "\xFF\xFE.smp",                      // never UTF-8
    "\xC0\xAF",                          // an overlong '/'
    "\xED\xA0\x80",                      // a UTF-16 surrogate written as UTF-8
    "\xE2\x82",                          // a character cut short
    "\xF0\x9F\x8E\xB5 \xF4\x90\x80\x80", // a character past the plane and one beyond U+10FFFF
    "a\xCC\x81 \xE2\x82\xAC",            // combining accent, euro sign
};

TEST(PathBytesTest, EveryNameComesBackByteForByte) {
    for (const QByteArray& name : Names)
        EXPECT_EQ(PathToBytes(PathFromBytes(name)), name) << name.toHex().constData();
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes(qsizetype(random.bounded(12)), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(1, 256));
        ASSERT_EQ(PathToBytes(PathFromBytes(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(PathBytesTest, UTF8NamesReadAsTheirTextAndOtherBytesShowEscaped) {
    EXPECT_EQ(PathFromBytes("canci\xC3\xB3n.mp3"), QStringLiteral("canción.mp3"));
    EXPECT_EQ(PathToBytes(QStringLiteral("canción 🎵")), QStringLiteral("canción 🎵").toUtf8());
    const struct {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"canci\xF3n.mp3", QStringLiteral("canci\\xF3n.mp3")},
        {"canci\xC3\xB3n.mp3", QStringLiteral("canción.mp3")},
        {"\xE2\x82", QStringLiteral("\\xE2\\x82")},
        {"\xC0\xAF", QStringLiteral("\\xC0\\xAF")},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(PathForDisplay(PathFromBytes(entry.bytes)), entry.shown);
}

TEST(PathBytesTest, TheSystemIsAskedForTheVeryBytes) {
    QTemporaryDir dir;
    const QString folder = PathFromBytes(QFile::encodeName(dir.path())) + u'/';
    const QString file = folder + PathFromBytes("canci\xF3n.mp3");
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/canci\xF3n.mp3";
    FILE* made = std::fopen(bytes.constData(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_TRUE(PathExists(file));
    EXPECT_FALSE(IsExistingFolder(file));
    EXPECT_FALSE(PathExists(folder + PathFromBytes("canci\xC3\xB3n.mp3")));
    EXPECT_TRUE(IsExistingFolder(folder));
    EXPECT_EQ(PathFileName(file), PathFromBytes("canci\xF3n.mp3"));
}

TEST(PathBytesTest, AbsolutePathFoldsDotsAsText) {
    EXPECT_EQ(AbsolutePath(QStringLiteral("/a/./b/../c")), QStringLiteral("/a/c"));
    EXPECT_TRUE(AbsolutePath(QStringLiteral("x")).startsWith(u'/'));
    EXPECT_TRUE(AbsolutePath(QStringLiteral("x")).endsWith(u"/x"));
}
} // namespace

namespace {
// A name that Qt's dialogs gave back with U+FFFD for its odd bytes finds its true bytes again.
TEST(PathBytesTest, AQtNameFindsTheEntryItStandsFor) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir(QByteArray(root + "/m\xFAsica").constData(), 0700), 0);
    const QByteArray song = root + "/m\xFAsica/canci\xF3n.mp3";
    FILE* made = std::fopen(song.constData(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    const QString shownByQt = QString::fromUtf8(song); // U+FFFD in place of each odd byte
    EXPECT_EQ(PathToBytes(PathFromQtName(shownByQt)), song);
    EXPECT_EQ(PathToBytes(PathFromQtName(QString::fromUtf8(root + "/m\xFAsica/new.smp"))), root + "/m\xFAsica/new.smp")
        << "a new file in a recovered folder";
    EXPECT_EQ(PathFromQtName(dir.path()), dir.path());
}
} // namespace
