// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command of the main window: every file of one type directly in a folder.
#include "BatchConversion.h"
#include "Codec.h"
#include "CommandSupport.h"
#include "KeySearch.h"
#include "Language.h"
#include "PathBytes.h"
#include "TargetExtension.h"
#include "TolvaneFrm.h"
#include "mzkUtilsWalker.h"
#include "ui_TolvaneFrm.h"

#include <QScopeGuard>
#include <QThread>
#include <algorithm>

void TfrmTolvane::btnBatchConvertClick() {
    const DisabledWhileRunning disabled(*this);
    if (!KeyReady())
        return;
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
    const bool scramble = ui->rbBatchToSmp->isChecked();
    BatchOutcome outcome = BatchOutcome::Completed;
    QStringList notMp3; // the sources whose MP3 side does not look like MP3
    {
        BatchFiles.emplace();
        const auto freeFiles = qScopeGuard([this] { BatchFiles.reset(); });
        for (const QString& path : CollectBatchFiles(dir, sourceExtension, false))
            AddBatchFile(path);
        if (BatchFiles->isEmpty()) {
            ShowMessage(Dialogs::Icon::Error, FormatText(language[Text::FILES_OF_TYPE_NOT_FOUND], sourceExtension));
            return;
        }
        // Asked only when there is something to replace.
        const qsizetype existing = ExistingDestinations(*BatchFiles).size();
        if (existing > 0) {
            const QString target = TargetExtension(sourceExtension);
            const QString count = FormatText(language[Text::REPLACE_FILES_COUNT], {QString::number(existing), target});
            if (!Confirmed(WithLevellingNote(count + QStringLiteral("\r\n") +
                                                 FormatText(language[Text::REPLACE_FILES_WARNING], target),
                                             scramble)))
                return;
        }
        outcome = ConvertBatch(
            *BatchFiles,
            [this, scramble, &notMp3](const QString& source, const QString& dest) {
                if (!ConvertWithoutLevelling(source, dest, scramble))
                    notMp3.append(source);
            },
            Levelling(std::max(1, QThread::idealThreadCount())));
    }
    // One box at the end; files that cannot be MP3 make it a warning that counts them (and names a kept
    // key that unscrambles one of them into MP3), and so does a key that changes nothing.
    QString warnings =
        notMp3.isEmpty()
            ? QString()
            : QStringLiteral("\r\n") + FormatText(language[scramble ? Text::NOT_MP3_SOURCES : Text::NOT_MP3_RESULTS],
                                                  QString::number(notMp3.size()));
    for (const QString& source : scramble ? QStringList() : notMp3) {
        if (const QString fits = OtherFittingKeyText(source, *Algorithm()); !fits.isEmpty()) {
            warnings += QStringLiteral("\r\n") + PathForDisplay(source) + QStringLiteral(": ") + fits;
            break;
        }
    }
    if (scramble && ChangesNothing(*Algorithm()))
        warnings += QStringLiteral("\r\n") + language[Text::KEY_CHANGES_NOTHING];
    if (outcome == BatchOutcome::Cancelled)
        ShowMessage(Dialogs::Icon::Warning, language[Text::CONVERTION_CANCELLED] + warnings);
    else
        ShowMessage(warnings.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Warning,
                    language[Text::CONVERSION_ENDED] + warnings);
}

void TfrmTolvane::AddBatchFile(const QString& path) {
    BatchFiles->append(path);
}
