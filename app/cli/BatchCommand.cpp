// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "BatchConversion.h"
#include "CliConversion.h"
#include "CliOutput.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Language.h"
#include "NormalizeOption.h"
#include "PathBytes.h"

#include <QScopeGuard>

namespace {
// How many existing destinations the refusal names before it counts the others.
constexpr qsizetype ShownExisting = 3;

// Steps run in a set order: usage and folder checks, then collecting the files, then refusing the
// batch. That refusal happens before any file is written, and conversion comes only after it. A
// refusal therefore leaves every destination untouched.
int Batch(const CliOptions& options) {
    // Operands(1, 1) raises UsageError unless exactly one operand is given, so index 0 always
    // exists here.
    const QString folder = options.Operands(1, 1)[0];
    const QString target = TargetOption(options);
    FailedFiles failed;
    // The levelling plan shares failed with the conversions below, so a file that fails to level
    // and a file that fails to convert both end in the same exit status.
    const LevellingPlan levelling = NormalizePlan(options, failed);
    const TLanguage& language = CurrentLanguage();
    if (target.isEmpty())
        throw UsageError(language[Text::CONVERTION_TYPE_NOT_SELECTED]);
    if (!IsExistingFolder(folder))
        throw AppError(AboutFile(folder, language[Text::SOURCE_DIR_NOT_FOUND]));
    // The direction picks the sources: --to smp scrambles the ".mp3" files of the folder, and --to
    // mp3 unscrambles the ".smp" ones.
    const bool scramble = target == u".smp";
    const QString sourceExtension = scramble ? QStringLiteral(".mp3") : QStringLiteral(".smp");

    // The handler is installed before the folder walk so that a signal during the collection is
    // seen by Interrupted() just below.
    InstallInterruptHandler();
    const QStringList files =
        CollectBatchFiles(folder, sourceExtension, options.Has(QStringLiteral("recursive")), [](const QString& path) {
            PrintError(AboutFile(path, Message(Text::CLI_SKIPPED_NOT_REGULAR)));
        });
    // A walk that a signal cut short found nothing for sure: the batch is cancelled.
    if (Interrupted())
        throw OperationInterrupted();
    if (files.isEmpty())
        throw AppError(FormatText(language[Text::FILES_OF_TYPE_NOT_FOUND], sourceExtension));
    CheckSharedDestinations(files);
    if (!options.Has(QStringLiteral("force"))) {
        // Without --force, one existing destination refuses the whole batch. At most ShownExisting
        // names are listed: five existing destinations give three names followed by the text for
        // the others.
        if (const QStringList existing = ExistingDestinations(files); !existing.isEmpty())
            throw AppError(Message(Text::CLI_DESTINATIONS_EXIST,
                                   {NamesList(existing, ShownExisting, language[Text::CLI_AND_MORE])}));
    }
    // This comes after every file check, so with --strict a key that changes nothing refuses the
    // batch only once there is something to convert.
    CheckScrambleKey(options, scramble);
    // notMp3 gets the full list of sources so that its lines keep the order of files, whatever
    // order the conversions finish in.
    NotMp3Files notMp3(options, scramble, files);
    const ConvertHooks hooks = ConversionHooks(notMp3);
    BatchOutcome outcome = BatchOutcome::Completed;
    {
        // Told once the progress lines are gone, also when an error or a signal ends the batch.
        const auto tellNotMp3 = qScopeGuard([&notMp3] {
            for (const QString& line : notMp3.Lines())
                PrintError(line);
            // The count line comes only after at least one noted file.
            if (!notMp3.Lines().isEmpty())
                PrintError(notMp3.CountLine());
        });
        outcome = ConvertBatch(
            files,
            [&](const QString& source, const QString& destination) {
                // A file refused under --strict or failing with an AppError ends only its own
                // conversion. Any other exception leaves the callback.
                try {
                    ConvertFileCore(source, destination, scramble, hooks);
                } catch (const NotMp3Files::RefusedFile&) {
                    // Noted; the batch goes on with the next file.
                } catch (const AppError& error) {
                    // Told; the batch goes on with the next file and ends with an error.
                    failed.Note(source, error);
                }
            },
            levelling);
    }
    // The noted files have already been printed by the guard before a cancellation is raised.
    if (outcome == BatchOutcome::Cancelled)
        throw OperationInterrupted();
    if (!options.Has(QStringLiteral("quiet")))
        PrintMessage(language[Text::CONVERSION_ENDED]);
    // With --strict, any not-MP3 file (each one was refused) gives ExitError even when no file
    // failed; otherwise failed alone decides the status.
    return notMp3.Strict() && !notMp3.Lines().isEmpty() ? ExitError : failed.ExitStatus();
}
} // namespace

// The batch takes the shared conversion options plus --recursive, --force and the jobs option.
CliCommand BatchCommand() {
    std::vector<OptionSpec> options = ConversionOptions();
    options.push_back({QStringLiteral("recursive"), {}, QStringLiteral("take the files of the subfolders too")});
    options.push_back({QStringLiteral("force"), {}, QStringLiteral("replace existing destinations")});
    options.push_back(JobsOptionSpec());
    return {QStringLiteral("batch"),
            QStringLiteral("--to smp|mp3 [--recursive] [--force] [--normalize [--jobs N]] [--strict] DIR"),
            QStringLiteral("Converts every .mp3 (--to smp) or .smp (--to mp3) file in DIR into the same name with "
                           "the other extension. Existing files of those names are replaced only with --force. "
                           "With --normalize several files are levelled at once. Ctrl-C stops at once: the file "
                           "being converted is left as it was, levellings under way are abandoned and their files "
                           "left as they were. A file that cannot be converted or levelled is named and the batch "
                           "goes on; the exit status is then 1. At the end, one line names each file whose MP3 side "
                           "does not look like MP3."),
            std::move(options), Batch};
}
