#include "BatchConversion.h"

#include "Language.h"
#include "TargetExtension.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

QStringList CollectBatchFiles(const QString& folder, const QString& sourceExtension, bool recurse) {
    QStringList files;
    WalkDirectory(
        folder, sourceExtension, recurse, [&files](const QString& path) { files.append(path); }, nullptr,
        QStringLiteral("*.*"), {}, nullptr);
    return files;
}

BatchOutcome ConvertBatch(const QStringList& files, const ConvertBatchFile& convert) {
    bool cancelled = ProgressCancelled();
    if (!cancelled) {
        const TLanguage& language = CurrentLanguage();
        ProgressLevel level(int(files.size()), language[Text::CONVERTING_FILES], 3, language[Text::PLEASE_WAIT], true);
        for (const QString& source : files) {
            // A cancel seen before any file ends the batch as cancelled, not as finished.
            if (ProgressCancelled()) {
                cancelled = true;
                break;
            }
            convert(source, TargetFileName(source));
            level.Step();
            cancelled = ProgressCancelled();
        }
    }
    return cancelled ? BatchOutcome::Cancelled : BatchOutcome::Completed;
}
