// SPDX-License-Identifier: GPL-3.0-or-later
// The single-file command and the captions that follow the file name and the directions.
#include "AppError.h"
#include "ConversionFixture.h"

#include <QDir>
#include <QRegularExpression>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A gain program that levels by writing "L" over the byte at LevelMark of the file it is given
// (where an MP3 stays MP3), and logs the file's name.
constexpr int LevelMark = 300;
void WriteStandInGainProgram(const QString& path) {
    WriteAll(path, "#!/bin/sh\nfor last; do :; done\nprintf L | dd of=\"$last\" bs=1 seek=" +
                       QByteArray::number(LevelMark) + " conv=notrunc 2>/dev/null\necho \"$last\" >>\"$0.log\"\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
QByteArray Levelled(QByteArray bytes) {
    bytes[LevelMark] = 'L';
    return bytes;
}
} // namespace

TEST_F(ConversionTest, TheProposalTitleAndCaptionsFollowTheSourceExtension) {
    const struct {
        const char* source;
        const char* proposal;
        const char* title;
        const char* buttonCaption;
        const char* optionCaption;
        const char* defaultExtension;
        bool scramble;
    } cases[] = {
        {"Song.SMP", "Song.mp3", "Convertir a .mp3", "Convertir a .mp3", "Normalizar mp3 resultante.", "mp3", false},
        {"track.mp3", "track.smp", "Convertir a .smp", "Convertir a .smp", "Normalizar mp3 antes de convertirlo", "smp",
         true},
        // The buttons still show the direction that track.mp3 set.
        {"voice.wav", "voice", "Convertir a ", "Convertir", "Normalizar mp3 antes de convertirlo", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QByteArray original = Sample(c.source);
        WriteAll(File(c.source), original);
        Type(File(c.source));
        EXPECT_EQ(Caption(*window, "btnConvertSingle"), S(c.buttonCaption));
        EXPECT_EQ(Caption(*window, "chkNormalizar"), S(c.optionCaption));

        // Chosen as proposed; a name with a target sets the direction, other names take the buttons'.
        dialogs.AnswerFile(File(c.proposal));
        WatchEnabledAtNextDialog();
        Click("btnConvertSingle");
        ASSERT_FALSE(dialogs.History().empty());
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::SaveFile);
        EXPECT_EQ(shown.request.title, S(c.title));
        EXPECT_EQ(shown.request.initialFileName, File(c.proposal));
        EXPECT_EQ(shown.request.defaultExtension, S(c.defaultExtension));
        EXPECT_FALSE(shown.request.confirmOverwrite) << "the program asks, once";
        EXPECT_EQ(shown.request.filter, QString());
        EXPECT_EQ(shown.request.initialFolder, QString());
        EXPECT_FALSE(enabledDuringDialog);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(ReadAll(File(c.proposal)), Transformed(original, c.scramble));
    }
}

TEST_F(ConversionTest, AMissingSourceOrAFolderShowsTheErrorAndNothingElse) {
    ASSERT_TRUE(QDir(folder.Path()).mkdir(S("folder.smp")));
    for (const QString& source : {File("missing.smp"), File("folder.smp"), QString()}) {
        SCOPED_TRACE(source.toStdString());
        Type(source);
        const std::size_t before = dialogs.History().size();
        Click("btnConvertSingle");
        ASSERT_EQ(dialogs.History().size(), before + 1);
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(shown.icon, Dialogs::Icon::Error);
        EXPECT_EQ(shown.title, ApplicationTitle());
        EXPECT_EQ(shown.text, S("El archivo seleccionado no existe."));
        EXPECT_TRUE(window->isEnabled());
    }
    EXPECT_FALSE(QFile::exists(File("missing.mp3")));
}

TEST_F(ConversionTest, TheControlThatHadTheFocusGetsItBackAfterACommand) {
    Control<QLineEdit>("edFileName")->setFocus();
    ASSERT_EQ(window->focusWidget(), Control<QLineEdit>("edFileName"));
    Type(File("missing.smp"));
    Click("btnConvertSingle");
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(window->focusWidget(), Control<QLineEdit>("edFileName"));
}

// One question about an existing destination, the program's (the save dialog does not ask); with
// levelling of an MP3 source it also says that the source is rewritten.
TEST_F(ConversionTest, AnExistingDestinationIsConvertedOnlyAfterTheSecondYes) {
    const QByteArray original = Sample("Song");
    WriteAll(File("Song.smp"), original);
    WriteAll(File("Song.mp3"), "old");
    Type(File("Song.smp"));

    dialogs.AnswerFile(std::nullopt); // the save dialog cancelled
    Click("btnConvertSingle");
    dialogs.AnswerFile(File("Song.mp3"));
    dialogs.AnswerQuestion(false);
    WatchEnabledAtNextDialog();
    Click("btnConvertSingle");
    EXPECT_EQ(ReadAll(File("Song.mp3")), QByteArray("old"));
    ASSERT_EQ(dialogs.History().size(), 3u);
    const ScriptedDialogs::Shown& question = dialogs.History()[2];
    EXPECT_EQ(question.kind, ScriptedDialogs::Shown::Kind::Question);
    EXPECT_EQ(question.text, Text(Text::OVERWRITE_PROMPT));
    EXPECT_TRUE(question.text.startsWith(S("El archivo destino ya existe")));
    EXPECT_TRUE(window->isEnabled());

    dialogs.AnswerFile(File("Song.mp3"));
    dialogs.AnswerQuestion(true);
    Click("btnConvertSingle");
    EXPECT_EQ(ReadAll(File("Song.mp3")), Transformed(original, false));
    EXPECT_EQ(dialogs.History().size(), 5u);

    // An MP3 source with levelling: the question says the source is rewritten.
    WriteAll(File("track.mp3"), Sample("track"));
    WriteAll(File("track.smp"), "old");
    Type(File("track.mp3"));
    Control<QCheckBox>("chkNormalizar")->setChecked(true);
    dialogs.AnswerFile(File("track.smp"));
    dialogs.AnswerQuestion(false);
    Click("btnConvertSingle");
    EXPECT_EQ(dialogs.History().back().kind, ScriptedDialogs::Shown::Kind::Question);
    EXPECT_EQ(dialogs.History().back().text,
              Text(Text::LEVELLING_REWRITES_SOURCES) + S("\r\n") + Text(Text::OVERWRITE_PROMPT));
    EXPECT_EQ(ReadAll(File("track.smp")), QByteArray("old"));
}

TEST_F(ConversionTest, TheSourceAsDestinationFailsWithTheCreateErrorAndTheWindowIsEnabledAgain) {
    const QByteArray original = Sample("same");
    WriteAll(File("same.smp"), original);
    Type(File("same.smp"));
    dialogs.AnswerFile(File("same.smp"));
    dialogs.AnswerQuestion(true);
    // The error leaves the handler; the application's error display shows its text.
    try {
        Click("btnConvertSingle");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().startsWith(S("Cannot create file \"") + File("same.smp") + S("\". ")))
            << error.text().toStdString();
    }
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(ReadAll(File("same.smp")), original);
    EXPECT_EQ(QDir(folder.Path()).entryList({S("same*")}, QDir::Files | QDir::Hidden), QStringList{S("same.smp")});
}

