// SPDX-License-Identifier: GPL-3.0-or-later
#include "TargetExtension.h"

#include "FileNames.h"

QString TargetExtension(const QString& fileName) {
    if (IsSmpName(fileName))
        return QStringLiteral(".mp3");
    if (IsMp3Name(fileName))
        return QStringLiteral(".smp");
    return {};
}

QString TargetFileName(const QString& fileName) {
    // Both calls test the same name, so the extension given to ChangeFileExt always matches the
    // direction that ScrambleForName reports.
    return ChangeFileExt(fileName, TargetExtension(fileName));
}

// Uses the same two tests as TargetExtension, so a name has a direction exactly when it has a
// target; "song.MP3" gives true and ".smp".
std::optional<bool> ScrambleForName(const QString& fileName) {
    if (IsMp3Name(fileName))
        return true;
    if (IsSmpName(fileName))
        return false;
    return std::nullopt;
}
