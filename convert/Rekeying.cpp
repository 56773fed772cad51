// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rekeying.h"

#include "FileConverter.h"
#include "Mp3FileProbe.h"

RekeyOutcome RekeyFile(const QString& path, const TAlgorithm& from, const TAlgorithm& to) {
    {
        Mp3FileProbe probe(path);
        // Only a clear "MP3" counts as fitting: a file too short or damaged to tell is left alone.
        if (probe.Verdict(to) == Mp3Verdict::Mp3)
            return RekeyOutcome::AlreadyDone;
        if (probe.Verdict(from) != Mp3Verdict::Mp3)
            return RekeyOutcome::NotFitting;
    }
    RescrambleFileCore(path, from, to);
    return RekeyOutcome::Rescrambled;
}
