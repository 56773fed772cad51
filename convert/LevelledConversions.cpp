// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelledConversions.h"

#include "AppError.h"
#include "FileNames.h"
#include "Language.h"
#include "LevellingCopy.h"
#include "LevellingRun.h"
#include "NormalizeProgress.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

namespace {
enum class Stage { Waiting, LevellingSource, Ready, LevellingResult, Done };

struct FileState {
    Stage stage = Stage::Waiting;
    // The copy outlives the run: destroying a run that has not ended kills its program first.
    std::unique_ptr<LevellingCopy> copy;
    std::unique_ptr<LevellingRun> run;
    std::optional<NormalizeOutcome> refused;                    // why no copy could be made for the run
    bool stopped = false;                                       // its program was killed by a cancel
    std::vector<std::pair<QString, NormalizeOutcome>> outcomes; // of its runs: file levelled, outcome
};

// The conversions and the gain programs of one call, driven from one loop on the calling thread.
class Levelling {
public:
    Levelling(const std::vector<Conversion>& conversions, const LevellingPlan& plan,
              const std::function<void(std::size_t)>& convert)
        : m_conversions(conversions), m_plan(plan), m_convert(convert), m_files(conversions.size()) {
        for (const Conversion& conversion : conversions)
            m_runsToDo += int(LevelsSource(conversion)) + int(LevelsResult(conversion));
    }

    BatchOutcome Run() {
        if (ProgressCancelled())
            return BatchOutcome::Cancelled;
        std::unique_ptr<ProgressLevel> level;
        if (m_runsToDo > 0) {
            const TLanguage& language = CurrentLanguage();
            level = std::make_unique<ProgressLevel>(m_runsToDo, language[Text::LEVELLING_FILES], 3,
                                                    language[Text::PLEASE_WAIT], true);
            m_level = level.get();
        }
        while (Turn()) {
        }
        const bool cancelled = ProgressCancelled();
        // Every run has ended here; the message window goes before the progress level.
        m_window.reset();
        level.reset();
        if (m_error)
            std::rethrow_exception(m_error);
        if (m_stoppedEarly && ApplicationTerminating())
            throw OperationInterrupted();
        return cancelled ? BatchOutcome::Cancelled : BatchOutcome::Completed;
    }

private:
    // Without a conversion the sources are levelled whatever their type.
    bool LevelsSource(const Conversion& conversion) const {
        return m_plan.enabled && (!m_convert || IsMp3Name(conversion.source));
    }
    bool LevelsResult(const Conversion& conversion) const {
        return m_plan.enabled && m_convert && IsMp3Name(conversion.destination);
    }
    // A cancel, an error, or the program ending (a shutdown signal).
    bool Stopping() const { return m_error || ProgressCancelled() || ApplicationTerminating(); }

    // One round: takes in the runs that ended, starts what may start, converts one ready file, or
    // else waits for something to happen. False once everything is over.
    bool Turn() {
        if (Stopping())
            StopRuns();
        bool moved = TakeEndedRuns();
        ReportInOrder(false);
        ShowPercent();
        if (!Stopping()) {
            moved = StartFiles() || moved;
            if (!m_ready.empty()) {
                const std::size_t index = m_ready.front();
                m_ready.pop_front();
                ConvertFile(index);
                moved = true;
            }
        }
        const bool allBegun = m_next == m_files.size() && m_ready.empty();
        if (m_running.empty() && (Stopping() || allBegun)) {
            m_stoppedEarly = !allBegun;
            ReportInOrder(true);
            return false;
        }
        if (!moved)
            WaitForEvents(LevellingPollMilliseconds);
        return true;
    }

    // Starts files in their order while gain programs may start; a file without a source to level
    // becomes ready for its conversion, one at a time.
    bool StartFiles() {
        bool started = false;
        while (m_next < m_files.size() && int(m_running.size()) < m_plan.jobs && m_ready.empty()) {
            const std::size_t index = m_next++;
            started = true;
            if (LevelsSource(m_conversions[index]))
                StartRun(index, Stage::LevellingSource, m_conversions[index].source);
            else {
                m_files[index].stage = Stage::Ready;
                m_ready.push_back(index);
            }
        }
        return started;
    }

    void ConvertFile(std::size_t index) {
        FileState& file = m_files[index];
        try {
            if (m_convert)
                m_convert(index);
        } catch (...) {
            m_error = std::current_exception();
            file.stage = Stage::Done;
            return;
        }
        if (LevelsResult(m_conversions[index]) && !Stopping())
            StartRun(index, Stage::LevellingResult, m_conversions[index].destination);
        else
            file.stage = Stage::Done;
    }

    void StartRun(std::size_t index, Stage stage, const QString& fileName) {
        FileState& file = m_files[index];
        file.stage = stage;
        file.run = std::make_unique<LevellingRun>(fileName, m_plan.interactive);
        m_running.push_back(index);
        if (file.run->Ended())
            return;
        try {
            file.copy = std::make_unique<LevellingCopy>(fileName);
        } catch (...) {
            file.refused = FailureOf(std::current_exception());
            return;
        }
        if (!m_window)
            m_window = MakeNormalizeProgress(MessageText(Text::LEVELLING_FILES));
        file.run->Start(file.copy->Folder(), file.copy->Name());
    }

