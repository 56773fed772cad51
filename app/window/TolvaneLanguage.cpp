// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's language: its captions from a language file, and the language chooser.
#include "Language.h"
#include "PathBytes.h"
#include "ProgramFolder.h"
#include "QtTranslation.h"
#include "StartLanguage.h"
#include "TolvaneFrm.h"
#include "ui_TolvaneFrm.h"

// Reads the file into the caller's table, switches Qt's own texts by the same file name, then
// shows the captions. If reading raises, neither Qt's texts nor the captions change.
// CurrentLanguage is not set here: ChooseLanguage and FormCreate assign it only after this
// returns.
void TfrmTolvane::LoadLanguage(const QString& fileName, TLanguage& language) {
    ReadLanguageFile(fileName, language);
    UseQtTranslation(fileName);
    ShowLanguage(language);
}

// Both radio pairs take the same DECRYPT and ENCRYPT texts. FitWindow comes last because the new
// captions may need more room than the old ones.
void TfrmTolvane::ShowLanguage(const TLanguage& language) {
    setWindowTitle(language[Text::frmTolvane_CAPTION]);
    ui->gbSingleFile->setTitle(language[Text::gbSingleFile_CAPTION]);
    ui->btnConvertSingle->setText(language[Text::btnConvertSingle_CAPTION]);
    ui->lblSOrigen->setText(language[Text::lblSOrigen_CAPTION]);
    ui->gbConvertBatch->setTitle(language[Text::gbConvertBatch_CAPTION]);
    ui->lblBOrigen->setText(language[Text::lblBOrigen_CAPTION]);
    ui->rbBatchToMp3->setText(language[Text::DECRYPT]);
    ui->rbBatchToSmp->setText(language[Text::ENCRYPT]);
    ui->rbSingleToMp3->setText(language[Text::DECRYPT]);
    ui->rbSingleToSmp->setText(language[Text::ENCRYPT]);
    ui->btnBatchConvert->setText(language[Text::btnBatchConvert_CAPTION]);
    ui->chkNormalizar->setText(language[Text::chkNormalizar_CAPTION]);
    ui->mnuConfig->setTitle(language[Text::mnuConfig_CAPTION]);
    ui->mnuChangeKey->setText(language[Text::mnuChangeKey_CAPTION]);
    ui->mnuChangelanguage->setText(language[Text::mnuChangelanguage_CAPTION]);
    ui->mnuRekeyFolder->setText(language[Text::mnuRekeyFolder_CAPTION]);
    SetHints(language);
    FitWindow();
}

// The title and filter are rebuilt on each call from the message texts, so they follow the
// language in use. The folder is reset to the user's folder each time; the file name offered is
// kept between calls.
void TfrmTolvane::ChooseLanguage() {
    OpenDialog.title = MessageText(Text::CHOOSE_LANGUAGE);
    OpenDialog.filter = MessageText(Text::FILTER_LANGUAGE_FILES) + QStringLiteral("|*.lan");
    OpenDialog.initialFolder = UserFolder();
    const std::optional<QString> chosen = TheDialogs().OpenFile(OpenDialog);
    if (chosen)
        OpenDialog.initialFileName = *chosen; // offered again at the next use
    // A cancel, or a chosen file that no longer exists, records nothing and keeps the language in
    // use. Only an empty CurrentLanguage falls back to the built-in texts.
    if (!chosen || !IsExistingFile(*chosen)) {
        // Without a language yet, the built-in one throughout, not the form's captions beside its texts.
        if (CurrentLanguage() == TLanguage())
            UseBuiltInLanguage();
        return;
    }
    // The choice is recorded before loading. A load that raises goes to the caller, and
    // CurrentLanguage is assigned only after a complete load.
    RecordLanguage(*chosen);
    TLanguage language;
    LoadLanguage(*chosen, language);
    CurrentLanguage() = language;
}

// Qt's own texts are picked by the name "spa.lan", to match the built-in texts. Setting
// CurrentLanguage as well means a later cancelled ChooseLanguage no longer sees an empty language
// and keeps these.
void TfrmTolvane::UseBuiltInLanguage() {
    TLanguage language;
    GetDefaultLanguage(language);
    UseQtTranslation(QStringLiteral("spa.lan"));
    ShowLanguage(language);
    CurrentLanguage() = language;
}

// The menu just reopens the chooser; a cancel there keeps whatever language is loaded.
void TfrmTolvane::mnuChangelanguageClick() {
    ChooseLanguage();
}