TEST_F(ConversionTest, TheBatchCaptionsFollowOnlyTheBatchDirection) {
    Type(File("track.wav"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 antes de convertirlo"));
    // rbBatchToMp3 is checked: a click in the single group sets the batch captions from it.
    Click("rbSingleToSmp");
    EXPECT_EQ(Caption(*window, "btnBatchConvert"), S("Convertir a .mp3"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 resultante."));
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), S("Convertir"));

    Click("rbBatchToSmp");
    EXPECT_EQ(Caption(*window, "btnBatchConvert"), S("Convertir a .smp"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 antes de convertirlo"));

    // Neither batch direction chosen.
    for (const char* name : {"rbBatchToMp3", "rbBatchToSmp"}) {
        Control<QRadioButton>(name)->setAutoExclusive(false);
        Control<QRadioButton>(name)->setChecked(false);
    }
    Click("rbSingleToMp3");
    EXPECT_EQ(Caption(*window, "btnBatchConvert"), S("Convertir"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 antes de convertirlo"));

    // The file name sets the option's caption again.
    Type(File("b.SMP"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 resultante."));

    // Clicking a button that is checked already runs no handler: the file name's caption stays.
    Click("rbSingleToMp3");
    EXPECT_EQ(Caption(*window, "chkNormalizar"), S("Normalizar mp3 resultante."));
}

TEST_F(ConversionTest, TheOptionLevelsTheMp3SideBeforeOrAfterTheCopy) {
    WriteStandInGainProgram(File("mp3gain"));
    window = Start();
    auto* option = Control<QCheckBox>("chkNormalizar");
    ASSERT_FALSE(option->isHidden());
    const QByteArray original = Sample("level");
    const struct {
        const char* source;
        const char* dest;
        bool toSmp;
        bool option;
        QByteArray sourceAfter;
        QByteArray destAfter;
    } cases[] = {
        {"a.Mp3", "a.smp", true, true, Levelled(original), Transformed(Levelled(original), true)},
        {"b.smp", "b.MP3", false, true, original, Levelled(Transformed(original, false))},
        {"c.mp3", "c.smp", true, false, original, Transformed(original, true)},
        {"d.smp", "d.mp3", false, false, original, Transformed(original, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        WriteAll(File(c.source), original);
        option->setChecked(c.option);
        Control<QRadioButton>(c.toSmp ? "rbSingleToSmp" : "rbSingleToMp3")->setChecked(true);
        Type(File(c.source));
        dialogs.AnswerFile(File(c.dest));
        Click("btnConvertSingle");
        EXPECT_EQ(ReadAll(File(c.source)), c.sourceAfter);
        EXPECT_EQ(ReadAll(File(c.dest)), c.destAfter);
    }
    // The program was given private copies beside the files, never the files themselves.
    EXPECT_TRUE(QRegularExpression(
                    S("^\\./\\.tolvane-level-\\d+-[0-9a-z]+\\.Mp3\n\\./\\.tolvane-level-\\d+-[0-9a-z]+\\.MP3\n$"))
                    .match(QString::fromUtf8(ReadAll(File("mp3gain.log"))))
                    .hasMatch())
        << ReadAll(File("mp3gain.log")).toStdString();
}
