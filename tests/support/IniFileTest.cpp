// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"
#include "AppError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets its own QTemporaryDir, deleted with the fixture. Path() names test.ini inside it,
// and that file does not exist until a test writes it.
class IniFileTest : public ::testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("test.ini")); }
    // Writes the bytes first, then constructs. A constructor on a folder throws, which shows the
    // file is read when the IniFile is made.
    IniFile WithContent(const QByteArray& content) const {
        WriteAll(Path(), content);
        return IniFile(Path());
    }

    QTemporaryDir m_dir;
};

// A missing file gives every default and no value. Reading must not create the file.
TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("S", "K", 7), 7);
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    EXPECT_FALSE(QFile::exists(Path()));
}

// Only a file that does not exist reads as empty: any other reason it cannot be read is an error that
// names the file and the reason, never the defaults.
TEST_F(IniFileTest, AFileThatCannotBeReadIsAnErrorNamingIt) {
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", "default"), "default");
    // A folder taking the file's name exists but cannot be read as a file, so it must raise an
    // error instead of giving the defaults seen just above.
    QDir(m_dir.path()).mkdir(QStringLiteral("test.ini"));
    try {
        const IniFile ini(Path());
        ADD_FAILURE() << "a folder read as a settings file";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), u"Cannot open file \"" + Path() + u"\". Is a directory");
    }
}

// Bytes 0xC9 and 0xE9 differ only in the bit that separates ASCII upper from lower case, yet they
// must not match. Only A to Z fold.
TEST_F(IniFileTest, NamesMatchWithoutCaseForAToZOnly) {
    const IniFile ini = WithContent("[Rotate]\r\nKind=2\r\n[\xC9T\xC9]\r\nCL\xC9=1\r\n");
    EXPECT_EQ(ini.ReadString("ROTATE", "KIND", "-"), "2");
    EXPECT_EQ(ini.ReadString("rotate", "kind", "-"), "2");
    EXPECT_EQ(ini.ReadString("\xC9T\xC9", "CL\xC9", "-"), "1");
    EXPECT_EQ(ini.ReadString("\xE9t\xE9", "cl\xE9", "-"), "-");
}

// The later [a] is the same section name in another case, yet its keys stay invisible: lookups
// stop at the first matching section and the first matching key.
TEST_F(IniFileTest, FirstSectionAndFirstKeyWin) {
    const IniFile ini = WithContent("[A]\nK=first\nK=second\n[B]\nK=other\n[a]\nK=third\nOnlyLater=x\n");
    EXPECT_EQ(ini.ReadString("A", "K", "-"), "first");
    EXPECT_EQ(ini.ReadString("B", "K", "-"), "other");
    EXPECT_EQ(ini.ReadString("A", "OnlyLater", "-"), "-");
    EXPECT_FALSE(ini.ValueExists("A", "OnlyLater"));
}

TEST_F(IniFileTest, ValuesAsTheProfileFunctionsReturnThem) {
    const IniFile ini = WithContent("K0=outside\n"
                                    "[S]\n"
                                    "\n"
                                    "no equals sign here\n"
                                    "  Blanks \t=  a value \t\r\n"
                                    "Empty=\r\n"
                                    "Double=\"quoted \"\n"
                                    "Single=' single'\n"
                                    "Mixed=\"mixed'\n"
                                    "Inner=a\"b\"\n"
                                    "Lone=\"\n"
                                    "Pair=\"\"\n"
                                    "Equals=a=b\n"
                                    "Last=no line end");
    // Blanks and tabs around key and value are trimmed. One matching pair of double or single
    // quotes around the value is removed, keeping inner blanks. Mismatched, lone or inner quotes
    // stay. Only the first '=' splits, and a last line without line end still counts.
    const std::pair<const char*, const char*> expected[] = {
        {"Blanks", "a value"}, {"Empty", ""},  {"Double", "quoted "}, {"Single", " single"}, {"Mixed", "\"mixed'"},
        {"Inner", "a\"b\""},   {"Lone", "\""}, {"Pair", ""},          {"Equals", "a=b"},     {"Last", "no line end"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ini.ReadString("S", key, "default"), value) << key;
    // K0 comes before any header, so it belongs to no section. A line without '=' is no key at
    // all.
    EXPECT_EQ(ini.ReadString("S", "K0", "default"), "default"); // lines before any section belong to none
    EXPECT_EQ(ini.ReadString("S", "no equals sign here", "default"), "default");
}

// An empty value still exists. "KEYS" shows there is no prefix match, and ROTATE shows the key is
// bound to its own section.
TEST_F(IniFileTest, ExistsEvenWithAnEmptyValue) {
    const IniFile ini = WithContent("[XOR]\r\nKEY=\r\n");
    EXPECT_TRUE(ini.ValueExists("xor", "key"));
    EXPECT_EQ(ini.ReadString("XOR", "KEY", "default"), "");
    EXPECT_FALSE(ini.ValueExists("XOR", "KEYS"));
    EXPECT_FALSE(ini.ValueExists("ROTATE", "KEY"));
}

// Both values stop at 2047 characters, quoted or not, and the next key is still found, so the cut
// does not swallow the following line.
TEST_F(IniFileTest, ValueIsCutTo2047Characters) {
    const QByteArray longValue(5000, 'v');
    const IniFile ini = WithContent("[S]\nLong=" + longValue + "\nQuoted=\"" + longValue + "\"\nNext=1\n");
    EXPECT_EQ(ini.ReadString("S", "Long", ""), QByteArray(2047, 'v'));
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), QByteArray(2047, 'v'));
    EXPECT_EQ(ini.ReadString("S", "Next", ""), "1");
}

