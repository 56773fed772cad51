// SPDX-License-Identifier: GPL-3.0-or-later
// The single-file command of the main window, the captions that follow the chosen file and
// direction, and the conversion of one file that both commands use.
#include "Codec.h"
#include "CommandSupport.h"
#include "FileConverter.h"
#include "FileNames.h"
#include "KeySearch.h"
#include "Language.h"
#include "LevelledConversions.h"
#include "PathBytes.h"
#include "TargetExtension.h"
#include "TolvaneFrm.h"
#include "ui_TolvaneFrm.h"

namespace {
const QString Mp3Extension = QStringLiteral(".mp3");
const QString SmpExtension = QStringLiteral(".smp");

// "Convertir a <target>", or plain "Convertir" without a target.
QString ConvertCaption(const QString& target) {
    const TLanguage& language = CurrentLanguage();
    return target.isEmpty() ? language[Text::CONVERT] : FormatText(language[Text::CONVERT_TO], target);
}

// The option levels the MP3 that a conversion to ".mp3" writes, or else the MP3 that it reads.
QString NormalizeCaption(const QString& target) {
    return CurrentLanguage()[target == Mp3Extension ? Text::NORMALIZE_AFTER : Text::NORMALIZE_BEFORE];
}
} // namespace

bool TfrmTolvane::ConvertFile(const QString& source, const QString& dest, bool scramble) {
    bool looksLikeMp3 = true;
    bool converted = false;
    const BatchOutcome outcome = ConvertLevelled({{source, dest}}, Levelling(1), [&](std::size_t) {
        looksLikeMp3 = ConvertWithoutLevelling(source, dest, scramble);
        converted = true;
    });
    // Cancelled while the source was levelled: it is levelled, not converted.
    if (outcome == BatchOutcome::Cancelled && !converted)
        ShowMessage(Dialogs::Icon::Warning, CurrentLanguage()[Text::CONVERTION_CANCELLED]);
    return looksLikeMp3;
}

bool TfrmTolvane::ConvertWithoutLevelling(const QString& source, const QString& dest, bool scramble) {
    bool looksLikeMp3 = true;
    ConvertFileCore(source, dest, scramble,
                    {.mp3Side = [&looksLikeMp3](const QString&, const QString&, bool looks) { looksLikeMp3 = looks; }});
    return looksLikeMp3;
}

QString TfrmTolvane::WithLevellingNote(const QString& question, bool mp3Sources) const {
    if (!mp3Sources || !Levelling(1).enabled)
        return question;
    return CurrentLanguage()[Text::LEVELLING_REWRITES_SOURCES] + QStringLiteral("\r\n") + question;
}

LevellingPlan TfrmTolvane::Levelling(int jobs) const {
    return {.enabled = ui->chkNormalizar->isChecked(), .jobs = jobs, .interactive = true, .notLevelled = {}};
}

void TfrmTolvane::btnConvertSingleClick() {
    const DisabledWhileRunning disabled(*this);
    if (!KeyReady())
        return;
    const TLanguage& language = CurrentLanguage();
    const QString source = PathFromQtName(ui->edFileName->text());
    if (!IsExistingFile(source)) {
        ShowMessage(Dialogs::Icon::Error, language[Text::SELECTED_FILE_DONT_EXISTS]);
        return;
    }
    const QString target = TargetExtension(source);
    Dialogs::FileRequest request;
    request.title = FormatText(language[Text::CONVERT_TO], target);
    request.defaultExtension = target.mid(1);
    request.initialFileName = TargetFileName(source);
    // The dialog does not ask about an existing file: the question below does, once.
    const std::optional<QString> dest = TheDialogs().SaveFile(request);
    if (!dest)
        return;
    if (IsExistingFile(*dest) && !Confirmed(WithLevellingNote(language[Text::OVERWRITE_PROMPT], IsMp3Name(source))))
        return;
    // A name with a target converts in the direction that target implies, so the result's name never
    // promises the other direction; only other names follow the radio buttons. A result that cannot be
    // MP3 is only pointed out, naming a kept key that fits; so is a key that changes nothing.
    const bool scramble = ScrambleForName(source).value_or(ui->rbSingleToSmp->isChecked());
    QStringList warnings;
    if (!ConvertFile(source, *dest, scramble))
        warnings << (scramble
                         ? language[Text::NOT_MP3_SOURCE]
                         : QString(language[Text::NOT_MP3_RESULT] + u' ' + OtherFittingKeyText(source, *Algorithm()))
                               .trimmed());
    if (scramble && ChangesNothing(*Algorithm()))
        warnings << language[Text::KEY_CHANGES_NOTHING];
    if (!warnings.isEmpty())
        ShowMessage(Dialogs::Icon::Warning, warnings.join(QStringLiteral("\r\n")));
}

// A name with a target sets the single-file direction and holds it there (the buttons are disabled);
// the file name's captions are set last, after those that the radio buttons' handlers set.
void TfrmTolvane::edFileNameChange() {
    const QString name = ui->edFileName->text();
    const std::optional<bool> scramble = ScrambleForName(name);
    if (scramble)
        (*scramble ? ui->rbSingleToSmp : ui->rbSingleToMp3)->setChecked(true);
    ui->rbSingleToMp3->setEnabled(!scramble);
    ui->rbSingleToSmp->setEnabled(!scramble);
    SetTargetCaptions(*ui->btnConvertSingle, TargetExtension(name));
}

void TfrmTolvane::rbToMp3Click() {
    RefreshBatchCaptions();
}

void TfrmTolvane::rbToSmpClick() {
    RefreshBatchCaptions();
}

// Only the batch group's direction counts, also after a click in the single-file group.
void TfrmTolvane::RefreshBatchCaptions() {
    const QString target = ui->rbBatchToMp3->isChecked()   ? Mp3Extension
                           : ui->rbBatchToSmp->isChecked() ? SmpExtension
                                                           : QString();
    SetTargetCaptions(*ui->btnBatchConvert, target);
}

// The window is refitted only when a caption changes, not at every key typed into the file name.
void TfrmTolvane::SetTargetCaptions(QAbstractButton& convert, const QString& target) {
    const QString convertCaption = ConvertCaption(target);
    const QString normalizeCaption = NormalizeCaption(target);
    if (convert.text() == convertCaption && ui->chkNormalizar->text() == normalizeCaption)
        return;
    convert.setText(convertCaption);
    ui->chkNormalizar->setText(normalizeCaption);
    FitWindow();
}
