// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkAudioUtils.h"

#include "PathBytes.h"
#include "ProgramFolder.h"

#include <QStandardPaths>

QString FindGainProgram(const QString& name) {
    const QString beside = ProgramFolder() + name;
    // A file beside the program wins over PATH; findExecutable returns an empty string when
    // nothing matches.
    if (IsExistingFile(beside))
        return beside;
    return QStandardPaths::findExecutable(name);
}