TEST_F(IniFileTest, AStoredValueIsWholeAndKnowsItsLine) {
    const QByteArray longValue(5000, 'v');
    const QByteArray content = "; note\r\n[S]\r\nLong= \"" + longValue + "\" \r\n\r\nNext=1\r\n";
    const IniFile ini = WithContent(content);
    const auto stored = ini.ReadStoredValue("s", "long");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, longValue);
    EXPECT_EQ(stored->line, 3);
    EXPECT_EQ(ini.ReadStoredValue("S", "Next")->line, 5);
    EXPECT_FALSE(ini.ReadStoredValue("S", "Missing"));

    // Bytes about to be written read as the file would; the file is not read.
    const IniFile planned(Path(), "[S]\nNext=2\n");
    EXPECT_EQ(planned.ReadString("S", "Next", ""), "2");
    // The plan replaces Next where it stands and appends the new section [T] at the end with CRLF.
    // The bytes are only returned; the file is left as it was.
    const IniFile::Rewrite rewrite = ini.PlanWrite({{"S", "Next", "3"}, {"T", "New", "4"}});
    EXPECT_EQ(rewrite.before, content);
    EXPECT_EQ(rewrite.after, "; note\r\n[S]\r\nLong= \"" + longValue + "\" \r\n\r\nNext=3\r\n[T]\r\nNew=4\r\n");
    EXPECT_EQ(ReadAll(Path()), content) << "planning writes nothing";
}

TEST_F(IniFileTest, AnyBytesAreKept) {
    // NUL, high bytes and 0x1A must come back unchanged through WriteString and ReadString.
    const QByteArray bytes("\x00\x01\x80\xF3\xFF\x1A", 6);
    IniFile ini(Path());
    ini.WriteString("S", "Bytes", bytes);
    EXPECT_EQ(ini.ReadString("S", "Bytes", ""), bytes);
}

// Decimal, "0x"/"0X" hex and "$" hex are accepted, as is a minus sign on decimals. A bare "0x",
// trailing junk, an empty value or a missing key give the default.
TEST_F(IniFileTest, ReadIntegerTakesHexPrefixOrGivesDefault) {
    const IniFile ini =
        WithContent("[S]\nDec=258\nHex=0x10\nUpper=0X1f\nShort=0x\nDollar=$10\nBad=12a\nEmpty=\nNeg=-5\n");
    EXPECT_EQ(ini.ReadInteger("S", "Dec", 9), 258);
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 9), 16);
    EXPECT_EQ(ini.ReadInteger("S", "Upper", 9), 31);
    EXPECT_EQ(ini.ReadInteger("S", "Short", 9), 9);
    EXPECT_EQ(ini.ReadInteger("S", "Dollar", 9), 16);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 9), 9);
    EXPECT_EQ(ini.ReadInteger("S", "Empty", 9), 9);
    EXPECT_EQ(ini.ReadInteger("S", "Neg", 9), -5);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 9), 9);
}

