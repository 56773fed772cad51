// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct TAlgorithm;

// What re-scrambling one file from an old key to a new one did.
enum class RekeyOutcome {
    Rescrambled, // the old key fitted: the file now holds the same audio scrambled with the new key
    AlreadyDone, // the new key fits already: left as it is, so no file is ever scrambled twice
    NotFitting,  // the old key does not unscramble it into MP3: left as it is
};

// Re-scrambles path from the settings from to the settings to (RescrambleFileCore) when from fits
// it and to does not; whether a key fits is the verdict of Mp3FileProbe on the file unscrambled with
// it. Raises what the probe and the conversion raise (AppError, OperationInterrupted); the file is
// left as it was then.
RekeyOutcome RekeyFile(const QString& path, const TAlgorithm& from, const TAlgorithm& to);
