// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command: its messages, the files it converts, cancelling and errors.
#include "AppError.h"
#include "CancellingProgressWindow.h"
#include "ConversionFixture.h"
#include "RecordingProgressWindow.h"
#include "mzkUtilsWalker.h"

#include <QDir>
#include <QPushButton>
#include <sys/stat.h>

namespace {
// Decodes UTF-8 so the accented Spanish texts compare equal to what the window shows.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

class BatchTest : public ConversionTest {
protected:
    // Every test works in a songs subfolder that edDirname already names, so a click on
    // btnBatchConvert converts that folder.
    void SetUp() override {
        ConversionTest::SetUp();
        ASSERT_TRUE(QDir(folder.Path()).mkdir(S("songs")));
        Control<QLineEdit>("edDirname")->setText(Song(""));
    }
    // Song("") is the songs folder itself, with its trailing slash.
    QString Song(const char* name) const { return File("songs/") + S(name); }
    // The sources in the order the walker lists them, as the batch takes them.
    QStringList Listed(const QString& extension) const {
        QStringList files;
        // Calls WalkDirectory with the same callback-style walk over the folder, so the expected
        // order matches the files' order in the batch.
        WalkDirectory(
            Song(""), extension, false, [&files](const QString& path) { files << path; }, nullptr, S("*.*"), {},
            nullptr);
        return files;
    }
    QStringList WriteSongs(const QStringList& names) const {
        // Each file's sample carries its own name as the tag, so every file's content differs.
        for (const QString& name : names)
            WriteAll(Song(name.toUtf8().constData()), Sample(name.toUtf8().constData()));
        // The returned list holds the .smp sources in walk order, ready to index by conversion
        // position.
        return Listed(S(".smp"));
    }
    // Cuts the last four characters (the dot and three letters) and appends .mp3: "songs/1.smp"
    // becomes "songs/1.mp3".
    static QString Target(const QString& source) { return source.left(source.size() - 4) + S(".mp3"); }
    // The dialog shown most recently.
    const ScriptedDialogs::Shown& LastShown() const { return dialogs.History().back(); }
};
} // namespace

TEST_F(BatchTest, ConvertsTheSourceTypeOfTheFolderIntoSmallLetterTargets) {
    // B.SMP must become B.mp3: the target's extension is in small letters, the base name keeps its
    // case.
    WriteAll(Song("a.smp"), Sample("a"));
    WriteAll(Song("B.SMP"), Sample("B"));
    // c.mp3 is not of the source type and must keep its plain content.
    WriteAll(Song("c.mp3"), "plain");
    ASSERT_TRUE(QDir(Song("")).mkdir(S("sub")));
    // A file one folder down must stay unconverted.
    WriteAll(Song("sub/d.smp"), Sample("d"));
    RecordingProgress progress;
    // Records whether the main window was disabled while the closing message was shown.
    WatchEnabledAtNextDialog(); // the closing message
    Click("btnBatchConvert");

    EXPECT_EQ(ReadAll(Song("a.mp3")), Transformed(Sample("a"), false));
    EXPECT_EQ(ReadAll(Song("B.mp3")), Transformed(Sample("B"), false));
    EXPECT_EQ(ReadAll(Song("c.mp3")), QByteArray("plain"));
    EXPECT_FALSE(QFile::exists(Song("sub/d.mp3")));
    EXPECT_FALSE(enabledDuringDialog);
    EXPECT_TRUE(window->isEnabled());

    // Nothing to replace: no question.
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(LastShown().icon, Dialogs::Icon::Information);
    EXPECT_EQ(LastShown().title, ApplicationTitle());
    EXPECT_EQ(LastShown().text, S("La conversión ha terminado."));

    // One inner level per file under the outer level of two steps with its cancel button.
    ASSERT_EQ(progress->closed.size(), 3u);
    EXPECT_EQ(progress->closed[0].text, S("Convirtiendo archivo ..."));
    EXPECT_EQ(progress->closed[0].steps, 3);
    EXPECT_EQ(progress->closed[2].text, S("Convirtiendo archivos ..."));
    EXPECT_EQ(progress->closed[2].steps, 2);
    EXPECT_EQ(progress->closed[2].position, 2);
    EXPECT_TRUE(progress->closed[2].showCancel);
    // The whole batch uses one progress window, made once and destroyed once.
    EXPECT_EQ(progress->windowsMade, 1);
    EXPECT_EQ(progress->windowsDestroyed, 1);
}

