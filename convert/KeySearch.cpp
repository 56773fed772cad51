// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeySearch.h"

#include "AppError.h"
#include "KeyFile.h"
#include "Language.h"
#include "Mp3FileProbe.h"
#include "PathBytes.h"

// Each key is inserted at the front, so the result reverses the order KeptKeys gives; a key whose
// file raises AppError is dropped without a word.
std::vector<NamedKey> ReadKeptKeys() {
    std::vector<NamedKey> keys;
    for (const KeptKey& kept : KeptKeys()) {
        try {
            keys.insert(keys.begin(), {PathForDisplay(kept.path), ReadKeptKey(kept.path)});
        } catch (const AppError&) {
        }
    }
    return keys;
}

// Asks the probe once per key; a NotMp3 verdict puts the name in neither list.
FittingKeys::FittingKeys(Mp3FileProbe& probe, const std::vector<NamedKey>& keys) {
    for (const NamedKey& key : keys) {
        const Mp3Verdict verdict = probe.Verdict(key.settings);
        if (verdict == Mp3Verdict::Mp3)
            fit.append(key.name);
        else if (verdict == Mp3Verdict::CannotTell)
            cannotTell.append(key.name);
    }
}

std::optional<QString> OtherFittingKey(const QString& smpFile, const TAlgorithm& used) {
    std::vector<NamedKey> candidates;
    try {
        if (PathExists(KeyFilePath()))
            candidates.push_back({PathForDisplay(KeyFilePath()), ReadKeptKey(KeyFilePath())});
    } catch (const AppError&) {
        // A key in force that cannot be read fits nothing.
    }
    for (NamedKey& kept : ReadKeptKeys())
        candidates.push_back(std::move(kept));
    try {
        Mp3FileProbe probe(smpFile);
        // The search goes on only when the settings used give NotMp3: Mp3 or CannotTell means they
        // are not found wrong.
        if (probe.Verdict(used) != Mp3Verdict::NotMp3)
            return std::nullopt;
        for (const NamedKey& key : candidates) {
            // Settings equal to those used are skipped, so the key in force counts only when the
            // used ones came from elsewhere; the first candidate with an Mp3 verdict wins, and
            // CannotTell does not count.
            if (key.settings != used && probe.Verdict(key.settings) == Mp3Verdict::Mp3)
                return key.name;
        }
    } catch (const AppError&) {
        // The file itself is the trouble, not the key.
    }
    return std::nullopt;
}

QString OtherFittingKeyText(const QString& smpFile, const TAlgorithm& used) {
    const std::optional<QString> key = OtherFittingKey(smpFile, used);
    return key ? FormatText(MessageText(Text::KEY_FITS), *key) : QString();
}
