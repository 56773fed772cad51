// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// ".mp3" for a name whose extension is ".smp" in any capitals, ".smp" for ".mp3", else empty.
QString TargetExtension(const QString& fileName);

// The name with its extension replaced by its target extension (removed when there is none).
QString TargetFileName(const QString& fileName);

// The direction that a name's target implies: scrambling (true) for a ".mp3" name, unscrambling for
// a ".smp" name; none for a name without a target.
std::optional<bool> ScrambleForName(const QString& fileName);
