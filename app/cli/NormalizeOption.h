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

// The levelling the options ask for. Raises UsageError when --jobs is not a whole number of 1 or more.
LevellingPlan NormalizePlan(const CliOptions& options);
