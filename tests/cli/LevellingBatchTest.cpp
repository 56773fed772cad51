// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli batch --normalize with several gain programs at once: the real mp3gain, and a slow
// stand-in beside the program that rewrites each file it is given through a ".TMP" file as mp3gain
// does (its private copy of the song).
#include "CliFixture.h"
#include "Language.h"
#include "LoudTone.h"
#include "mzkUtilsWalker.h"

#include <QDir>
#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {
class LevellingBatchTest : public CliFixture {
protected:
    QString Log() const { return File("gain.log"); }
    void StandIn(const QByteArray& seconds) const { StandInGain::Write(File("mp3gain"), Log(), seconds); }

    // MP3 files in music/ holding their own names, in the order the batch lists them.
    QStringList Songs(const QStringList& names) const {
        EXPECT_TRUE(QDir().mkpath(File("music")));
        for (const QString& name : names)
            WriteAll(File("music/") + name, Mp3Fixture(name.toUtf8()));
        QStringList listed;
        WalkDirectory(
            File("music"), S(".mp3"), false, [&](const QString& path) { listed << path; }, nullptr, S("*.*"), {},
            nullptr);
        return listed;
    }

    // A text of the Spanish table with its "%s" filled in order.
    static QString Message(Text entry, const QStringList& arguments = {}) {
        TLanguage language;
        GetDefaultLanguage(language);
        QString text = language[entry].replace(S("\r\n"), S("\n"));
        for (const QString& argument : arguments)
            text.replace(text.indexOf(S("%s")), 2, argument);
        return text;
    }
    // A line of standard error about one file.
    static QString AboutFile(const QString& file, const QString& text) {
        return S("tolvane-cli: ") + file + S(": ") + text + u'\n';
    }

