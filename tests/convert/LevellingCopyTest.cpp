// SPDX-License-Identifier: GPL-3.0-or-later
// A gain program only ever levels a private copy: whatever it does, the song is either levelled
// completely and checked, or left as it was, with its permissions, its links and the user's files
// beside it; nothing of ours is left behind or taken for a song.
#include "LevellingCopy.h"
#include "BatchConversion.h"
#include "ConvertFixture.h"
#include "LevelledConversions.h"
#include "PathBytes.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class LevellingCopyTest : public ConvertFixture {
protected:
    QString Log() const { return program.File(S("gain.log")); }
    void Gain(const QByteArray& script) const { WriteScript(program.File(S("mp3gain")), "f=$3\n" + script); }
    void LevellingGain() const { StandInGain::Write(program.File(S("mp3gain")), Log(), "0"); }

    // The hidden files of ours and ".TMP" files in the folder.
    QStringList Leftovers(const QString& folder = {}) const {
        return QDir(folder.isEmpty() ? File("") : folder)
            .entryList({S(".tolvane-*"), S("*.TMP")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QString Song() const {
        WriteAll(File("song.mp3"), song);
        return File("song.mp3");
    }

    TempProgramFolder program;
    const QByteArray song = Mp3Fixture("song.mp3");
};

// A process id that no process has any more.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}
} // namespace

// Each way a gain program can fail leaves the song as it was and is told as a failure.
TEST_F(LevellingCopyTest, AFailingOrDamagingProgramLeavesTheSongAsItWas) {
    const struct {
        const char* name;
        QByteArray script;
        QString reason;
    } cases[] = {
        // As mp3gain does: the levelled file written to NAME.TMP, the file deleted, then killed at the rename.
        {"killed at the rename", "t=\"${f%.*}.TMP\"\ncat \"$f\" > \"$t\"\nrm \"$f\"\nkill -KILL $$\nmv \"$t\" \"$f\"\n",
         S("mp3gain ended abnormally")},
        {"writes over the start and exits 0", "printf 'TAG over the start' | dd of=\"$f\" conv=notrunc 2>/dev/null\n",
         S("mp3gain did not leave the same MP3 audio; the file was left as it was.")},
        {"cuts the audio and exits 0", "head -c 768 \"$f\" > x.TMP && mv x.TMP \"$f\"\n",
         S("mp3gain did not leave the same MP3 audio; the file was left as it was.")},
        {"fails", "exit 3\n", S("mp3gain ended with exit status 3")},
    };
    for (const auto& [name, script, reason] : cases) {
        SCOPED_TRACE(name);
        Gain(script);
        const NormalizeOutcome outcome = TryNormalizeFile(Song(), false);
        EXPECT_FALSE(outcome.levelled);
        EXPECT_EQ(outcome.reason, reason);
        EXPECT_EQ(ReadAll(File("song.mp3")), song);
        EXPECT_EQ(Leftovers(), QStringList());
    }
}

// mp3gain writes NAME.TMP beside the file it levels: the copy's, never the user's.
TEST_F(LevellingCopyTest, TheUsersTmpFileIsNeverTouched) {
    LevellingGain();
    WriteAll(File("song.TMP"), "the user's own");
    EXPECT_TRUE(NormalizeFile(Song(), false));
    EXPECT_EQ(ReadAll(File("song.mp3")), StandInGain::Levelled(song));
    EXPECT_EQ(ReadAll(File("song.TMP")), QByteArray("the user's own"));
    EXPECT_EQ(Leftovers(), QStringList{S("song.TMP")});
}

TEST_F(LevellingCopyTest, APrivateSongStaysPrivate) {
    LevellingGain();
    const QString path = Song();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(NormalizeFile(path, false));
    EXPECT_EQ(ReadAll(path), StandInGain::Levelled(song));
    EXPECT_EQ(FileMode(path), 0600);
}

// A link's target is levelled in its own folder; the link stays a link.
TEST_F(LevellingCopyTest, ALinkedSongLevelsTheLinksTarget) {
    LevellingGain();
    ASSERT_TRUE(QDir().mkdir(File("elsewhere")));
    WriteAll(File("elsewhere/song.mp3"), song);
    ASSERT_TRUE(QFile::link(File("elsewhere/song.mp3"), File("link.mp3")));
    EXPECT_TRUE(NormalizeFile(File("link.mp3"), false));
    EXPECT_TRUE(QFileInfo(File("link.mp3")).isSymLink());
    EXPECT_EQ(ReadAll(File("elsewhere/song.mp3")), StandInGain::Levelled(song));
    EXPECT_EQ(Leftovers(File("elsewhere")), QStringList());
}

// Replacing a file with other hard links would split them: it is refused, both names unchanged.
TEST_F(LevellingCopyTest, ASongWithOtherHardLinksIsRefused) {
    LevellingGain();
    const QString path = Song();
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(File("other.mp3")).constData()), 0);
    const NormalizeOutcome outcome = TryNormalizeFile(path, false);
    EXPECT_FALSE(outcome.levelled);
    EXPECT_EQ(outcome.reasonEntry.text, Text::GAIN_HARD_LINKS);
    EXPECT_EQ(ReadAll(File("other.mp3")), song);
    EXPECT_FALSE(QFile::exists(Log())) << "the program was not started";
}

// Copies a killed process left behind are never songs, and the next levelling in their folder
// removes them; a running process's copies stay.
TEST_F(LevellingCopyTest, LeftCopiesAreNoSongsAndAreRemovedOnceTheirProcessHasEnded) {
    LevellingGain();
    const QByteArray ended = QByteArray(LevellingCopy::CopyPrefix) + QByteArray::number(EndedProcess());
    const QByteArray running = QByteArray(LevellingCopy::CopyPrefix) + QByteArray::number(::getppid());
    const QStringList left{QString::fromUtf8(ended + "-a.mp3"), QString::fromUtf8(ended + "-a.TMP"),
                           QString::fromUtf8(running + "-b.mp3")};
    for (const QString& name : left)
        WriteAll(File("") + name, song);
    const QString path = Song();
    EXPECT_EQ(CollectBatchFiles(File(""), S(".mp3"), false), QStringList{path});

    EXPECT_TRUE(NormalizeFile(path, false));
    EXPECT_EQ(Leftovers(), QStringList{left[2]});
}

// The program runs in the song's folder, so a folder whose name is not UTF-8 reaches it byte for byte.
TEST_F(LevellingCopyTest, ASongInAFolderWhoseNameIsNotUtf8IsLevelled) {
    LevellingGain();
    ASSERT_TRUE(QDir().mkdir(File("plain")));
    WriteAll(File("plain/song.mp3"), song);
    const QByteArray plain = QFile::encodeName(File("plain"));
    const QByteArray latin1 = QFile::encodeName(File("")) + "m\xFAsica";
    ASSERT_EQ(::rename(plain.constData(), latin1.constData()), 0);
    EXPECT_TRUE(NormalizeFile(PathFromBytes(QByteArray(latin1 + "/song.mp3")), false));
    ASSERT_EQ(::rename(latin1.constData(), plain.constData()), 0);
    EXPECT_EQ(ReadAll(File("plain/song.mp3")), StandInGain::Levelled(song));
    EXPECT_EQ(Leftovers(File("plain")), QStringList());
}
