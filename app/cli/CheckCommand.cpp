// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppError.h"
#include "CliOutput.h"
#include "CliSetup.h"
#include "Codec.h"
#include "Commands.h"
#include "FileNames.h"
#include "KeyFile.h"
#include "KeySearch.h"
#include "Mp3FileProbe.h"
#include "PathBytes.h"

#include <limits>
#include <optional>

namespace {
const QString KeyOption = QStringLiteral("key");

// The key files to try: those given with --key, else the key in force.
std::vector<NamedKey> KeysToTry(const CliOptions& options) {
    std::vector<NamedKey> keys;
    for (const QString& keyFile : options.Values(KeyOption))
        keys.push_back({keyFile, ReadKeyOption(keyFile)});
    if (keys.empty())
        keys.push_back({KeyFilePath(), *Algorithm()});
    return keys;
}

Text VerdictText(Mp3Verdict verdict) {
    switch (verdict) {
    case Mp3Verdict::Mp3:
        return Text::CLI_LOOKS_LIKE_MP3;
    case Mp3Verdict::CannotTell:
        return Text::CLI_CANNOT_TELL_MP3;
    case Mp3Verdict::NotMp3:
        break;
    }
    return Text::CLI_DOES_NOT_LOOK_LIKE_MP3;
}

// The file's line, and whether it passes: a ".smp" file passes when a key unscrambles it into MP3 or
// it cannot be told whether one does. The kept keys are tried when none of the others does, and
// read once, when first needed.
std::pair<QString, bool> CheckFile(const QString& path, const std::vector<NamedKey>& keys,
                                   std::optional<std::vector<NamedKey>>& keptKeys) {
    Mp3FileProbe probe(path);
    QString line = AboutFile(path, Message(VerdictText(probe.Verdict())));
    if (!IsSmpName(path))
        return {line, true};
    FittingKeys fitting(probe, keys);
    if (fitting.None()) {
        if (!keptKeys)
            keptKeys = ReadKeptKeys();
        fitting = FittingKeys(probe, *keptKeys);
    }
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (!fitting.fit.isEmpty())
        parts.append(Message(Text::CLI_KEYS_FIT, {fitting.fit.join(separator)}));
    if (!fitting.cannotTell.isEmpty())
        parts.append(Message(Text::CLI_KEYS_CANNOT_TELL, {fitting.cannotTell.join(separator)}));
    if (parts.isEmpty())
        parts.append(Message(Text::CLI_NO_KEY_FITS));
    line += QStringLiteral("; ") + parts.join(QStringLiteral("; "));
    return {line, !fitting.None()};
}

int Check(const CliOptions& options) {
    const QStringList& files = options.Operands(1, std::numeric_limits<qsizetype>::max());
    const std::vector<NamedKey> keys = KeysToTry(options);
    std::optional<std::vector<NamedKey>> keptKeys;
    const bool quiet = options.Has(QStringLiteral("quiet"));
    bool allPass = true;
    for (const QString& path : files) {
        try {
            const auto [line, passes] = CheckFile(path, keys, keptKeys);
            allPass = allPass && passes;
            if (!quiet)
                PrintMessage(line);
        } catch (const AppError& error) {
            // A file that cannot be read fails; the others are still checked.
            PrintError(MessageOf(error));
            allPass = false;
        }
    }
    return allPass ? ExitSuccess : ExitError;
}
} // namespace

CliCommand CheckCommand() {
    return {
        QStringLiteral("check"),
        QStringLiteral("[--key FILE]... FILE..."),
        QStringLiteral("Tells for each file whether it looks like MP3 as it is and, for a \".smp\" file, which of "
                       "the key files (--key, any number of times; default: the key in force) unscramble it "
                       "into MP3; when none does, which of the keys kept when the key in force was replaced "
                       "does. A file too short or too damaged to tell is said so, with the keys it was tried "
                       "with, and passes. It checks the start of each file (tags, junk, the first frames) and eight "
                       "stretches spread over the rest, every frame there in full. Exit status 1 when a \".smp\" "
                       "file has no fitting key or a file cannot be read."),
        {},
        Check};
}