    static QString Smp(const QString& mp3) { return mp3.chopped(4) + S(".smp"); }
    static QString Name(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

    // Waits until the stand-in has started count programs (and, when given, a file exists).
    void WaitForStarts(QProcess& process, int count, const QString& file = {}) const {
        EXPECT_TRUE(WaitWhileRunning(
            process,
            [&] { return StandInGain::Started(Log()).size() >= count && (file.isEmpty() || QFile::exists(file)); }))
            << "the batch never started " << count << " levellings";
    }

    // The songs levelled are levelled completely, the others untouched; converted only when
    // expected; no copy or temporary file left.
    void ExpectWholeFiles(const QStringList& songs, const QStringList& levelled, const QStringList& converted) const {
        for (const QString& song : songs) {
            SCOPED_TRACE(song.toStdString());
            const QByteArray original = Mp3Fixture(Name(song).toUtf8());
            EXPECT_EQ(ReadAll(song), levelled.contains(Name(song)) ? StandInGain::Levelled(original) : original);
            EXPECT_EQ(QFile::exists(Smp(song)), converted.contains(Name(song)));
        }
        EXPECT_EQ(QDir(File("music")).entryList({S("*.TMP"), S(".tolvane-*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
};
} // namespace

// Several at once leave every file byte for byte as one at a time does, sources and results.
TEST_F(LevellingBatchTest, ResultsAreTheSameByteForByteAsOneAtATime) {
    REQUIRE_PROGRAM(lame, "lame")
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    ASSERT_TRUE(QFile::link(mp3gain, File("mp3gain")));
    WriteLoudWav(File("tone.wav"), 3);
    for (const char* folder : {"serial", "parallel"})
        ASSERT_TRUE(QDir().mkpath(File(folder)));
    const QStringList scales{S("1"), S("0.3"), S("0.7"), S("0.1"), S("0.9"), S("0.5")};
    const QStringList bitrates{S("128"), S("64"), S("192"), S("96"), S("160"), S("320")};
    for (qsizetype i = 0; i < scales.size(); ++i) {
        const QString name = QString::number(i) + S(".mp3");
        int status = -1;
        RunTool(lame,
                {S("--quiet"), S("--scale"), scales[i], S("-b"), bitrates[i], File("tone.wav"), File("serial/") + name},
                &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(QFile::copy(File("serial/") + name, File("parallel/") + name));
    }
    const Result serial = Run({S("batch"), S("--normalize"), S("--jobs"), S("1"), S("--to"), S("smp"), File("serial")});
    ASSERT_EQ(serial.status, 0) << serial.err.toStdString();
    const Result parallel = Run({S("batch"), S("--normalize"), S("--to"), S("smp"), File("parallel")});
    ASSERT_EQ(parallel.status, 0) << parallel.err.toStdString();
    EXPECT_EQ(parallel.out, serial.out);

    const QStringList names = QDir(File("serial")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names.size(), 12);
    EXPECT_EQ(QDir(File("parallel")).entryList(QDir::Files, QDir::Name), names);
    for (const QString& name : names)
        EXPECT_EQ(ReadAll(File("parallel/") + name), ReadAll(File("serial/") + name)) << name.toStdString();
    // The levelling did change the files.
    EXPECT_EQ(RecommendedGainChange(mp3gain, File("parallel/0.mp3")), 0);
}

// A gain program that fails fails only its file; every file is converted, the files that could not
// be levelled are named in the folder's order, and the batch then ends with exit status 1.
TEST_F(LevellingBatchTest, FailuresAreToldForTheirFilesOnlyInTheFoldersOrder) {
    StandIn("0.05");
    const QStringList names{S("bad-1.mp3"), S("a.mp3"), S("bad-2.mp3"), S("b.mp3"),
                            S("bad-3.mp3"), S("c.mp3"), S("d.mp3"),     S("bad-4.mp3")};
    const QStringList songs = Songs(names);
    // The first files take longest, so the later ones end first.
    for (qsizetype i = 0; i < songs.size(); ++i)
        WriteAll(songs[i].chopped(4) + S(".delay"), QByteArray::number(0.05 * double(songs.size() - i)));
    const Result result = Run({S("batch"), S("--normalize"), S("--jobs"), S("8"), S("--to"), S("smp"), File("music")});
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    // Several run side by side.
    EXPECT_GE(StandInGain::MostAtOnce(Log()), 2);

    QString expected;
    const QString failed = Message(Text::CLI_NOT_LEVELLED, {Message(Text::GAIN_EXIT_STATUS, {S("mp3gain"), S("1")})});
    for (const QString& song : songs)
        if (Name(song).startsWith(S("bad")))
            expected += AboutFile(song, failed);
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.out, Message(Text::CONVERSION_ENDED) + u'\n');
    ExpectWholeFiles(songs, {S("a.mp3"), S("b.mp3"), S("c.mp3"), S("d.mp3")}, names);
}

// A file that cannot be converted is named, the others are converted, and the exit status is 1.
TEST_F(LevellingBatchTest, AFileThatCannotBeConvertedIsNamedAndTheBatchGoesOn) {
    const QStringList songs = Songs({S("a.mp3"), S("b.mp3"), S("c.mp3")});
    ASSERT_TRUE(QDir().mkpath(Smp(songs[1])));
    const Result result = Run({S("batch"), S("--force"), S("--to"), S("smp"), File("music")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(Smp(songs[1]))) << result.err.toStdString();
    EXPECT_EQ(result.err.count(u'\n'), 1) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(Smp(songs[0])));
    EXPECT_TRUE(QFile::exists(Smp(songs[2])));
}

// Each signal, sent while several levellings hang, starts nothing new and kills the levellings under
// way: the batch ends at once as cancelled, and no source is touched but the one levelled before.
TEST_F(LevellingBatchTest, EachSignalKillsTheRunningLevellingsAndStartsNothingNew) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QDir(File("music")).removeRecursively();
        QFile::remove(Log());
        StandIn("1000");
        const QStringList songs = Songs({S("1.mp3"), S("2.mp3"), S("3.mp3"), S("4.mp3"), S("5.mp3"), S("6.mp3")});
        WriteAll(songs[0].chopped(4) + S(".delay"), "0");

        QProcess process;
        Start(process, {S("batch"), S("--normalize"), S("--jobs"), S("3"), S("--to"), S("smp"), S("music")});
        // The first file's place goes to the fourth.
        WaitForStarts(process, 4, Smp(songs[0]));
        ASSERT_TRUE(SignalProcess(process, signal));
        const Result result = Finish(process);

        EXPECT_EQ(result.status, 128 + signal);
        EXPECT_EQ(result.err, S("tolvane-cli: ") + Message(Text::CONVERTION_CANCELLED) + u'\n');
        EXPECT_EQ(StandInGain::Started(Log()).size(), 4);
        ExpectWholeFiles(songs, {Name(songs[0])}, {Name(songs[0])});
    }
}

// Ctrl-C in a terminal goes to the whole foreground process group: the gain programs, hung on their
// copies, are killed, the batch ends as cancelled and every source is as it was.
TEST_F(LevellingBatchTest, CtrlCToTheWholeProcessGroupEndsHungLevellingsAndLeavesTheSources) {
    StandIn("1000");
    const QStringList songs = Songs({S("1.mp3"), S("2.mp3"), S("3.mp3")});
    QProcess process;
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Start(process, {S("batch"), S("--normalize"), S("--jobs"), S("2"), S("--to"), S("smp"), S("music")});
    WaitForStarts(process, 2);
    // The stand-ins are writing their ".TMP" files now.
    ASSERT_TRUE(SignalProcess(process, SIGINT, true));
    const Result result = Finish(process);

    EXPECT_EQ(result.status, 128 + SIGINT);
    EXPECT_EQ(StandInGain::Started(Log()).size(), 2);
    EXPECT_EQ(ReadAll(Log()).count("end "), 0);
    ExpectWholeFiles(songs, {}, {});
}

TEST_F(LevellingBatchTest, JobsMustBeAWholeNumberOfOneOrMore) {
    Songs({S("1.mp3")});
    StandIn("0");
    for (const char* value : {"0", "-1", "abc", "", "2.5", "1x"}) {
        SCOPED_TRACE(value);
        const Result result =
            Run({S("batch"), S("--normalize"), S("--jobs=") + S(value), S("--to"), S("smp"), S("music")});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: ") + Message(Text::BAD_JOBS).replace(S("%s"), S(value))))
            << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(File("music/1.smp")));
    }
    const Result one = Run({S("batch"), S("--normalize"), S("--jobs"), S("1"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
}
