#pragma once

#include <QString>

// ".mp3" for a name whose extension is ".smp" in any capitals, ".smp" for ".mp3", else empty.
QString TargetExtension(const QString& fileName);

// The name with its extension replaced by its target extension (removed when there is none).
QString TargetFileName(const QString& fileName);

// Whether the name's extension is ".mp3" (".smp") in any capitals.
bool IsMp3Name(const QString& fileName);
bool IsSmpName(const QString& fileName);