    // Kills every gain program under way: each works on a private copy, so nothing of the user's is
    // left half-levelled, and the run ends at once whatever the programs are doing.
    void StopRuns() {
        for (const std::size_t index : m_running) {
            FileState& file = m_files[index];
            if (!file.refused && !file.run->Ended()) {
                file.stopped = true;
                file.run->Stop();
            }
        }
    }

    // What became of a file's run that has ended: a levelled copy is checked and put in place.
    NormalizeOutcome OutcomeOf(FileState& file) {
        if (file.refused)
            return *file.refused;
        NormalizeOutcome outcome = file.run->Outcome();
        if (outcome.levelled) {
            try {
                file.copy->PutInPlace(file.run->ProgramName());
            } catch (...) {
                outcome = FailureOf(std::current_exception());
            }
        }
        return outcome;
    }

    bool TakeEndedRuns() {
        const auto ended = std::stable_partition(m_running.begin(), m_running.end(), [this](std::size_t index) {
            const FileState& file = m_files[index];
            return !file.refused && !file.run->Ended();
        });
        const std::vector<std::size_t> endedFiles(ended, m_running.end());
        m_running.erase(ended, m_running.end());
        for (const std::size_t index : endedFiles) {
            FileState& file = m_files[index];
            const Conversion& conversion = m_conversions[index];
            const bool source = file.stage == Stage::LevellingSource;
            NormalizeOutcome outcome = OutcomeOf(file);
            if (!source && !file.stopped && outcome.levelled && m_plan.resultLevelled)
                m_plan.resultLevelled(index);
            if (!file.stopped)
                file.outcomes.emplace_back(source ? conversion.source : conversion.destination, std::move(outcome));
            file.run.reset();
            file.copy.reset();
            file.refused.reset();
            file.stopped = false;
            ++m_runsEnded;
            if (m_level)
                m_level->Step();
            file.stage = source ? Stage::Ready : Stage::Done;
            if (source)
                m_ready.push_back(index);
        }
        return !endedFiles.empty();
    }

    // Tells the files that could not be levelled in the order of the conversions: a file is told
    // once it and every file before it are done, and at the end whatever became of them.
    void ReportInOrder(bool over) {
        for (; m_reported < m_files.size(); ++m_reported) {
            FileState& file = m_files[m_reported];
            if (!over && file.stage != Stage::Done)
                return;
            for (const auto& [fileName, outcome] : file.outcomes)
                if (!outcome.levelled && m_plan.notLevelled)
                    m_plan.notLevelled(fileName, outcome);
            file.outcomes.clear();
        }
    }

    // The message window's bar: the part of all the levelling done, running programs included.
    void ShowPercent() {
        if (!m_window || m_runsToDo == 0)
            return;
        int running = 0;
        for (const std::size_t index : m_running)
            running += m_files[index].run->Percent();
        const int percent = int((qint64(m_runsEnded) * 100 + running) / m_runsToDo);
        if (percent > m_shownPercent) {
            m_shownPercent = percent;
            m_window->SetPercent(percent);
        }
    }

    const std::vector<Conversion>& m_conversions;
    const LevellingPlan& m_plan;
    const std::function<void(std::size_t)>& m_convert;
    // Declared before the files: destroyed after them, so the window outlives every run.
    std::unique_ptr<NormalizeProgress> m_window;
    std::vector<FileState> m_files;
    std::deque<std::size_t> m_ready;    // levelled (or nothing to level), waiting for their conversion
    std::size_t m_next = 0;             // the next file to start
    std::size_t m_reported = 0;         // the files told so far
    std::vector<std::size_t> m_running; // the files whose gain program runs, in the order started
    int m_runsToDo = 0;
    int m_runsEnded = 0;
    int m_shownPercent = 0;
    bool m_stoppedEarly = false; // files were left when it stopped
    ProgressLevel* m_level = nullptr;
    std::exception_ptr m_error;
};
} // namespace

BatchOutcome ConvertLevelled(const std::vector<Conversion>& conversions, const LevellingPlan& plan,
                             const std::function<void(std::size_t index)>& convert) {
    return Levelling(conversions, plan, convert).Run();
}

NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive) {
    NormalizeOutcome outcome{true, {}, {}};
    const LevellingPlan plan{
        .enabled = true,
        .jobs = 1,
        .interactive = interactive,
        .notLevelled = [&outcome](const QString&, const NormalizeOutcome& told) { outcome = told; }};
    try {
        if (ConvertLevelled({{fileName, {}}}, plan, {}) == BatchOutcome::Cancelled && outcome.levelled) {
            const QString cancelled = CurrentLanguage()[Text::CONVERTION_CANCELLED];
            return {false, cancelled, {Text::CONVERTION_CANCELLED, {}, {}}};
        }
    } catch (...) {
        return FailureOf(std::current_exception());
    }
    return outcome;
}

bool NormalizeFile(const QString& fileName, bool interactive) {
    return TryNormalizeFile(fileName, interactive).levelled;
}
