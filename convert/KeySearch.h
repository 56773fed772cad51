// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Mp3FileProbe;

// Which key unscrambles a ".smp" file into MP3: what "check" tells, and what a warning about a
// result that does not look like MP3 names as the way out.

struct NamedKey {
    QString name; // the key file's path as shown
    TAlgorithm settings;
};

// The keys kept when the key in force was replaced (KeptKeys), newest first; one that cannot be
// read is left out.
std::vector<NamedKey> ReadKeptKeys();

// The names of the keys that unscramble the probed file into MP3, and of those with which that
// cannot be told (the file too short or too damaged), each in their order.
struct FittingKeys {
    QStringList fit;
    QStringList cannotTell;
    FittingKeys(Mp3FileProbe& probe, const std::vector<NamedKey>& keys);
    bool None() const { return fit.isEmpty() && cannotTell.isEmpty(); }
};

// The key file that unscrambles a ".smp" file into MP3 where the settings used did not: the key in
// force ("HexKey.key", when the settings used came from elsewhere), then the kept keys, newest
// first. None when the settings used are not found wrong (the file is MP3 with them, or cannot be
// told), when no other key fits and when the file cannot be read.
std::optional<QString> OtherFittingKey(const QString& smpFile, const TAlgorithm& used);

// The sentence naming OtherFittingKey in the language in use ("The key K does unscramble it into
// MP3."), or empty when none fits.
QString OtherFittingKeyText(const QString& smpFile, const TAlgorithm& used);
