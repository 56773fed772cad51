// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"
#include "CliOptions.h"
#include "FileConverter.h"

#include <QHash>
#include <vector>

// What convert and batch share: the direction option, and whatever acts on each converted file.

// --to smp|mp3: the target extension (".smp" or ".mp3"), or empty when the option is absent.
QString TargetOption(const CliOptions& options);

// The options of convert and batch beyond --to: options acting on each file go here.
std::vector<OptionSpec> ConversionOptions();

// The files of a conversion whose MP3 side does not look like MP3, one line each:
// "<file>: the result does not look like MP3; was it scrambled with another key?" (unscrambling,
// followed by the FittingKeyNote of the source) or
// "<file>: the source does not look like MP3; is it already scrambled?" (scrambling). Such a file is
// still converted; with --strict it is refused instead: RefusedFile is raised before anything is
// written for it. The lines follow the order of the sources given, whatever the order of the checks.
class NotMp3Files {
public:
    class RefusedFile : public AppError {
        using AppError::AppError;
    };

    NotMp3Files(const CliOptions& options, bool scramble, const QStringList& sources);

    // The converter's hook that notes such files.
    void Check(const QString& source, const QString& destination, bool looksLikeMp3);
    bool Strict() const { return m_strict; }
    const QStringList& Lines() const { return m_lines; }
    // "N files do not look like MP3." (with --strict: "... were not written"), for the end of a batch.
    QString CountLine() const;

private:
    bool m_strict;
    bool m_scramble;
    QHash<QString, qsizetype> m_order; // the place of each source
    std::vector<qsizetype> m_places;   // of the lines, ascending
    QStringList m_lines;
};

// Scrambling with a key that changes nothing (ChangesNothing) writes copies of the MP3 files: a
// warning says so before anything is written; with --strict the conversion is refused instead.
void CheckScrambleKey(const CliOptions& options, bool scramble);

// When another key than the one in force unscrambles the ".smp" file into MP3 (OtherFittingKey):
// " The key K does unscramble it into MP3. To use it: tolvane-cli WORDS --key K OPERANDS", else empty.
QString FittingKeyNote(const QString& smpFile, const QStringList& words, const QStringList& operands);

// What each conversion does with its copy: notMp3 notes the files that do not look like MP3.
ConvertHooks ConversionHooks(NotMp3Files& notMp3);
