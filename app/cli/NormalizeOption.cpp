// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalizeOption.h"

#include "CliOutput.h"
#include "Commands.h"
#include "mzkAudioUtils.h"

#include <QThread>
#include <algorithm>

namespace {
const QString Name = QStringLiteral("normalize");
const QString Jobs = QStringLiteral("jobs");

// Without --jobs, the processor count is used, floored at 1.
int JobsFrom(const CliOptions& options) {
    if (!options.Has(Jobs))
        return std::max(1, QThread::idealThreadCount());
    bool isNumber = false;
    const int jobs = options.Value(Jobs).toInt(&isNumber);
    // "4" gives 4. "0", "-2", "four" or "2.5" raise UsageError, which quotes the value as it was
    // given.
    if (!isNumber || jobs < 1)
        throw UsageError(Message(Text::BAD_JOBS, {options.Value(Jobs)}));
    return jobs;
}
} // namespace

OptionSpec NormalizeOptionSpec() {
    // The help names the gain program from Mp3GainName.
    return {Name, {}, QStringLiteral("level the loudness of the .mp3 side with ") + QString::fromLatin1(Mp3GainName)};
}

OptionSpec JobsOptionSpec() {
    return {Jobs, QStringLiteral("N"),
            QStringLiteral("with --normalize, level up to N files at once (default: the number of processors)")};
}

void FailedFiles::Note(const QString& file, const QString& text) {
    PrintError(AboutFile(file, text));
    m_files.append(file);
}

// The error's text already names its file, so it is printed without the "FILE: " prefix that the
// other overload adds.
void FailedFiles::Note(const QString& file, const AppError& error) {
    PrintError(MessageOf(error));
    m_files.append(file);
}

int FailedFiles::ExitStatus() const {
    // A single noted file is enough to make the run end with ExitError.
    return m_files.isEmpty() ? ExitSuccess : ExitError;
}

// The returned callback holds failed by reference, so failed must outlive every use of the plan.
LevellingPlan NormalizePlan(const CliOptions& options, FailedFiles& failed) {
    return {.enabled = options.Has(Name),
            .jobs = JobsFrom(options),
            .interactive = false,
            .notLevelled = [&failed](const QString& file, const NormalizeOutcome& outcome) {
                failed.Note(file, Message(Text::CLI_NOT_LEVELLED, {MessageOf(outcome.reason, outcome.reasonEntry)}));
            }};
}
