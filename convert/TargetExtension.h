#pragma once

#include <QString>

// ".mp3" for a name whose extension is ".smp" in any capitals, ".smp" for ".mp3", else empty.
QString TargetExtension(const QString& fileName);

// The name with its extension replaced by its target extension (removed when there is none).
QString TargetFileName(const QString& fileName);
