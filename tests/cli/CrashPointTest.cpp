// SPDX-License-Identifier: GPL-3.0-or-later
// convert, batch (also levelled) and sync killed at their system calls one after another: every
// source stays whole, a destination is the old file or the whole new one, and a re-run leaves
// nothing behind and the right result.
#include "CliFixture.h"
#include "CrashPoints.h"
#include "ToneFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// A sanitizer build runs the program several times slower: there every third call of the program's
// own work is taken, elsewhere every call.
#ifdef __SANITIZE_ADDRESS__
constexpr int DenseStep = 3;
#else
constexpr int DenseStep = 1;
#endif

const QByteArray FirstStartKey = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n";

class CrashPointTest : public CliFixture {
protected:
    CrashPointTest() {
        WriteToneMp3(File("tone.mp3"), Tone{44100, 2, 0.5});
        m_tone = ReadAll(File("tone.mp3"));
        QFile::remove(File("tone.mp3"));
    }

    // A kill at every call of a run of the program copy in the test folder, every DenseStep-th call
    // before start-up is over; prepare() sets the folder up again before each run.
    CrashPointCase KillAtEveryCall(const QStringList& arguments, const QStringList& rerun,
                                   const std::function<void()>& prepare) const {
        CrashPointCase crashCase;
        crashCase.program = CopiedProgram();
        crashCase.arguments = arguments;
        crashCase.rerun = rerun;
        crashCase.folder = m_dir.path();
        crashCase.denseStep = DenseStep;
        crashCase.prepare = prepare;
        return crashCase;
    }