TEST_F(BatchTest, TheOtherDirectionScramblesTheMp3Files) {
    WriteAll(Song("x.MP3"), Sample("x"));
    // In this direction y.smp is a target name with no x-like source, so it must stay untouched
    // and raise no question.
    WriteAll(Song("y.smp"), "scrambled");
    Click("rbBatchToSmp");
    Click("btnBatchConvert");
    // The only dialog is the closing message.
    ASSERT_EQ(dialogs.History().size(), 1u) << "y.smp is no target";
    EXPECT_EQ(ReadAll(Song("x.smp")), Transformed(Sample("x"), true));
    EXPECT_EQ(ReadAll(Song("y.smp")), QByteArray("scrambled"));
}

// With targets to replace the question says how many, and that levelling rewrites the sources when
// it does (MP3 sources with chkNormalizar checked); answered No, nothing is converted. Without
// targets there is no question (ConvertsTheSourceTypeOfTheFolderIntoSmallLetterTargets).
TEST_F(BatchTest, TheQuestionComesOnlyWhenTargetsExistAndSaysWhatHappens) {
    // Three MP3 sources; a.smp and b.smp are existing targets, x.smp has no source, so the count
    // is 2.
    WriteAll(Song("a.mp3"), Sample("a"));
    WriteAll(Song("b.mp3"), Sample("b"));
    WriteAll(Song("c.mp3"), Sample("c"));
    WriteAll(Song("a.smp"), "old a");
    WriteAll(Song("b.smp"), "old b");
    WriteAll(Song("x.smp"), "old x");
    const auto replace = [this](const char* target) -> QString {
        // The expected question is the count line and the warning, joined by CRLF.
        return FormatText(Text(Text::REPLACE_FILES_COUNT), {S("2"), S(target)}) + S("\r\n") +
               FormatText(Text(Text::REPLACE_FILES_WARNING), S(target));
    };
    const QString levelling = Text(Text::LEVELLING_REWRITES_SOURCES) + S("\r\n");
    const struct {
        const char* why;
        const char* direction;
        bool levelling;
        QString question;
    } cases[] = {
        {"two of three targets exist", "rbBatchToSmp", false, replace(".smp")},
        {"levelling rewrites the MP3 sources", "rbBatchToSmp", true, levelling + replace(".smp")},
        {"levelling .smp sources levels only the results", "rbBatchToMp3", true, replace(".mp3")},
    };
    // Pins the Spanish wording so a wrong count or extension in the format is caught.
    EXPECT_TRUE(replace(".smp").startsWith(S("Ya existen 2 archivos .smp")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Click(c.direction);
        Control<QCheckBox>("chkNormalizar")->setChecked(c.levelling);
        // Queued before the click so the question is answered No.
        dialogs.AnswerQuestion(false);
        const std::size_t before = dialogs.History().size();
        Click("btnBatchConvert");
        // Exactly one new dialog: the question, with no message after the No.
        ASSERT_EQ(dialogs.History().size(), before + 1);
        EXPECT_EQ(LastShown().kind, ScriptedDialogs::Shown::Kind::Question);
        EXPECT_EQ(LastShown().text, c.question);
        // Neither the targets nor the sources change after No.
        EXPECT_EQ(ReadAll(Song("a.smp")), QByteArray("old a")) << "answered No";
        EXPECT_EQ(ReadAll(Song("a.mp3")), Sample("a")) << "answered No";
    }
}

// Each case sets up the folder name and direction, then expects only its error, no progress
// window, and no new file.
TEST_F(BatchTest, EachCheckStopsTheCommandWithItsMessage) {
    WriteAll(Song("only.mp3"), "plain");
    const struct {
        const char* why;
        QString folder;
        bool direction;
        std::optional<bool> answer; // to the replace warning
        QString error;              // empty: no message after the warning
    } cases[] = {
        {"no folder", File("nowhere"), true, {}, S("No existe el directorio origen.")},
        {"an empty name", QString(), true, {}, S("No existe el directorio origen.")},
        {"a file", Song("only.mp3"), true, {}, S("No existe el directorio origen.")},
        {"no direction", Song(""), false, {}, S("No se ha seleccionado el tipo de conversión.")},
        {"no file of the source type", Song(""), true, {}, S("No se encontraron archivos .smp a convertir.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Control<QLineEdit>("edDirname")->setText(c.folder);
        for (const char* name : {"rbBatchToMp3", "rbBatchToSmp"})
            Control<QRadioButton>(name)->setAutoExclusive(c.direction);
        // When direction is true rbBatchToMp3 is checked, so the sources are .smp, and only.mp3
        // does not count.
        Control<QRadioButton>("rbBatchToMp3")->setChecked(c.direction);
        Control<QRadioButton>("rbBatchToSmp")->setChecked(false);
        if (c.answer)
            dialogs.AnswerQuestion(*c.answer);
        const std::size_t before = dialogs.History().size();
        RecordingProgress progress;
        Click("btnBatchConvert");

        const std::size_t shown = dialogs.History().size() - before;
        // No case queues an answer, so each shows exactly its one error message.
        EXPECT_EQ(shown, (c.answer ? 1u : 0u) + (c.error.isEmpty() ? 0u : 1u));
        if (!c.error.isEmpty()) {
            EXPECT_EQ(LastShown().kind, ScriptedDialogs::Shown::Kind::Message);
            EXPECT_EQ(LastShown().icon, Dialogs::Icon::Error);
            EXPECT_EQ(LastShown().text, c.error);
        }
        // The checks come before any progress window is made.
        EXPECT_EQ(progress->windowsMade, 0);
        EXPECT_TRUE(window->isEnabled());
    }
    // Nothing was written: the folder still holds only only.mp3.
    EXPECT_EQ(QDir(Song("")).entryList(QDir::Files | QDir::Hidden), QStringList{S("only.mp3")});
}

TEST_F(BatchTest, CancelFinishesTheCurrentFileAndSkipsTheRest) {
    // Cancelling during file 2 must keep files 1 and 2 converted and skip file 3; during file 3
    // all three are converted.
    for (const int cancelDuring : {2, 3}) {
        SCOPED_TRACE(cancelDuring);
        // The same three sources are written again each round, so the listing stays the same.
        const QStringList sources = WriteSongs({S("1.smp"), S("2.smp"), S("3.smp")});
        ASSERT_EQ(sources.size(), 3);
        int destroyed = 0;
        // The batch takes its progress window from this factory; it is cleared after the click so
        // later tests get the default window.
        SetProgressWindowFactory([&] { return std::make_unique<CancellingProgressWindow>(cancelDuring, destroyed); });
        dialogs.AnswerQuestion(true);
        Click("btnBatchConvert");
        SetProgressWindowFactory({});

        for (int i = 0; i < sources.size(); ++i) {
            if (i < cancelDuring) {
                // Files before the cancel and the one under way when it came are converted
                // completely.
                EXPECT_EQ(ReadAll(Target(sources[i])), Transformed(ReadAll(sources[i]), false)) << i;
            } else {
                EXPECT_FALSE(QFile::exists(Target(sources[i]))) << i;
            }
        }
        // A cancelled batch ends with a warning instead of the closing message.
        EXPECT_EQ(LastShown().icon, Dialogs::Icon::Warning);
        EXPECT_EQ(LastShown().text, S("Se cancelo el proceso, no todos los archivos fueron convertidos."));
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(window->isEnabled());
        // The targets are removed so the next round starts with none.
        for (const QString& source : sources)
            QFile::remove(Target(source));
    }
}

TEST_F(BatchTest, AnErrorStopsTheBatchAndKeepsTheFilesConvertedBeforeIt) {
    const QStringList sources = WriteSongs({S("1.smp"), S("2.smp"), S("3.smp")});
    ASSERT_EQ(sources.size(), 3);
    // The second file's target is a folder, which cannot be created as a file.
    ASSERT_TRUE(QDir().mkdir(Target(sources[1])));
    RecordingProgress progress;
    dialogs.AnswerQuestion(true);
    try {
        // The error leaves the click handler as an AppError instead of a message box.
        Click("btnBatchConvert");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().startsWith(S("Cannot create file \"") + Target(sources[1]) + S("\". ")))
            << error.text().toStdString();
    }
    // The first file, converted before the error, keeps its result; the third is never begun.
    EXPECT_EQ(ReadAll(Target(sources[0])), Transformed(ReadAll(sources[0]), false));
    EXPECT_FALSE(QFile::exists(Target(sources[2])));
    EXPECT_EQ(dialogs.History().size(), 1u) << "no final message";
    EXPECT_EQ(progress->windowsDestroyed, 1);
    // Every progress level was closed while the error unwound the batch.
    EXPECT_TRUE(progress->open.empty());
    EXPECT_TRUE(window->isEnabled());
}

// Two sources that one destination would take refuse the whole batch, naming both; a pipe of the
// source type is left out instead of hanging the batch.
TEST_F(BatchTest, SourcesSharingADestinationRefuseTheBatchAndPipesAreLeftOut) {
    // a.smp and a.SMP would both write a.mp3.
    const QStringList sources = WriteSongs({S("a.smp"), S("a.SMP"), S("b.smp")});
    // A named pipe whose name ends in the source type; mode 0600 lets only the owner use it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Song("pipe.smp")).constData(), 0600), 0);
    dialogs.AnswerQuestion(true);
    try {
        Click("btnBatchConvert");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains(Song("a.smp"))) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(Song("a.SMP"))) << error.text().toStdString();
        EXPECT_TRUE(error.text().endsWith(S("Nothing was converted."))) << error.text().toStdString();
    }
    // The refusal comes before any conversion, so even b.smp, which shares with nobody, is not
    // converted.
    for (const char* name : {"a.mp3", "b.mp3"})
        EXPECT_FALSE(QFile::exists(Song(name))) << name;

    // With the clash gone the batch runs, and the pipe must give no pipe.mp3.
    ASSERT_TRUE(QFile::remove(Song("a.SMP")));
    dialogs.AnswerQuestion(true);
    Click("btnBatchConvert");
    EXPECT_EQ(LastShown().text, S("La conversión ha terminado."));
    EXPECT_TRUE(QFile::exists(Song("a.mp3")));
    EXPECT_TRUE(QFile::exists(Song("b.mp3")));
    EXPECT_FALSE(QFile::exists(Song("pipe.mp3")));
}

