// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "CliConversion.h"
#include "CliOutput.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Language.h"
#include "NormalizeOption.h"
#include "PathBytes.h"
#include "Syncing.h"

namespace {
const QString DeleteOption = QStringLiteral("delete");
const QString DryRunOption = QStringLiteral("dry-run");
const QString ForceOption = QStringLiteral("force");

// What a dry run prints: a line for each file to convert or remove, and the counts.
void PrintPlan(const SyncRequest& request, const SyncPlan& plan) {
    // A dry run prints on standard output: one line per conversion, naming source and target, then
    // one line per removal.
    for (const SyncFile& file : plan.conversions)
        PrintMessage(AboutFile(SyncSourcePath(request, file),
                               Message(Text::CLI_SYNC_WOULD_MAKE, {SyncTargetPath(request, file)})));
    for (const QString& target : plan.removals)
        PrintMessage(AboutFile(target, Message(Text::CLI_SYNC_WOULD_DELETE)));
    // The counts are, in order, the conversions, the files already up to date, and the removals.
    PrintMessage(
        Message(Text::CLI_SYNC_PLAN_SUMMARY, {QString::number(qsizetype(plan.conversions.size())),
                                              QString::number(plan.upToDate), QString::number(plan.removals.size())}));
}

int Sync(const CliOptions& options) {
    const QStringList operands = options.Operands(2, 2);
    // Anything other than ".mp3", including the default, scrambles.
    const QString target = TargetOption(options);
    // failed is made before the plan because the plan's callback refers to it. NormalizePlan may
    // throw UsageError for --jobs before any file is touched.
    FailedFiles failed;
    const LevellingPlan levelling = NormalizePlan(options, failed);
    const SyncRequest request{.source = operands[0],
                              .destination = operands[1],
                              .scramble = target != u".mp3",
                              .force = options.Has(ForceOption),
                              .removeOrphans = options.Has(DeleteOption),
                              .jobs = levelling.jobs,
                              .levelling = levelling};
    // Only the source is checked here; the destination is left to the sync itself.
    if (!IsExistingFolder(request.source))
        throw AppError(AboutFile(request.source, CurrentLanguage()[Text::SOURCE_DIR_NOT_FOUND]));

    InstallInterruptHandler();
    // Entries that are not regular files are printed on standard error but not noted in failed, so
    // they do not change the exit status.
    const SyncPlan plan = PlanSync(
        request, [](const QString& path) { PrintError(AboutFile(path, Message(Text::CLI_SKIPPED_NOT_REGULAR))); });
    // A walk that a signal cut short found nothing for sure.
    if (Interrupted())
        throw OperationInterrupted();
    // The dry run comes after planning: it walks both trees and then changes nothing.
    if (options.Has(DryRunOption)) {
        PrintPlan(request, plan);
        return ExitSuccess;
    }
    // Each failed file goes to failed, which prints it and turns the exit status to ExitError.
    const SyncResult result = CarryOutSync(
        request, plan, [&failed](const QString& file, const AppError& error) { failed.Note(file, error); });
    // The summary goes to standard output unless --quiet is given: converted, up to date, removed,
    // failed.
    if (!options.Has(QStringLiteral("quiet")))
        PrintMessage(
            Message(Text::CLI_SYNC_SUMMARY, {QString::number(result.converted), QString::number(plan.upToDate),
                                             QString::number(result.removed), QString::number(result.failed)}));
    // The status comes from failed, which also holds files reported by the levelling plan's
    // notLevelled callback.
    return failed.ExitStatus();
}
} // namespace

CliCommand SyncCommand() {
    return {
        QStringLiteral("sync"),
        QStringLiteral("[--to smp|mp3] [--normalize] [--jobs N] [--delete] [--dry-run] [--force] SRC DST"),
        QStringLiteral(
            "Keeps DST a converted copy of SRC: every .mp3 (--to smp, the default) or .smp (--to mp3) file at any "
            "depth under SRC is converted to the same place under DST with the other extension, folders made as "
            "needed. Only new and changed files are converted: a target with the size and modification time of "
            "its source is up to date. A file in DST records a fingerprint of the key (never the key); after a "
            "key change nothing is converted until the .smp files fit the key in force (rekey) or --force "
            "converts everything again. Killed at any moment and run again, it finishes the job. Ctrl-C stops at "
            "once, the files under way left as they were. A file that cannot be converted is named and the sync "
            "goes on; the exit status is then 1."),
        {{QStringLiteral("to"), QStringLiteral("smp|mp3"), QStringLiteral("the type to convert into (default: smp)")},
         NormalizeOptionSpec(),
         {QStringLiteral("jobs"), QStringLiteral("N"),
          QStringLiteral("convert (with --normalize: level) up to N files at once (default: the number of "
                         "processors)")},
         {DeleteOption, {}, QStringLiteral("remove files of DST that sync made from sources that are gone")},
         {DryRunOption, {}, QStringLiteral("print what would be done and change nothing")},
         {ForceOption, {}, QStringLiteral("convert every file again (after a key change)")}},
        Sync};
}
