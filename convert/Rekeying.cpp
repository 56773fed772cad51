// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rekeying.h"

#include "FileConverter.h"
#include "Mp3FileProbe.h"

RekeyOutcome RekeyFile(const QString& path, const TAlgorithm& from, const TAlgorithm& to) {
    {
        Mp3FileProbe probe(path);
        if (probe.LooksLikeMp3(to))
            return RekeyOutcome::AlreadyDone;
        if (!probe.LooksLikeMp3(from))
            return RekeyOutcome::NotFitting;
    }
    RescrambleFileCore(path, from, to);
    return RekeyOutcome::Rescrambled;
}
