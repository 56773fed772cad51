// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "CliOutput.h"
#include "CliSetup.h"
#include "Codec.h"
#include "Commands.h"
#include "Interrupt.h"
#include "KeyFile.h"
#include "Language.h"
#include "PathBytes.h"
#include "Rekeying.h"

#include <limits>

namespace {
const QString FromOption = QStringLiteral("from");
const QString ToOption = QStringLiteral("to");

// --from FILE, else the newest kept key (the last that "key --list" shows).
TAlgorithm OldKey(const CliOptions& options) {
    if (options.Has(FromOption))
        return ReadKeyOption(options.Value(FromOption));
    const std::vector<KeptKey> kept = KeptKeys();
    if (kept.empty())
        throw AppError(Message(Text::CLI_NO_KEPT_KEY, {PathForDisplay(KeptKeysFolder())}));
    return ReadKeptKey(kept.back().path);
}

// --to FILE, else the key in force.
TAlgorithm NewKey(const CliOptions& options) {
    return options.Has(ToOption) ? ReadKeyOption(options.Value(ToOption)) : *Algorithm();
}

// The files to re-scramble: a folder gives its ".smp" files (with recursive, at any depth, as batch
// takes them), anything else is taken as a file. Entries that are no file are noted as failed.
QStringList CollectFiles(const QStringList& paths, bool recursive, RekeyTally& tally) {
    QStringList files;
    for (const QString& path : paths) {
        if (IsExistingFolder(path))
            files += CollectRekeyFiles(path, recursive, tally);
        else if (PathExists(path) && !IsExistingFile(path))
            tally.Skip(path);
        else
            files.append(path);
    }
    return files;
}

int Rekey(const CliOptions& options) {
    const QStringList& paths = options.Operands(1, std::numeric_limits<qsizetype>::max());
    const TAlgorithm from = OldKey(options);
    const TAlgorithm to = NewKey(options);
    InstallInterruptHandler();
    RekeyTally tally;
    const auto tell = [&tally, &options] {
        for (const QString& line : tally.lines)
            PrintError(line);
        if (!options.Has(QStringLiteral("quiet")))
            PrintMessage(tally.Summary());
    };
    try {
        const QStringList files = CollectFiles(paths, options.Has(QStringLiteral("recursive")), tally);
        // A walk that a signal cut short found nothing for sure.
        if (Interrupted())
            throw OperationInterrupted();
        RekeyFiles(files, from, to, tally, false);
    } catch (const OperationInterrupted&) {
        // What was done until the signal is told too.
        tell();
        throw;
    }
    tell();
    return tally.failed > 0 || tally.notFitting > 0 ? ExitError : ExitSuccess;
}
} // namespace

CliCommand RekeyCommand() {
    return {QStringLiteral("rekey"),
            QStringLiteral("[--from OLD.key] [--to NEW.key] [--recursive] PATH..."),
            QStringLiteral("Re-scrambles .smp files made with the old key (--from; default: the newest kept key, the "
                           "last one 'key --list' shows) with the new key (--to; default: the key in force), in "
                           "place and in one pass: the plain audio never reaches the disk, and each file is replaced "
                           "whole, as 'convert --force' replaces. A folder gives the .smp files directly in it "
                           "(--recursive: at any depth). A file the new key fits already is skipped, one the old key "
                           "does not fit is left alone and named. Ctrl-C stops at once, the file under way left as it "
                           "was. A summary ends the run; exit status 1 when a file failed or did not fit."),
            {{FromOption, QStringLiteral("FILE"), QStringLiteral("the key the files are scrambled with")},
             {ToOption, QStringLiteral("FILE"), QStringLiteral("the key to scramble them with")},
             {QStringLiteral("recursive"), {}, QStringLiteral("take the files of the subfolders too")}},
            Rekey};
}
