// The batch command of the main window: every file of one type directly in a folder.
#include "BatchConversion.h"
#include "CommandSupport.h"
#include "Language.h"
#include "PathBytes.h"
#include "TargetExtension.h"
#include "TolvaneFrm.h"
#include "mzkUtilsWalker.h"
#include "ui_TolvaneFrm.h"

#include <QScopeGuard>

void TfrmTolvane::btnBatchConvertClick() {
    const DisabledWhileRunning disabled(*this);
    const TLanguage& language = CurrentLanguage();
    // The folder edit completes names as Qt shows them: the folder is found by its true bytes.
    const QString dir = PathFromQtName(ui->edDirname->text());
    if (!IsExistingFolder(dir)) {
        ShowMessage(Dialogs::Icon::Error, language[Text::SOURCE_DIR_NOT_FOUND]);
        return;
    }
    if (!ui->rbBatchToMp3->isChecked() && !ui->rbBatchToSmp->isChecked()) {
        ShowMessage(Dialogs::Icon::Error, language[Text::CONVERTION_TYPE_NOT_SELECTED]);
        return;
    }
    const QString sourceExtension = ui->rbBatchToMp3->isChecked() ? QStringLiteral(".smp") : QStringLiteral(".mp3");
    if (!Confirmed(FormatText(language[Text::REPLACE_FILES_WARNING], TargetExtension(sourceExtension))))
        return;

    BatchOutcome outcome = BatchOutcome::Completed;
    {
        BatchFiles.emplace();
        const auto freeFiles = qScopeGuard([this] { BatchFiles.reset(); });
        WalkDirectory(
            dir, sourceExtension, false, [this](const QString& path) { AddBatchFile(path); }, nullptr,
            QStringLiteral("*.*"), {}, nullptr);
        if (BatchFiles->isEmpty()) {
            ShowMessage(Dialogs::Icon::Error, FormatText(language[Text::FILES_OF_TYPE_NOT_FOUND], sourceExtension));
            return;
        }
        outcome = ConvertBatch(*BatchFiles, [this](const QString& source, const QString& dest) {
            ConvertFile(source, dest, ui->rbBatchToSmp->isChecked());
        });
    }
    if (outcome == BatchOutcome::Cancelled)
        ShowMessage(Dialogs::Icon::Warning, language[Text::CONVERTION_CANCELLED]);
    else
        ShowMessage(Dialogs::Icon::Information, language[Text::CONVERSION_ENDED]);
}

void TfrmTolvane::AddBatchFile(const QString& path) {
    BatchFiles->append(path);
}
