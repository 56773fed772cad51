// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkAudioUtils.h"

#include "Language.h"
#include "LevellingRun.h"
#include "NormalizeProgress.h"
#include "PathBytes.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

QString FindGainProgram(const QString& name) {
    const QString beside = ProgramFolder() + name;
    if (IsExistingFile(beside))
        return beside;
    return QStandardPaths::findExecutable(name);
}

NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive) {
    try {
        LevellingRun run(fileName, interactive);
        if (run.Ended())
            return run.Outcome();
        // Declared after the run, the window goes first; the run then waits for its program.
        const std::unique_ptr<NormalizeProgress> window = MakeNormalizeProgress(MessageText(Text::LEVELLING_FILES));
        run.OnPercent([&window](int percent) { window->SetPercent(percent); });
        QCoreApplication::processEvents();
        run.Start();
        while (!run.Ended())
            WaitForEvents(LevellingPollMilliseconds);
        return run.Outcome();
    } catch (...) {
        return FailureOf(std::current_exception());
    }
}

bool NormalizeFile(const QString& fileName, bool interactive) {
    return TryNormalizeFile(fileName, interactive).levelled;
}