    // Every file of the folder (hidden ones too), with those of its subfolders as "sub/name".
    QStringList Listing() const {
        QStringList names;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            names << name;
        for (const QString& sub : QDir(m_dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            for (const QString& name : QDir(File(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System))
                names << sub + u'/' + name;
        names.sort();
        return names;
    }

    // Removes the files of a subfolder ("songs/"), whatever a run left there.
    void RemoveFilesUnder(QStringView folder) const {
        for (const QString& name : Listing())
            if (name.startsWith(folder))
                QFile::remove(File(name));
    }

    // The files of the folder that a killed run may leave: what is expected, and temporary files of ours
    // (which the next run over their folder removes): written files and levelling copies with their
    // gain program's ".TMP".
    void ExpectOnly(const QStringList& expected) const {
        static const QRegularExpression ours(
            QStringLiteral("(^|/)\\.tolvane-([0-9a-z]+\\.part|level-[0-9]+-[0-9a-z]+\\.(mp3|TMP))$"));
        for (const QString& name : Listing())
            EXPECT_TRUE(expected.contains(name) || ours.match(name).hasMatch()) << name.toStdString();
    }

    QByteArray m_tone; // the source's content
};

TEST_F(CrashPointTest, ConvertReplacingAndTheFirstKeyOutliveAKillAtAnyCall) {
    const auto prepare = [this] {
        QFile::remove(File("HexKey.key"));
        for (const QString& name : Listing())
            if (name != u"tolvane-cli")
                QFile::remove(File(name));
        WriteAll(File("a.mp3"), m_tone);
        ASSERT_TRUE(QFile::setPermissions(File("a.mp3"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        WriteAll(File("a.smp"), "the old result");
        ASSERT_TRUE(QFile::setPermissions(File("a.smp"),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    };
    const QStringList arguments{S("convert"), S("--force"), S("a.mp3"), S("a.smp")};
    prepare();
    ASSERT_EQ(Run(arguments).status, 0);
    const QByteArray result = ReadAll(File("a.smp"));
    ASSERT_EQ(result.size(), m_tone.size());

    CrashPointCase crashCase = KillAtEveryCall(arguments, arguments, prepare);
    crashCase.checkKilled = [&](const QString&) {
        EXPECT_EQ(ReadAll(File("a.mp3")), m_tone);
        const QByteArray destination = ReadAll(File("a.smp"));
        EXPECT_TRUE(destination == "the old result" || destination == result) << destination.size();
        if (QFile::exists(File("HexKey.key"))) {
            EXPECT_EQ(ReadAll(File("HexKey.key")), FirstStartKey);
            EXPECT_EQ(FileMode(File("HexKey.key")), 0600);
        }
        ExpectOnly({S("HexKey.key"), S("a.mp3"), S("a.smp"), S("tolvane-cli")});
    };
    crashCase.checkRerun = [&](const QString&) {
        EXPECT_EQ(ReadAll(File("a.mp3")), m_tone);
        EXPECT_EQ(ReadAll(File("a.smp")), result);
        EXPECT_EQ(FileMode(File("a.smp")), 0640) << "a replaced file keeps its mode";
        EXPECT_EQ(ReadAll(File("HexKey.key")), FirstStartKey);
        EXPECT_EQ(FileMode(File("HexKey.key")), 0600);
        EXPECT_EQ(Listing(), (QStringList{S("HexKey.key"), S("a.mp3"), S("a.smp"), S("tolvane-cli")}));
    };
    const CrashPointSummary summary = KillAtEachSystemCall(crashCase);
    EXPECT_GT(summary.killed, 40 / DenseStep) << summary.calls;
}

TEST_F(CrashPointTest, ABatchOutlivesAKillAtAnyCall) {
    WriteAll(File("HexKey.key"), FirstStartKey);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(S("songs")));
    const QStringList sources{S("songs/x.mp3"), S("songs/y.mp3")};
    const auto prepare = [&] {
        RemoveFilesUnder(u"songs/");
        for (const QString& source : sources) {
            WriteAll(File(source), m_tone);
            ASSERT_TRUE(QFile::setPermissions(File(source), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    };
    prepare();
    ASSERT_EQ(Run({S("batch"), S("--to"), S("smp"), S("songs")}).status, 0);
    const QByteArray result = ReadAll(File("songs/x.smp"));
    ASSERT_EQ(result.size(), m_tone.size());
    const QStringList all{S("HexKey.key"),  S("songs/x.mp3"), S("songs/x.smp"),
                          S("songs/y.mp3"), S("songs/y.smp"), S("tolvane-cli")};

    CrashPointCase crashCase = KillAtEveryCall({S("batch"), S("--to"), S("smp"), S("songs")},
                                               {S("batch"), S("--to"), S("smp"), S("--force"), S("songs")}, prepare);
    crashCase.checkKilled = [&](const QString&) {
        for (const QString& source : sources) {
            EXPECT_EQ(ReadAll(File(source)), m_tone);
            const QString destination = QString(source).replace(S(".mp3"), S(".smp"));
            if (QFile::exists(File(destination))) {
                EXPECT_EQ(ReadAll(File(destination)), result) << destination.toStdString();
            }
        }
        EXPECT_EQ(ReadAll(File("HexKey.key")), FirstStartKey);
        ExpectOnly(all);
    };
    crashCase.checkRerun = [&](const QString&) {
        for (const QString& source : sources) {
            EXPECT_EQ(ReadAll(File(source)), m_tone);
            const QString destination = QString(source).replace(S(".mp3"), S(".smp"));
            EXPECT_EQ(ReadAll(File(destination)), result);
            EXPECT_EQ(FileMode(File(destination)), 0600) << "a new result takes its source's permissions";
        }
        EXPECT_EQ(Listing(), all);
    };
    const CrashPointSummary summary = KillAtEachSystemCall(crashCase);
    EXPECT_GT(summary.killed, 40 / DenseStep) << summary.calls;
}

// Levelling replaces each source with its levelled copy before converting it: killed anywhere, a
// source is the song as it was or as levelled, never lost or cut, and a re-run levels and converts all.
TEST_F(CrashPointTest, ALevelledBatchOutlivesAKillAtAnyCall) {
    WriteAll(File("HexKey.key"), FirstStartKey);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(S("songs")));
    const QStringList sources{S("songs/x.mp3"), S("songs/y.mp3")};
    const auto destination = [](const QString& source) { return QString(source).replace(S(".mp3"), S(".smp")); };
    const auto prepare = [&] {
        RemoveFilesUnder(u"songs/");
        for (const QString& source : sources)
            WriteAll(File(source), m_tone);
    };
    const QStringList arguments{S("batch"), S("--normalize"), S("--jobs"), S("2"), S("--to"), S("smp"), S("songs")};
    prepare();
    ASSERT_EQ(Run(arguments).status, 0);
    const QByteArray levelled = ReadAll(File("songs/x.mp3"));
    const QByteArray result = ReadAll(File("songs/x.smp"));
    ASSERT_NE(levelled, m_tone) << "the tone is levelled";
    ASSERT_EQ(result.size(), levelled.size());
    const QStringList all{S("HexKey.key"),  S("songs/x.mp3"), S("songs/x.smp"),
                          S("songs/y.mp3"), S("songs/y.smp"), S("tolvane-cli")};

    QStringList rerun = arguments;
    rerun.insert(1, S("--force"));
    CrashPointCase crashCase = KillAtEveryCall(arguments, rerun, prepare);
    crashCase.checkKilled = [&](const QString&) {
        for (const QString& source : sources) {
            const QByteArray song = ReadAll(File(source));
            EXPECT_TRUE(song == m_tone || song == levelled) << source.toStdString() << ' ' << song.size();
            if (QFile::exists(File(destination(source)))) {
                EXPECT_EQ(ReadAll(File(destination(source))), result) << destination(source).toStdString();
            }
        }
        ExpectOnly(all);
    };
    crashCase.checkRerun = [&](const QString&) {
        for (const QString& source : sources) {
            EXPECT_EQ(ReadAll(File(source)), levelled);
            EXPECT_EQ(ReadAll(File(destination(source))), result);
        }
        EXPECT_EQ(Listing(), all);
    };
    const CrashPointSummary summary = KillAtEachSystemCall(crashCase);
    EXPECT_GT(summary.killed, 40 / DenseStep) << summary.calls;
}

// A sync killed anywhere leaves every source whole, each target absent or complete, and the run again
// ends with the tree of an uninterrupted sync: every target with its source's time, the gone one removed.
TEST_F(CrashPointTest, ASyncOutlivesAKillAtAnyCall) {
    WriteAll(File("HexKey.key"), FirstStartKey);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(S("songs")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(S("out")));
    const QStringList sources{S("songs/x.mp3"), S("songs/y.mp3")};
    const auto target = [](const QString& source) {
        return QString(source).replace(S("songs/"), S("out/")).replace(S(".mp3"), S(".smp"));
    };
    const auto prepare = [&] {
        RemoveFilesUnder(u"out/");
        for (const QString& source : sources)
            WriteAll(File(source), m_tone);
        WriteAll(File("out/gone.smp"), "its source is gone");
    };
    const QStringList arguments{S("sync"), S("--jobs"), S("1"), S("--delete"), S("songs"), S("out")};
    prepare();
    ASSERT_EQ(Run(arguments).status, 0);
    const QByteArray result = ReadAll(File("out/x.smp"));
    ASSERT_EQ(result.size(), m_tone.size());
    const QStringList all{S("HexKey.key"),  S("out/.tolvane-sync"), S("out/x.smp"),  S("out/y.smp"),
                          S("songs/x.mp3"), S("songs/y.mp3"),       S("tolvane-cli")};

    CrashPointCase crashCase = KillAtEveryCall(arguments, arguments, prepare);
    crashCase.checkKilled = [&](const QString&) {
        for (const QString& source : sources) {
            EXPECT_EQ(ReadAll(File(source)), m_tone);
            if (QFile::exists(File(target(source)))) {
                EXPECT_EQ(ReadAll(File(target(source))), result) << target(source).toStdString();
            }
        }
        ExpectOnly(all + QStringList{S("out/gone.smp")});
    };
    crashCase.checkRerun = [&](const QString&) {
        for (const QString& source : sources) {
            EXPECT_EQ(ReadAll(File(source)), m_tone);
            EXPECT_EQ(ReadAll(File(target(source))), result);
            EXPECT_EQ(QFileInfo(File(target(source))).lastModified(), QFileInfo(File(source)).lastModified());
        }
        EXPECT_EQ(Listing(), all);
    };
    const CrashPointSummary summary = KillAtEachSystemCall(crashCase);
    EXPECT_GT(summary.killed, 40 / DenseStep) << summary.calls;
}
} // namespace
