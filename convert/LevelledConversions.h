// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mzkAudioUtils.h"

#include <QString>
#include <functional>
#include <vector>

// Conversions whose MP3 side is levelled by a gain program (normalise/): the source before it is
// scrambled when its name ends in ".mp3", the result after it is written when its name ends in
// ".mp3" (any capitals). Up to `jobs` gain programs run at once, one process per file with the
// same arguments as a single run, so each file ends byte for byte as levelling one at a time
// would leave it. The conversions themselves run one at a time on the calling thread, each as
// soon as its file is ready.
//
// Each gain program levels a private copy of its file (LevellingCopy.h), which is checked and put
// in the file's place only once the program has ended well: a failed, killed or damaging program
// leaves the file as it was and counts as not levelled.

struct Conversion {
    QString source;
    QString destination;
};

struct LevellingPlan {
    bool enabled = false;
    int jobs = 1; // gain programs at once; at least 1
    // Tell the user why a file cannot be levelled (read-only file, missing program).
    bool interactive = false;
    // Told, in the order of the conversions, each file that could not be levelled and why.
    std::function<void(const QString& file, const NormalizeOutcome& outcome)> notLevelled;
    // Told, on the calling thread, the index of each conversion whose result was levelled and is in place.
    std::function<void(std::size_t index)> resultLevelled = {};
};

enum class BatchOutcome { Completed, Cancelled };

// Converts each file with convert(index), levelling its MP3 side as plan says. While there is
// levelling to do, a progress level (files levelled of all, with a cancel button) and one message
// window for all the runs show it.
//
// A cancel (ProgressCancelled) starts nothing new: no levelling, no conversion. Every gain program
// under way is killed at once (its file stays as it was, its copy is removed, and it is not told as
// a failure); a file whose conversion was under way is finished, but its result is not levelled.
// The same holds when convert raises: the error then reaches the caller. A file that cannot be
// levelled is converted all the same. The result is Cancelled when a cancel was asked for by the
// end. The program ending (ApplicationTerminating, a shutdown signal) stops it the same way and
// then raises OperationInterrupted when files were left.
BatchOutcome ConvertLevelled(const std::vector<Conversion>& conversions, const LevellingPlan& plan,
                             const std::function<void(std::size_t index)>& convert);

// Levels one file of any type a gain program takes, the same way, and says why it could not (a
// cancel included). With interactive true the user is told when the file is read-only or the gain
// program is missing. Never throws.
NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive);
// The same; true when the file was levelled.
bool NormalizeFile(const QString& fileName, bool interactive);
