// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rekeying.h"

#include "AppError.h"
#include "BatchConversion.h"
#include "FileConverter.h"
#include "Language.h"
#include "Mp3FileProbe.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

namespace {
QString AboutFile(const QString& file, Text reason) {
    return file + QStringLiteral(": ") + MessageText(reason);
}
} // namespace

// Checks the target key first, so a file that reads as a clear MP3 under both keys counts as
// already done and is never re-scrambled; only then must it read as a clear MP3 under the source
// key. The probe lives in its own block, so it is destroyed before RescrambleFileCore rewrites the
// file.
RekeyOutcome RekeyFile(const QString& path, const TAlgorithm& from, const TAlgorithm& to) {
    {
        Mp3FileProbe probe(path);
        // Only a clear "MP3" counts as fitting: a file too short or damaged to tell is left alone.
        if (probe.Verdict(to) == Mp3Verdict::Mp3)
            return RekeyOutcome::AlreadyDone;
        if (probe.Verdict(from) != Mp3Verdict::Mp3)
            return RekeyOutcome::NotFitting;
    }
    RescrambleFileCore(path, from, to);
    return RekeyOutcome::Rescrambled;
}

// A path that is not a regular file counts as failed and gets its own line in the report.
void RekeyTally::Skip(const QString& path) {
    lines.append(AboutFile(path, Text::CLI_SKIPPED_NOT_REGULAR));
    ++failed;
}

QString RekeyTally::Summary() const {
    return FormatText(MessageText(Text::CLI_REKEY_SUMMARY), {QString::number(rescrambled), QString::number(alreadyDone),
                                                             QString::number(notFitting), QString::number(failed)});
}

// Only files ending in .smp are gathered; every path the collector reports as skipped is passed to
// tally.Skip, so it adds to the failed count.
QStringList CollectRekeyFiles(const QString& folder, bool recursive, RekeyTally& tally) {
    return CollectBatchFiles(folder, QStringLiteral(".smp"), recursive,
                             [&tally](const QString& path) { tally.Skip(path); });
}

// Returns false only when the user cancels; application shutdown throws instead, and the files
// already handled stay counted in the tally.
bool RekeyFiles(const QStringList& files, const TAlgorithm& from, const TAlgorithm& to, RekeyTally& tally,
                bool showCancel) {
    const TLanguage& language = CurrentLanguage();
    ProgressLevel level(int(files.size()), language[Text::CONVERTING_FILES], 3, language[Text::PLEASE_WAIT],
                        showCancel);
    for (const QString& file : files) {
        // A file the keys are only probed for never reaches a conversion's own stop.
        if (ApplicationTerminating())
            throw OperationInterrupted();
        if (ProgressCancelled())
            return false;
        // An AppError from one file is caught here, so it fails only that file.
        try {
            switch (RekeyFile(file, from, to)) {
            case RekeyOutcome::Rescrambled:
                ++tally.rescrambled;
                break;
            case RekeyOutcome::AlreadyDone:
                ++tally.alreadyDone;
                break;
            case RekeyOutcome::NotFitting:
                ++tally.notFitting;
                tally.lines.append(AboutFile(file, Text::CLI_REKEY_NOT_FITTING));
                break;
            }
        } catch (const AppError& error) {
            // The file is left as it was; the others are still re-scrambled.
            ++tally.failed;
            tally.lines.append(MessageOf(error));
        }
        // The progress steps once per file, whatever its outcome, so it matches the count given to
        // ProgressLevel.
        level.Step();
    }
    return true;
}
