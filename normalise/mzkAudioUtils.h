// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QString>
#include <QStringList>

// Levelling the loudness of audio files in place through the gain programs: "mp3gain" for ".mp3",
// "wavegain" for ".wav", "aacgain" for ".aac", ".mp4" and ".m4a" (extensions in any case).

// The gain program of that name: the one in the program's folder, else the one found on PATH;
// empty when there is none.
QString FindGainProgram(const QString& name);

struct NormalizeOutcome {
    bool levelled = false;
    QString reason;         // why the file was not levelled (the file is named only by the system's own
                            // texts that name it); empty when it was
    ErrorEntry reasonEntry; // the reason as a language entry, for the command line
};

// Levels fileName in place and says why it could not. With interactive true the user is told
// when the file is read-only or the gain program is missing. Never throws.
NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive);

// Levels fileName in place; true when the gain program ran to its end and succeeded. Never throws.
bool NormalizeFile(const QString& fileName, bool interactive);
