// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalizeOption.h"

#include "CliOutput.h"
#include "mzkAudioUtils.h"

#include <QThread>
#include <algorithm>

namespace {
const QString Name = QStringLiteral("normalize");
const QString Jobs = QStringLiteral("jobs");

int JobsFrom(const CliOptions& options) {
    if (!options.Has(Jobs))
        return std::max(1, QThread::idealThreadCount());
    bool isNumber = false;
    const int jobs = options.Value(Jobs).toInt(&isNumber);
    if (!isNumber || jobs < 1)
        throw UsageError(Message(Text::BAD_JOBS, {options.Value(Jobs)}));
    return jobs;
}
} // namespace

OptionSpec NormalizeOptionSpec() {
    return {Name, {}, QStringLiteral("level the loudness of the .mp3 side with ") + QString::fromLatin1(Mp3GainName)};
}

OptionSpec JobsOptionSpec() {
    return {Jobs, QStringLiteral("N"),
            QStringLiteral("with --normalize, level up to N files at once (default: the number of processors)")};
}

LevellingPlan NormalizePlan(const CliOptions& options) {
    return {.enabled = options.Has(Name),
            .jobs = JobsFrom(options),
            .interactive = false,
            .notLevelled = [](const QString& file, const NormalizeOutcome& outcome) {
                PrintError(
                    AboutFile(file, Message(Text::CLI_NOT_LEVELLED, {MessageOf(outcome.reason, outcome.reasonEntry)})));
            }};
}
