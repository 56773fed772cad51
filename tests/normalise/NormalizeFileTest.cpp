// SPDX-License-Identifier: GPL-3.0-or-later
// Which files NormalizeFile hands to which gain program, and what it tells the user when it cannot.
#include "Language.h"
#include "LevelledConversions.h"
#include "NormaliseTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
class NormalizeFileTest : public ::testing::Test {
protected:
    // A test may put texts of its own in the language table.
    void TearDown() override { CurrentLanguage() = TLanguage(); }

    // The name is joined to the data folder as given, so a name like "album.mp3/song" points
    // inside a subfolder.
    QString DataFile(const QString& name) const { return data.path() + u'/' + name; }

    // A file to level (its bytes do not matter to the stand-ins; an MP3 must stay MP3).
    QString MakeFile(const QString& name) const {
        const QString path = DataFile(name);
        // Any existing file of that name is overwritten with the fixture.
        WriteAll(path, Mp3Fixture("audio"));
        return path;
    }

    // A stand-in gain program that logs its name, its arguments and whether its third argument
    // names an existing file, one a line.
    void StandIn(const QString& program) const {
        // With the arguments -r -c COPY, $3 is the copy's name. The log therefore gets five lines:
        // the program's basename, -r, -c, the copy's name and "exists". "exists" appears only if
        // the copy was a regular file when the program ran.
        WriteScript(folder.File(program),
                    "{ basename \"$0\"; printf '%s\\n' \"$@\"; test -f \"$3\" && echo exists; } >> '" + Log().toUtf8() +
                        "'\n");
    }

    // The calls logged, each name of a private copy given as COPY (with its extension).
    QStringList Calls() const {
        if (!QFile::exists(Log()))
            return {};
        QStringList lines = QString::fromUtf8(ReadAll(Log())).split(u'\n');
        // Drops the empty string that split leaves after the final newline.
        lines.removeLast();
        // The log is deleted so each call to Calls reports only the programs run since the
        // previous one.
        QFile::remove(Log());
        // Only the private-copy prefix is replaced, so "./.tolvane-level-12-a9b.mp3" becomes
        // "COPY.mp3" and the extension stays as the program saw it.
        static const QRegularExpression copy(u"^\\./\\.tolvane-level-\\d+-[0-9a-z]+"_s);
        lines.replaceInStrings(copy, u"COPY"_s);
        return lines;
    }

    QString Log() const { return folder.File(QStringLiteral("calls.log")); }

    TempProgramFolder folder;
    QTemporaryDir data;
    ProgressRecorder progress;
};

// Changes the current folder while it lives.
class CurrentFolder {
public:
    // The previous current folder is taken before the change and restored by the destructor.
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};
} // namespace

TEST_F(NormalizeFileTest, ChoosesTheGainProgramByTheExtensionInAnyCase) {
    for (const char* program : {"mp3gain", "wavegain", "aacgain"})
        StandIn(QString::fromLatin1(program));
    const struct {
        const char* file;
        QStringList call;
    } cases[] = {
        {"song.Mp3", {u"mp3gain"_s, u"-r"_s, u"-c"_s}},  {"song.mp3", {u"mp3gain"_s, u"-r"_s, u"-c"_s}},
        {"take.WAV", {u"wavegain"_s, u"-r"_s, u"-y"_s}}, {"clip.aac", {u"aacgain"_s, u"-r"_s, u"-c"_s}},
        {"clip.Mp4", {u"aacgain"_s, u"-r"_s, u"-c"_s}},  {"clip.m4A", {u"aacgain"_s, u"-r"_s, u"-c"_s}},
    };
    for (const auto& [file, call] : cases) {
        SCOPED_TRACE(file);
        const QString path = MakeFile(QString::fromLatin1(file));
        EXPECT_TRUE(NormalizeFile(path, false));
        // The expected copy keeps the file's own extension. For "take.WAV" the call is wavegain -r
        // -y COPY.WAV exists, so the copy keeps the case of the original extension.
        EXPECT_EQ(Calls(), (call + QStringList{u"COPY"_s + path.mid(path.lastIndexOf(u'.')), u"exists"_s}));
    }
    // Six files were levelled, and each made and destroyed exactly one message window.
    EXPECT_EQ(progress.Seen().made, 6);
    EXPECT_EQ(progress.Seen().destroyed, 6);
    // With the default language table, the window shows the Spanish text.
    EXPECT_EQ(progress.Seen().texts.first(), u"Nivelando volumen ...");

    // The message window's text is the language's.
    CurrentLanguage()[Text::LEVELLING_FILES] = u"Levelling the volume ..."_s;
    EXPECT_TRUE(NormalizeFile(MakeFile(u"song.mp3"_s), false));
    EXPECT_EQ(progress.Seen().texts.last(), u"Levelling the volume ...");
}

