// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QTimer>

// Checks the window's fixed layout: one menu-bar entry whose menu holds exactly three actions in a
// set order, a timer already running at 100 ms, the level meter's settings and parent group, and
// the starting state of the two groups of direction buttons.
TEST_F(WindowTest, MenuTimerMeterAndDirections) {
    WriteSettings("spa.lan");
    const auto window = Start();
    auto* menuBar = Control<QMenuBar>(*window, "MainMenu");
    ASSERT_EQ(menuBar->actions().size(), 1);
    auto* config = Control<QMenu>(*window, "mnuConfig");
    EXPECT_EQ(menuBar->actions()[0]->menu(), config);
    ASSERT_EQ(config->actions().size(), 3);
    EXPECT_EQ(config->actions()[0]->objectName(), QStringLiteral("mnuChangeKey"));
    EXPECT_EQ(config->actions()[1]->objectName(), QStringLiteral("mnuChangelanguage"));
    EXPECT_EQ(config->actions()[2]->objectName(), QStringLiteral("mnuRekeyFolder"));

    auto* timer = Control<QTimer>(*window, "Timer");
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());

    // The meter is looked up as a plain QWidget and checked only through its meta-object, by class
    // name and named properties, so this test does not depend on the meter class's own interface.
    auto* meter = Control<QWidget>(*window, "MzkLevel");
    EXPECT_STREQ(meter->metaObject()->className(), "TMzkLevel");
    EXPECT_EQ(meter->property("MaxValue").toInt(), 90);
    EXPECT_EQ(meter->property("MidLevelPercent").toInt(), 20);
    EXPECT_EQ(meter->property("HiLevelPercent").toInt(), 25);
    EXPECT_EQ(meter->parentWidget()->objectName(), QStringLiteral("gbSingleFile"));

    // Both groups start on the ".smp -> .mp3" direction.
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbSingleToMp3")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbBatchToMp3")->isChecked());
    // The two groups choose their directions apart.
    Control<QRadioButton>(*window, "rbSingleToSmp")->click();
    // Had all four radio buttons been auto-exclusive siblings under one parent, this click would
    // also have cleared rbBatchToMp3; the single group alone must switch.
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbBatchToMp3")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(*window, "rbSingleToMp3")->isChecked());
}

// Checks that each control takes its caption from its own language entry and from no other.
TEST_F(WindowTest, LoadingALanguageSetsExactlyTheCaptionsOfTheWindow) {
    // Every text its own: "T<entry>".
    TLanguage numbered;
    // Entry 12 becomes "T12", and so on, so a control that shows the wrong entry fails with a text
    // naming the entry it used.
    for (int entry = 0; entry < LanguageEntryCount; ++entry)
        numbered.Texts[entry] = u'T' + QString::number(entry);
    SaveLanguage(File("numbered.lan"), numbered);
    WriteSettings("numbered.lan");
    const auto window = Start();
    // The whole language is compared, so every entry must be loaded unchanged, not only those the
    // window shows.
    EXPECT_EQ(CurrentLanguage(), numbered);

    // The radio buttons of both groups share the DECRYPT and ENCRYPT entries, so one entry sets
    // two captions.
    const struct {
        const char* control;
        Text entry;
    } captions[] = {
        {"gbSingleFile", Text::gbSingleFile_CAPTION},
        {"btnConvertSingle", Text::btnConvertSingle_CAPTION},
        {"lblSOrigen", Text::lblSOrigen_CAPTION},
        {"gbConvertBatch", Text::gbConvertBatch_CAPTION},
        {"lblBOrigen", Text::lblBOrigen_CAPTION},
        {"rbBatchToMp3", Text::DECRYPT},
        {"rbBatchToSmp", Text::ENCRYPT},
        {"rbSingleToMp3", Text::DECRYPT},
        {"rbSingleToSmp", Text::ENCRYPT},
        {"btnBatchConvert", Text::btnBatchConvert_CAPTION},
        {"chkNormalizar", Text::chkNormalizar_CAPTION},
        {"mnuConfig", Text::mnuConfig_CAPTION},
        {"mnuChangeKey", Text::mnuChangeKey_CAPTION},
        {"mnuChangelanguage", Text::mnuChangelanguage_CAPTION},
        {"mnuRekeyFolder", Text::mnuRekeyFolder_CAPTION},
    };
    EXPECT_EQ(window->windowTitle(), numbered[Text::frmTolvane_CAPTION]);
    for (const auto& caption : captions)
        EXPECT_EQ(Caption(*window, caption.control), numbered[caption.entry]) << caption.control;
    // Even with every entry filled, the play button and the file edit stay empty, so no language
    // entry writes to them.
    EXPECT_EQ(Caption(*window, "btnPlay"), QString());
    EXPECT_EQ(Control<QLineEdit>(*window, "edFileName")->text(), QString());

    // The Spanish defaults.
    WriteSettings("spa.lan");
    // A second window, started after the settings are rewritten, reads them afresh and shows the
    // Spanish texts.
    const auto spanish = Start();
    EXPECT_EQ(Caption(*spanish, "rbSingleToMp3"), QStringLiteral("Desencriptar (.smp -> .mp3)"));
    EXPECT_EQ(Caption(*spanish, "rbBatchToMp3"), QStringLiteral("Desencriptar (.smp -> .mp3)"));
    EXPECT_EQ(Caption(*spanish, "rbSingleToSmp"), QStringLiteral("Encriptar (.mp3 -> .smp)"));
    EXPECT_EQ(Caption(*spanish, "rbBatchToSmp"), QStringLiteral("Encriptar (.mp3 -> .smp)"));
    EXPECT_EQ(Caption(*spanish, "mnuChangeKey"), QStringLiteral("Cambiar clave de encriptación"));
}