// "rotate" matches the existing [ROTATE], so COUNT joins that section before [XOR]. Every written
// line ends in CRLF, and no blank line separates sections.
TEST_F(IniFileTest, NewFileIsBuiltKeyByKeyWithoutBlankLines) {
    IniFile ini(Path());
    ini.WriteInteger("ROTATE", "KIND", 0);
    ini.WriteInteger("ROTATE", "TIME", -1);
    ini.WriteString("XOR", "KEY", "0x3C,0x7E,0x14,0xA9");
    ini.WriteInteger("rotate", "COUNT", 2147483647);
    EXPECT_EQ(ReadAll(Path()),
              "[ROTATE]\r\nKIND=0\r\nTIME=-1\r\nCOUNT=2147483647\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n");
}

// Only the touched lines change. A replaced key keeps its own spelling and spacing up to '=', with
// the new value and CRLF. An added key goes after the section's last key, before the blank line. A
// new section goes at the end.
TEST_F(IniFileTest, RewriteKeepsEveryOtherLineByteForByte) {
    IniFile ini = WithContent("; comment\n"
                              "[A]\n"
                              "  Key = old value\n"
                              "other=1\n"
                              "\n"
                              "[B]\n"
                              "x=y\n");
    ini.WriteString("a", "KEY", "new");
    ini.WriteString("A", "added", "2");
    ini.WriteString("B", "x", "z");
    ini.WriteString("C", "k", "v");
    EXPECT_EQ(ReadAll(Path()), "; comment\n"
                               "[A]\n"
                               "  Key =new\r\n"
                               "other=1\n"
                               "added=2\r\n"
                               "\n"
                               "[B]\n"
                               "x=z\r\n"
                               "[C]\r\n"
                               "k=v\r\n");
}

// A CRLF is added after a last line that lacks one, so an appended key does not run into it.
TEST_F(IniFileTest, AppendsAfterALastLineWithoutLineEnd) {
    IniFile ini = WithContent("[A]\nk=1");
    ini.WriteString("A", "j", "2");
    ini.WriteString("B", "m", "3");
    EXPECT_EQ(ReadAll(Path()), "[A]\nk=1\r\nj=2\r\n[B]\r\nm=3\r\n");

    IniFile headerOnly = WithContent("[A]");
    headerOnly.WriteString("A", "k", "1");
    EXPECT_EQ(ReadAll(Path()), "[A]\r\nk=1\r\n");
}

// The three leading bytes stay in the file but are not part of the first section's name, so
// "[frmTolvane]" still matches.
TEST_F(IniFileTest, AByteOrderMarkIsKeptButStartsNoName) {
    IniFile ini = WithContent("\xEF\xBB\xBF[frmTolvane]\r\nCAPTION=T\r\n");
    EXPECT_EQ(ini.ReadString("frmTolvane", "CAPTION", "default"), "T");
    ini.WriteString("frmTolvane", "CAPTION", "U");
    EXPECT_EQ(ReadAll(Path()), "\xEF\xBB\xBF[frmTolvane]\r\nCAPTION=U\r\n");
}

TEST_F(IniFileTest, FailedWriteNamesTheFileAndTheReasonAndKeepsIt) {
    // Paths that fail even for root: under a missing folder, a folder, a pipe, a file too large.
    const QString missingFolder = m_dir.filePath(QStringLiteral("missing/test.ini"));
    const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini"));
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = m_dir.filePath(QStringLiteral("large.ini"));
    // 5 << 20 bytes of newlines puts the file over the 4 MiB limit, while it is still a valid
    // settings file.
    const QByteArray largeContent = "[S]\nK=old\n" + QByteArray(5 << 20, '\n');
    WriteAll(large, largeContent);
    // A file that cannot be read is refused when it is read, before anything is written.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {missingFolder, u"Unable to write to " + missingFolder + u". No such file or directory"},
        {folder, u"Cannot open file \"" + folder + u"\". Is a directory"},
        {pipe, u"Cannot open file \"" + pipe + u"\". Not a regular file"},
        {large, u"File \"" + large + u"\" is larger than 4 MiB."},
    };
    // Each case must throw either from the constructor or from WriteString, with the exact text
    // given. The bad input differs for each path.
    for (const auto& c : cases) {
        try {
            IniFile ini(c.path);
            ini.WriteString("S", "K", "V");
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), c.error);
        }
    }
    // Nothing may be created or changed: the folder stays a folder, the missing folder is not
    // made, the large file keeps its bytes, and only large.ini and pipe.ini remain.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_EQ(ReadAll(large), largeContent);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList({QStringLiteral("large.ini"), QStringLiteral("pipe.ini")}))
        << "nothing left behind";
}

