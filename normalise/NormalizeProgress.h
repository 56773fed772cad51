// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>

// The message window shown while a gain program runs: made with its text when the program is
// started, fed the percentage the program prints, destroyed when the run ends. The window program
// installs a factory that makes the real window; without one nothing is shown.
class NormalizeProgress {
public:
    virtual ~NormalizeProgress() = default;
    // Moves the bar; called only with a percentage greater than the last one.
    virtual void SetPercent(int percent) = 0;
};

using NormalizeProgressFactory = std::function<std::unique_ptr<NormalizeProgress>(const QString& text)>;

// Installs the factory, returning the one it replaces (empty for the silent default).
NormalizeProgressFactory SetNormalizeProgressFactory(NormalizeProgressFactory factory);

// A new message window showing text, from the installed factory (a silent one when none is).
std::unique_ptr<NormalizeProgress> MakeNormalizeProgress(const QString& text);
