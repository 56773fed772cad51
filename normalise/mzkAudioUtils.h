// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QString>
#include <QStringList>

// Levelling the loudness of audio files through the gain programs: Mp3GainName for ".mp3", "wavegain"
// for ".wav", "aacgain" for ".aac", ".mp4" and ".m4a" (extensions in any case).

// The gain program of MP3 files.
inline constexpr char Mp3GainName[] = "mp3gain";

// The gain program of that name: the one in the program's folder, else the one found on PATH;
// empty when there is none.
QString FindGainProgram(const QString& name);

struct NormalizeOutcome {
    bool levelled = false;
    QString reason;         // why the file was not levelled (the file is named only by the system's own
                            // texts that name it); empty when it was
    ErrorEntry reasonEntry; // the reason as a language entry, for the command line
};
