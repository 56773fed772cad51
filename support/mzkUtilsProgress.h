// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QString>
#include <functional>
#include <memory>

// A broken precondition of a progress level (negative steps, fewer than one level). The message is
// "Assertion failure"; source and line name the check that failed.
class AssertionFailure : public AppError {
public:
    AssertionFailure(QString source, int line)
        : AppError(QStringLiteral("Assertion failure")), m_source(std::move(source)), m_line(line) {}
    const QString& Source() const noexcept { return m_source; }
    int Line() const noexcept { return m_line; }

private:
    QString m_source;
    int m_line;
};

// Raises AssertionFailure when steps is negative or levels below 1; every presenter checks a new
// level with it before it changes anything.
void CheckLevelArguments(int steps, int levels);

// The progress operations: a stack of labelled levels shown by one progress window at a time.
// BeginProgress creates the window on the first open, EndProgress(0) destroys it. The window
// itself is a presenter supplied by the program: the progress window in the window program, a
// terminal display in the command-line program, a silent one when none is installed.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    virtual void SetCaption(const QString& caption) = 0;
    // Opens a level; returns its index (the number of levels open before it).
    virtual int AddLevel(int steps, const QString& text, int levels, bool stayOnTop, bool showCancel) = 0;
    virtual void StepLevel(int index, int amount, const QString& text) = 0;
    // Closes the level with that index and every deeper one.
    virtual void CloseLevels(int index) = 0;
    // True once the user asked to cancel; stays true for the window's life.
    virtual bool Cancelled() const = 0;
};

// Makes the presenter's windows. The default makes silent windows that only keep the levels.
using ProgressWindowFactory = std::function<std::unique_ptr<ProgressWindow>()>;
void SetProgressWindowFactory(ProgressWindowFactory factory);

// Opens a level (creating the window when none exists), sets the window's caption and returns the
// level's index. Steps below 0 or levels below 1 raise "Assertion failure" before anything changes.
int BeginProgress(int steps, const QString& text, int levels, const QString& caption, bool showCancel);
// Advances an open level; does nothing when no window exists.
void StepProgress(int level, int amount, const QString& text);
// Closes the level and every deeper one; level 0 destroys the window. Does nothing without a window.
void EndProgress(int level);
// True while the window exists and its cancel was asked for.
bool ProgressCancelled();

// While one lives, the progress operations of its thread open, step and close nothing: work that runs
// on several threads at once (whose levels would interleave on one stack) reports through its caller.
// Level arguments are still checked.
class ProgressSilenced {
public:
    ProgressSilenced();
    ~ProgressSilenced();
    ProgressSilenced(const ProgressSilenced&) = delete;
    ProgressSilenced& operator=(const ProgressSilenced&) = delete;

private:
    bool m_was;
};

// Closes a level when it goes out of scope: the operation that opened a level closes it on every path.
class ProgressLevel {
public:
    ProgressLevel(int steps, const QString& text, int levels, const QString& caption, bool showCancel)
        : m_index(BeginProgress(steps, text, levels, caption, showCancel)) {}
    ~ProgressLevel() { EndProgress(m_index); }
    ProgressLevel(const ProgressLevel&) = delete;
    ProgressLevel& operator=(const ProgressLevel&) = delete;

    int Index() const noexcept { return m_index; }
    void Step(int amount = 1, const QString& text = {}) { StepProgress(m_index, amount, text); }

private:
    int m_index;
};
