// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "CliConversion.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FileNames.h"
#include "Interrupt.h"
#include "Language.h"
#include "NormalizeOption.h"
#include "PathBytes.h"
#include "TargetExtension.h"

namespace {
// The first sentence of the overwrite question: the refusal without --force.
QString DestinationExists() {
    // Only the part before the first CR LF of the overwrite prompt is used, with " (--force)"
    // appended.
    return CurrentLanguage()[Text::OVERWRITE_PROMPT].section(QStringLiteral("\r\n"), 0, 0) + u" (--force)";
}

int Convert(const CliOptions& options) {
    // Operands(1, 2) raises UsageError unless SRC or SRC DST is given.
    const QStringList& operands = options.Operands(1, 2);
    const QString& source = operands[0];
    // A folder is refused before the direction is worked out.
    if (IsExistingFolder(source))
        throw AppError(AboutFile(source, Message(Text::CLI_IS_A_FOLDER)));
    QString target = TargetOption(options);
    // Without --to, the direction comes from the source's name. When it cannot be told, the empty
    // target becomes a UsageError.
    if (target.isEmpty())
        target = TargetExtension(source);
    if (target.isEmpty())
        throw UsageError(AboutFile(source, CurrentLanguage()[Text::CONVERTION_TYPE_NOT_SELECTED]));
    if (!PathExists(source))
        throw AppError(AboutFile(source, CurrentLanguage()[Text::SELECTED_FILE_DONT_EXISTS]));
    // Without DST, the destination is ChangeFileExt of the source with the target extension.
    const QString destination = operands.size() > 1 ? operands[1] : ChangeFileExt(source, target);
    // An existing destination is refused before levelling is planned or anything is written.
    if (!options.Has(QStringLiteral("force")) && PathExists(destination))
        throw AppError(AboutFile(destination, DestinationExists()));

    FailedFiles failed;
    // Levelling failures go into failed, which gives the exit status at the end.
    const LevellingPlan levelling = NormalizePlan(options, failed);
    InstallInterruptHandler();
    const bool scramble = target == u".smp";
    NotMp3Files notMp3(options, scramble, {source});
    CheckScrambleKey(options, scramble);
    // A signal meanwhile ends the copy at its next chunk (OperationInterrupted, see Dispatch.cpp), and kills
    // a levelling under way (its file stays as it was).
    ConvertLevelled({{source, destination}}, levelling,
                    [&](std::size_t) { ConvertFileCore(source, destination, scramble, ConversionHooks(notMp3)); });
    // The noted line is printed after the conversion and any levelling have ended.
    for (const QString& line : notMp3.Lines())
        PrintError(line);
    // The noted lines are printed before a cancellation is raised.
    if (Interrupted())
        throw OperationInterrupted();
    // The exit status is an error when levelling or conversion recorded a failure.
    return failed.ExitStatus();
}
} // namespace

// convert takes the shared conversion options plus --force.
CliCommand ConvertCommand() {
    std::vector<OptionSpec> options = ConversionOptions();
    options.push_back({QStringLiteral("force"), {}, QStringLiteral("replace an existing destination")});
    return {QStringLiteral("convert"), QStringLiteral("[--to smp|mp3] [--force] [--normalize] [--strict] SRC [DST]"),
            QStringLiteral("Converts one file. The direction comes from --to, else from the source's extension; "
                           "DST defaults to the source with the target extension. A warning tells when the MP3 "
                           "side (the source, or the result) does not look like MP3."),
            std::move(options), Convert};
}
