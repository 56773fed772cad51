#include "AppError.h"
#include "BatchConversion.h"
#include "CliConversion.h"
#include "CliOutput.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Language.h"
#include "PathBytes.h"


namespace {
int Batch(const CliOptions& options) {
    const QString folder = options.Operands(1, 1)[0];
    const QString target = TargetOption(options);
    const TLanguage& language = CurrentLanguage();
    if (target.isEmpty())
        throw UsageError(language[Text::CONVERTION_TYPE_NOT_SELECTED]);
    if (!IsExistingFolder(folder))
        throw AppError(language[Text::SOURCE_DIR_NOT_FOUND]);
    const bool scramble = target == u".smp";
    const QString sourceExtension = scramble ? QStringLiteral(".mp3") : QStringLiteral(".smp");

    InstallInterruptHandler();
    const QStringList files = CollectBatchFiles(folder, sourceExtension, options.Has(QStringLiteral("recursive")));
    if (files.isEmpty())
        throw AppError(FormatText(language[Text::FILES_OF_TYPE_NOT_FOUND], sourceExtension));
    const ConvertHooks hooks = ConversionHooks(options);
    const BatchOutcome outcome = ConvertBatch(files, [&](const QString& source, const QString& destination) {
        ConvertFileCore(source, destination, scramble, hooks);
    });
    if (outcome == BatchOutcome::Cancelled) {
        PrintError(language[Text::CONVERTION_CANCELLED]);
        return ExitCancelled;
    }
    if (!options.Has(QStringLiteral("quiet")))
        PrintMessage(language[Text::CONVERSION_ENDED]);
    return ExitSuccess;
}
} // namespace

CliCommand BatchCommand() {
    std::vector<OptionSpec> options = ConversionOptions();
    options.push_back({QStringLiteral("recursive"), {}, QStringLiteral("take the files of the subfolders too")});
    return {QStringLiteral("batch"), QStringLiteral("--to smp|mp3 [--recursive] [--normalize] DIR"),
            QStringLiteral("Converts every .mp3 (--to smp) or .smp (--to mp3) file in DIR into the same name with "
                           "the other extension, replacing files of that name. Ctrl-C stops after the current file."),
            std::move(options), Batch};
}
