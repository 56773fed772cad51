// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli batch --normalize with several gain programs at once: the real mp3gain, and a slow
// stand-in beside the program that rewrites each file through a ".TMP" file as mp3gain does.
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

    // Files in music/ holding their own names, in the order the batch lists them.
    // What a song holds: its name over and over, long enough to be told not MP3.
    static QByteArray Content(const QString& name) { return name.toUtf8().repeated(300); }

    QStringList Songs(const QStringList& names) const {
        EXPECT_TRUE(QDir().mkpath(File("music")));
        for (const QString& name : names)
            WriteAll(File("music/") + name, Content(name));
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
        EXPECT_TRUE(WaitWhileRunning(process, [&] {
            return StandInGain::Started(Log()).size() >= count && (file.isEmpty() || QFile::exists(file));
        })) << "the batch never started " << count << " levellings";
    }

    // Holds every levelling (but those with their own ".delay") until Release.
    void Hold() const { WriteAll(Log() + S(".hold"), {}); }
    void Release() const { QFile::remove(Log() + S(".hold")); }

    // Every source either untouched or levelled completely, as the log says; converted only when
    // expected; no temporary file left.
    void ExpectWholeFiles(const QStringList& songs, const QStringList& converted) const {
        const QStringList started = StandInGain::Started(Log());
        for (const QString& song : songs) {
            SCOPED_TRACE(song.toStdString());
            const QByteArray content = Content(Name(song));
            EXPECT_EQ(ReadAll(song), started.contains(Name(song)) ? content + StandInGain::Mark : content);
            EXPECT_EQ(QFile::exists(Smp(song)), converted.contains(Name(song)));
        }
        EXPECT_EQ(QDir(File("music")).entryList({S("*.TMP")}, QDir::Files), QStringList());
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

// A gain program that fails fails only its file; every file is converted, and the files that
// could not be levelled, like those that do not look like MP3, are named in the folder's order.
TEST_F(LevellingBatchTest, FailuresAreToldForTheirFilesOnlyInTheFoldersOrder) {
    StandIn("0.05");
    const QStringList songs = Songs({S("bad-1.mp3"), S("a.mp3"), S("bad-2.mp3"), S("b.mp3"), S("bad-3.mp3"), S("c.mp3"),
                                     S("d.mp3"), S("bad-4.mp3")});
    // The first files take longest, so the later ones end first.
    for (qsizetype i = 0; i < songs.size(); ++i)
        WriteAll(songs[i].chopped(4) + S(".delay"), QByteArray::number(0.05 * double(songs.size() - i)));
    const Result result = Run({S("batch"), S("--normalize"), S("--jobs"), S("8"), S("--to"), S("smp"), File("music")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    // Several run side by side.
    EXPECT_GE(StandInGain::MostAtOnce(Log()), 2);

    QString expected;
    const QString failed = Message(Text::CLI_NOT_LEVELLED, {Message(Text::GAIN_EXIT_STATUS, {S("mp3gain"), S("1")})});
    for (const QString& song : songs)
        if (Name(song).startsWith(S("bad")))
            expected += AboutFile(song, failed);
    for (const QString& song : songs)
        expected += AboutFile(song, Message(Text::NOT_MP3_SOURCE));
    expected += S("tolvane-cli: ") + Message(Text::CLI_NOT_MP3_COUNT, {S("8")}) + u'\n';
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.out, Message(Text::CONVERSION_ENDED) + u'\n');
    for (const QString& song : songs) {
        const bool bad = Name(song).startsWith(S("bad"));
        EXPECT_EQ(ReadAll(song), Content(Name(song)) + (bad ? "" : StandInGain::Mark)) << song.toStdString();
        EXPECT_TRUE(QFile::exists(Smp(song))) << song.toStdString();
    }
}

// Each signal, sent while several levellings run, starts nothing new; the levellings under way
// finish, so no source is left half-levelled, and the batch ends as cancelled.
TEST_F(LevellingBatchTest, EachSignalLetsTheRunningLevellingsFinishAndStartsNothingNew) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QDir(File("music")).removeRecursively();
        QFile::remove(Log());
        StandIn("0.6");
        const QStringList songs = Songs({S("1.mp3"), S("2.mp3"), S("3.mp3"), S("4.mp3"), S("5.mp3"), S("6.mp3")});
        WriteAll(songs[0].chopped(4) + S(".delay"), "0");

        QProcess process;
        Hold();
        Start(process, {S("batch"), S("--normalize"), S("--jobs"), S("3"), S("--to"), S("smp"), S("music")});
        WaitForStarts(process, 4, Smp(songs[0]));
        ::kill(pid_t(process.processId()), signal);
        Release();
        const Result result = Finish(process);

        EXPECT_EQ(result.status, 128 + signal);
        EXPECT_TRUE(result.err.endsWith(Message(Text::CONVERTION_CANCELLED) + u'\n')) << result.err.toStdString();
        EXPECT_EQ(StandInGain::Started(Log()).size(), 4) << "the first file's place went to the fourth";
        ExpectWholeFiles(songs, {Name(songs[0])});
    }
}

// Ctrl-C in a terminal goes to the whole foreground process group: the gain program rewriting a
// file is in a group of its own, finishes its file, and the batch ends as cancelled.
TEST_F(LevellingBatchTest, CtrlCToTheWholeProcessGroupNeverCutsARewriteShort) {
    StandIn("0.8");
    const QStringList songs = Songs({S("1.mp3"), S("2.mp3"), S("3.mp3")});
    QProcess process;
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Hold();
    Start(process, {S("batch"), S("--normalize"), S("--jobs"), S("2"), S("--to"), S("smp"), S("music")});
    WaitForStarts(process, 2);
    // The stand-ins are writing their ".TMP" files now.
    ::kill(-pid_t(process.processId()), SIGINT);
    Release();
    const Result result = Finish(process);

    EXPECT_EQ(result.status, 128 + SIGINT);
    EXPECT_EQ(StandInGain::Started(Log()).size(), 2);
    EXPECT_EQ(ReadAll(Log()).count("end "), 2) << "every stand-in ran to its end";
    ExpectWholeFiles(songs, {});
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