// Checks the language menu: a cancelled dialog or a missing file leaves the settings bytes, the
// loaded language and the title as they were, and a real file takes effect at once.
TEST_F(WindowTest, TheLanguageMenuChangesNothingOnCancelOrAMissingFile) {
    WriteSettings("spa.lan");
    const auto window = Start();
    const QByteArray settings = Settings();
    auto* menuItem = Control<QAction>(*window, "mnuChangelanguage");

    dialogs.AnswerFile(std::nullopt);
    menuItem->trigger();
    dialogs.AnswerFile(File("missing.lan"));
    menuItem->trigger();
    EXPECT_EQ(Settings(), settings);
    EXPECT_EQ(CurrentLanguage(), Defaults());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));

    // This file sets only two entries; the settings record it by bare name, "eng.lan", although
    // the dialog answered with a full path.
    WriteAll(File("eng.lan"), "[frmTolvane]\r\nCAPTION=Converter\r\n[MESSAGES]\r\nCONVERT=Convert\r\n");
    dialogs.AnswerFile(File("eng.lan"));
    menuItem->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Converter"));
    EXPECT_EQ(CurrentLanguage()[Text::CONVERT], QStringLiteral("Convert"));
    EXPECT_TRUE(Settings().endsWith("FILE=eng.lan\r\n"));

    // Each opening starts in the program's folder and offers the file chosen last.
    ASSERT_EQ(dialogs.History().size(), 3u);
    // The third opening offers the full path of missing.lan: a choice that failed to load still
    // counts as the last file chosen.
    EXPECT_EQ(dialogs.History()[0].request.initialFileName, QStringLiteral("spa.lan"));
    EXPECT_EQ(dialogs.History()[2].request.initialFileName, File("missing.lan"));
    for (const auto& shown : dialogs.History())
        EXPECT_EQ(shown.request.initialFolder, folder.Path());
}

// Checks the browse buttons of the two edits: a chosen path fills its edit, a cancel keeps the old
// text, and each dialog opens from what the edit holds.
TEST_F(WindowTest, TheEditsBrowseThroughTheDialogs) {
    WriteSettings("spa.lan");
    const auto window = Start();
    auto* fileName = Control<QLineEdit>(*window, "edFileName");
    auto* dirname = Control<QLineEdit>(*window, "edDirname");

    const QString chosen = QStringLiteral("/music/a song.smp");
    dialogs.AnswerFile(chosen);
    Control<QToolButton>(*window, "edFileNameBrowse")->click();
    EXPECT_EQ(fileName->text(), chosen);
    dialogs.AnswerFile(std::nullopt);
    Control<QToolButton>(*window, "edFileNameBrowse")->click();
    EXPECT_EQ(fileName->text(), chosen);
    ASSERT_EQ(dialogs.History().size(), 2u);
    // Pairs of description and pattern, separated by "|", with several patterns joined by ";".
    EXPECT_EQ(dialogs.History()[0].request.filter,
              QStringLiteral("Archivos soportados (.smp y .mp3)|*.smp;*.mp3|Archivos .mp3|*.mp3|Archivos .smp|*.smp"));
    // The edit's "/music/a song.smp" is split into the folder "/music" and the name "a song.smp"
    // for the next opening.
    EXPECT_EQ(dialogs.History()[1].request.initialFolder, QStringLiteral("/music"));
    EXPECT_EQ(dialogs.History()[1].request.initialFileName, QStringLiteral("a song.smp"));

    dirname->setText(folder.Path());
    dialogs.AnswerFolder(QStringLiteral("/music"));
    Control<QToolButton>(*window, "edDirnameBrowse")->click();
    EXPECT_EQ(dirname->text(), QStringLiteral("/music"));
    EXPECT_EQ(dialogs.History().back().request.initialFolder, folder.Path());
    // Typing in the folder edit is completed from the file system.
    ASSERT_NE(dirname->completer(), nullptr);
    EXPECT_NE(qobject_cast<QFileSystemModel*>(dirname->completer()->model()), nullptr);
}