TEST_F(NormalizeFileTest, OtherFilesAreNotTouched) {
    for (const char* program : {"mp3gain", "wavegain", "aacgain"})
        StandIn(QString::fromLatin1(program));
    // A folder named album.mp3 lets "album.mp3/song" test that only the file's own name decides
    // the type, not a folder in its path.
    ASSERT_TRUE(QDir(data.path()).mkdir(u"album.mp3"_s));
    ScriptedDialogs dialogs;
    for (const char* file : {"song.ogg", "song", "album.mp3/song", "song.mp3.bak", "song.mp3 "}) {
        SCOPED_TRACE(file);
        // Interactive is true, yet no dialog may appear. An unsupported type is reported only
        // through the outcome's reason.
        const NormalizeOutcome outcome = TryNormalizeFile(MakeFile(QString::fromLatin1(file)), true);
        EXPECT_FALSE(outcome.levelled);
        EXPECT_EQ(outcome.reason, u"No gain program for this type of file");
    }
    EXPECT_EQ(Calls(), QStringList());
    EXPECT_EQ(progress.Seen().made, 0);
    EXPECT_TRUE(dialogs.History().empty());
}

TEST_F(NormalizeFileTest, AMissingFileGivesFalseWithoutAMessage) {
    StandIn(u"mp3gain"_s);
    // A folder whose name ends in .mp3 is treated as a missing file, like a path that does not
    // exist.
    ASSERT_TRUE(QDir(data.path()).mkdir(u"folder.mp3"_s));
    ScriptedDialogs dialogs;
    for (const QString& path : {DataFile(u"gone.mp3"_s), DataFile(u"folder.mp3"_s)}) {
        const NormalizeOutcome outcome = TryNormalizeFile(path, true);
        EXPECT_FALSE(outcome.levelled);
        EXPECT_EQ(outcome.reason, u"File not found");
    }
    EXPECT_EQ(Calls(), QStringList());
    EXPECT_TRUE(dialogs.History().empty());
}

TEST_F(NormalizeFileTest, AReadOnlyFileIsNotPassedOnAndTheUserIsWarnedWhenInteractive) {
    StandIn(u"mp3gain"_s);
    const QString path = MakeFile(u"locked song.mp3"_s);
    // The default text, with the file's full path and a \r\n line break.
    const QString warning = u"El archivo "_s + path + u" es de solo lectura.\r\nNo fué posible normalizarlo."_s;
    SetWritable(path, false);
    // Both modes return the same reason, but only the interactive one shows a warning dialog.
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        ScriptedDialogs dialogs;
        const NormalizeOutcome outcome = TryNormalizeFile(path, interactive);
        EXPECT_FALSE(outcome.levelled);
        EXPECT_EQ(outcome.reason, warning);
        ASSERT_EQ(dialogs.History().size(), interactive ? 1u : 0u);
        if (interactive) {
            EXPECT_EQ(dialogs.History()[0].icon, Dialogs::Icon::Warning);
            EXPECT_EQ(dialogs.History()[0].text, warning);
        }
    }
    EXPECT_EQ(Calls(), QStringList());
    EXPECT_EQ(progress.Seen().made, 0);

    // In the language in use.
    CurrentLanguage()[Text::GAIN_READ_ONLY_BOX] = u"The file %s is read-only.\r\nIt could not be levelled."_s;
    {
        ScriptedDialogs dialogs;
        TryNormalizeFile(path, true);
        ASSERT_EQ(dialogs.History().size(), 1u);
        EXPECT_EQ(dialogs.History()[0].text, u"The file "_s + path + u" is read-only.\r\nIt could not be levelled."_s);
    }

    // The owner's write permission is what counts, also for a user (root) who could write anyway.
    SetWritable(path, true);
    // After the owner's write bit is restored, the file is levelled normally.
    EXPECT_TRUE(NormalizeFile(path, true));
    // Five log lines: mp3gain, -r, -c, COPY.mp3 and exists.
    EXPECT_EQ(Calls().size(), 5);
}

