// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliOptions.h"
#include "LevelledConversions.h"

// --normalize: levels the MP3 side of each conversion as the window's option does (the source
// before a ".mp3" is scrambled, the destination after a ".mp3" is produced). Nothing is asked;
// when a file cannot be levelled, why is printed on standard error and the conversion goes on.
OptionSpec NormalizeOptionSpec();

// --jobs N: how many gain programs a batch runs at once; the number of processors by default.
OptionSpec JobsOptionSpec();

// The files of a run whose levelling or conversion failed, each told on standard error as it is
// noted; any makes the run's exit status ExitError once the rest is done.
class FailedFiles {
public:
    // Tells "FILE: text" and notes the file.
    void Note(const QString& file, const QString& text);
    // Tells the error, whose text names its file, and notes the file.
    void Note(const QString& file, const AppError& error);
    int ExitStatus() const;

private:
    QStringList m_files;
};

// The levelling the options ask for; each file that cannot be levelled goes to failed. Raises
// UsageError when --jobs is not a whole number of 1 or more.
LevellingPlan NormalizePlan(const CliOptions& options, FailedFiles& failed);
