// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mzkUtilsProgress.h"

#include <QString>
#include <chrono>
#include <vector>

// The command line's progress presenter: one line per open level on the error stream, redrawn at
// most ten times a second, erased when the window closes. When drawing is off (that stream is
// no terminal, or --quiet) it only keeps the levels. Its cancel is Ctrl-C (see Interrupt.h).
class TerminalProgressWindow final : public ProgressWindow {
public:
    explicit TerminalProgressWindow(bool draw);
    ~TerminalProgressWindow() override;

    void SetCaption(const QString&) override {}
    int AddLevel(int steps, const QString& text, int levels, bool stayOnTop, bool showCancel) override;
    void StepLevel(int index, int amount, const QString& text) override;
    void CloseLevels(int index) override;
    bool Cancelled() const override;

    // One level's line: its text and a bar with the whole percentage done, at most width characters.
    static QString Line(const QString& text, qint64 position, int steps, int width);

private:
    struct Level {
        QString text;
        int steps;
        qint64 position = 0;
        int percent = 0;
    };

    void Changed(bool force = false);
    void Draw();
    void Erase();

    bool m_draw;
    int m_width;
    std::vector<Level> m_levels;
    int m_linesShown = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// Installs the terminal presenter as the maker of progress windows.
void InstallTerminalProgress(bool quiet);