TEST_F(NormalizeFileTest, AMissingGainProgramIsNamedWhenInteractive) {
    // EmptyPath is in place and nothing is written to the program folder, so no gain program can
    // be found for any type.
    const EmptyPath path;
    const struct {
        const char* file;
        const char* program;
    } cases[] = {{"a.mp3", "mp3gain"}, {"a.wav", "wavegain"}, {"a.m4a", "aacgain"}};
    for (const auto& [file, program] : cases) {
        const QString path = MakeFile(QString::fromLatin1(file));
        // The parentheses name the program chosen by extension. Unlike the read-only warning, the
        // dialog has no icon.
        const QString message =
            u"No se encuentra el programa de normalización ("_s + QString::fromLatin1(program) + u')';
        for (const bool interactive : {true, false}) {
            SCOPED_TRACE(std::string(file) + (interactive ? " interactive" : ""));
            ScriptedDialogs dialogs;
            const NormalizeOutcome outcome = TryNormalizeFile(path, interactive);
            EXPECT_FALSE(outcome.levelled);
            EXPECT_EQ(outcome.reason, message);
            ASSERT_EQ(dialogs.History().size(), interactive ? 1u : 0u);
            if (interactive) {
                EXPECT_EQ(dialogs.History()[0].icon, Dialogs::Icon::None);
                EXPECT_EQ(dialogs.History()[0].text, message);
            }
        }
    }
    EXPECT_EQ(progress.Seen().made, 0);

    // In the language in use.
    CurrentLanguage()[Text::GAIN_PROGRAM_MISSING_BOX] = u"The gain program (%s) was not found"_s;
    ScriptedDialogs dialogs;
    TryNormalizeFile(MakeFile(u"b.mp3"_s), true);
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].text, u"The gain program (mp3gain) was not found"_s);
}

// The program is given a private copy under a name of ours, in the file's folder, never as an option.
TEST_F(NormalizeFileTest, AnyFileNameReachesTheProgramAsAPrivateCopyNeverAsAnOption) {
    StandIn(u"mp3gain"_s);
    // The name starts with "-r" like an option and contains spaces, both kinds of quote and a
    // non-ASCII letter.
    const QString awkward = u"-r x 'q\" ñ.mp3"_s;
    const QString absolute = MakeFile(awkward);
    const QStringList call{u"mp3gain"_s, u"-r"_s, u"-c"_s, u"COPY.mp3"_s, u"exists"_s};
    EXPECT_TRUE(NormalizeFile(absolute, false));
    EXPECT_EQ(Calls(), call);

    const CurrentFolder inData(data.path());
    // A relative name is resolved against the current folder and must give the same call as the
    // absolute path.
    EXPECT_TRUE(NormalizeFile(awkward, false));
    EXPECT_EQ(Calls(), call);
    // Only the original file is left, so neither run left its private copy behind.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{awkward});
}

TEST_F(NormalizeFileTest, NeverThrowsEvenWithoutDialogs) {
    const EmptyPath noProgram;
    const QString path = MakeFile(u"a.mp3"_s);
    // InstallDialogs returns the dialogs in place, which are put back at the end. With none
    // installed, an interactive failure must still just return false.
    std::unique_ptr<Dialogs> previous = InstallDialogs(nullptr);
    bool result = true;
    EXPECT_NO_THROW(result = NormalizeFile(path, true));
    EXPECT_FALSE(result);
    InstallDialogs(std::move(previous));
}

TEST_F(NormalizeFileTest, TheGainProgramBesideTheProgramComesFirstThenTheOneOnPath) {
    const EmptyPath path;
    const QString song = MakeFile(u"song.mp3"_s);
    const auto writeStandIn = [&](const QString& file, const QByteArray& name) {
        WriteScript(file, "echo " + name + " >> '" + Log().toUtf8() + "'\n");
    };

    // A folder of that name on PATH is not the program.
    ASSERT_TRUE(QDir().mkdir(path.File(u"mp3gain"_s)));
    EXPECT_EQ(FindGainProgram(u"mp3gain"_s), QString());
    ASSERT_TRUE(QDir().rmdir(path.File(u"mp3gain"_s)));

    writeStandIn(path.File(u"mp3gain"_s), "path");
    EXPECT_EQ(FindGainProgram(u"mp3gain"_s), path.File(u"mp3gain"_s));
    EXPECT_TRUE(NormalizeFile(song, false));
    EXPECT_EQ(Calls(), QStringList{u"path"_s});

    writeStandIn(folder.File(u"mp3gain"_s), "beside");
    EXPECT_EQ(FindGainProgram(u"mp3gain"_s), folder.File(u"mp3gain"_s));
    EXPECT_TRUE(NormalizeFile(song, false));
    EXPECT_EQ(Calls(), QStringList{u"beside"_s});
}
