// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mzkAudioUtils.h"

#include <QProcess>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One run of a gain program levelling one file, followed while the caller does other work: several
// runs may go on at once, each in a process of its own. Creating a run checks the user's file
// (missing, read-only, no gain program for its type, the program missing: the run has then ended
// at once with the reason, told to the user when interactive); Start starts the program on a file
// the caller names, which is never the user's own file but a private copy of it (LevellingCopy in
// convert/): whatever becomes of the program, the user's file is not touched.
//
// The program runs in a process group of its own with no standard input, so the signals of the
// terminal (Ctrl-C, Ctrl-\) reach this program alone; Stop, and destroying a run that has not
// ended, kill the program and whatever it started, and wait for it.
class LevellingRun {
public:
    LevellingRun(const QString& fileName, bool interactive);
    ~LevellingRun();
    LevellingRun(const LevellingRun&) = delete;
    LevellingRun& operator=(const LevellingRun&) = delete;

    // Starts the gain program on the file called name in folder (bytes of its path), unless the run
    // has already ended. A program that cannot be started ends the run with "Could not execute
    // command line!".
    void Start(const QByteArray& folder, const QString& name);
    // Kills the program, if it runs, with every process it started, and waits for it to end; the
    // run then ends as Ended tells, not levelled.
    void Stop();
    // Takes in what the program printed since the last look and tells whether it has ended, its
    // outcome known. Never waits; the program's output and end arrive while events are processed.
    bool Ended();
    // The gain program's file name, for messages.
    QString ProgramName() const;
    // The percentage the program has shown so far (it only grows), 0 to 100.
    int Percent() const { return m_percent; }
    // Told each greater percentage as Ended takes it in; what it raises leaves Ended.
    void OnPercent(std::function<void(int percent)> told) { m_onPercent = std::move(told); }
    // What became of the file; meaningful once Ended is true.
    const NormalizeOutcome& Outcome() const { return m_outcome; }

private:
    void ReadOutput();
    void Complete();
    void EndWith(NormalizeOutcome outcome);

    QString m_fileName;
    QStringList m_command; // the program, then its arguments
    std::unique_ptr<QProcess> m_process;
    int m_percent = 0;
    std::function<void(int)> m_onPercent;
    std::optional<NormalizeOutcome> m_unreadable; // why the percentage could not be read
    bool m_ended = false;
    NormalizeOutcome m_outcome;
};

// What a levelling gives for what a step of it raised: not levelled, with the system's text and
// language entry of an AppError, the description of any other exception.
NormalizeOutcome FailureOf(std::exception_ptr error);

// While gain programs print nothing, pending events are still processed this often.
inline constexpr int LevellingPollMilliseconds = 50;

// Processes pending events, waiting for new ones (a gain program's output or end, a click) when
// there are none, at most about milliseconds.
void WaitForEvents(int milliseconds);