// The write goes to the link's target, and the link itself stays a symbolic link rather than
// becoming a regular file.
TEST_F(IniFileTest, AFileReachedThroughALinkIsWrittenWhereTheLinkPoints) {
    WriteAll(Path(), "[S]\r\nK=1\r\n");
    const QString link = m_dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(Path(), link));
    IniFile(link).WriteString("S", "K", "2");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(Path()), "[S]\r\nK=2\r\n");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFiles) {
    IniFile ini = WithContent("[S]\nK=1\n");
    ini.WriteString("S", "K", "2");
    // Hidden files are listed too, so any helper file left beside test.ini would show up here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("test.ini")});
}

} // namespace

namespace {
// A line break in a name or a value would make lines of its own: a new key, a new section.
TEST_F(IniFileTest, ALineBreakIsRefusedAndNothingIsWritten) {
    const QByteArray before = "[LANGUAGE]\r\nFILE=spa.lan\r\n";
    const struct {
        QByteArray section, key, value;
    } cases[] = {
        {"LANGUAGE", "FILE", "x.lan\n[AUDIO]\nDEVICE=3"},
        {"LANGUAGE", "FILE", "x.lan\r"},
        {"LANGUAGE", "FI\nLE", "x"},
        {"LANG\rUAGE", "FILE", "x"},
    };
    // Each case starts from a fresh file. A CR or LF in the section, key or value must throw with
    // the given message start and end, and must leave the file byte for byte as before.
    for (const auto& entry : cases) {
        IniFile ini = WithContent(before);
        try {
            ini.WriteString(entry.section, entry.key, entry.value);
            ADD_FAILURE() << "no error for " << entry.value.constData();
        } catch (const AppError& error) {
            EXPECT_TRUE(error.text().startsWith(u"Unable to write to " + Path() + u": the value of "))
                << error.text().toStdString();
            EXPECT_TRUE(error.text().endsWith(u" holds a line break")) << error.text().toStdString();
        }
        EXPECT_EQ(ReadAll(Path()), before);
    }
}

// Many values are one rewrite: all of them land, or (one refused) none.
TEST_F(IniFileTest, ManyValuesAreWrittenTogetherOrNotAtAll) {
    IniFile ini = WithContent("[A]\r\nX=1\r\n");
    // Z is added to [A] after X, even though it is listed after B's value. [B] is appended at the
    // end.
    ini.WriteStrings({{"A", "X", "2"}, {"B", "Y", "3"}, {"A", "Z", "4"}});
    EXPECT_EQ(ReadAll(Path()), "[A]\r\nX=2\r\nZ=4\r\n[B]\r\nY=3\r\n");
    // The LF in Y's value refuses the whole batch, so X does not become 5 either.
    EXPECT_THROW(ini.WriteStrings({{"A", "X", "5"}, {"B", "Y", "6\n"}}), AppError);
    EXPECT_EQ(ReadAll(Path()), "[A]\r\nX=2\r\nZ=4\r\n[B]\r\nY=3\r\n");
}

// Settings are small: a larger file or something that is no file (a pipe that nobody writes, a
// device without end) is an error at once, not a wait or a read until memory runs out.
TEST_F(IniFileTest, ALargeFileOrAPipeIsAnErrorNotARead) {
    const QByteArray head = "[S]\r\nK=V\r\n";
    // 4 << 20 is 4194304 bytes, which is exactly at the limit and is read. One byte more must
    // throw.
    WriteAll(Path(), head + QByteArray((4 << 20) - head.size(), ' '));
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", "default"), "V") << "4 MiB are read";
    WriteAll(Path(), head + QByteArray((4 << 20) - head.size() + 1, ' '));
    try {
        IniFile(Path()).ReadString("S", "K", "default");
        ADD_FAILURE() << "a large file was read";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("File \"%1\" is larger than 4 MiB.").arg(Path()));
    }
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A FIFO with no writer and /dev/zero are both refused as not regular files when opened, so
    // the test neither blocks nor reads without end.
    for (const QString& path : {pipe, QStringLiteral("/dev/zero")}) {
        try {
            IniFile(path).ReadString("S", "K", "default");
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path));
        }
    }
}
} // namespace