// A shutdown signal (the terminate flag it sets) during a batch stops the file under way at its next
// chunk: its existing destination keeps its content, nothing temporary is left, no message follows.
TEST_F(BatchTest, AShutdownSignalStopsTheFileUnderWay) {
    // 2 << 20 is 2 MiB of bytes, enough for many chunks, so the tenth step comes while the file is
    // still being written.
    WriteAll(Song("big.smp"), QByteArray(2 << 20, 'x'));
    // An existing destination whose content must survive the interruption.
    WriteAll(Song("big.mp3"), "old");
    RecordingProgress progress;
    progress->onStep = [&] {
        // The terminate flag is set at the tenth step call, as the signal would set it.
        if (progress->stepCalls == 10)
            SetApplicationTerminating(true);
    };
    dialogs.AnswerQuestion(true);
    // The interruption leaves the click handler as OperationInterrupted.
    EXPECT_THROW(Click("btnBatchConvert"), OperationInterrupted);
    // Cleared at once so the flag does not stop later tests.
    SetApplicationTerminating(false);
    EXPECT_EQ(ReadAll(Song("big.mp3")), "old");
    // Only the source and the old destination remain; no temporary file is left.
    EXPECT_EQ(QDir(Song("")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({S("big.mp3"), S("big.smp")}));
    EXPECT_EQ(dialogs.History().size(), 1u) << "no final message";
    EXPECT_TRUE(window->isEnabled());
}
