// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <optional>

// The window program's command line: "tolvane [DEBUG] [--] [FILE]", plus --help and --version.
struct WindowCommandLine {
    enum class Action { Run, Help, Version, WrongUsage };
    Action action = Action::Run;
    // Run: the file to open, the one operand (a name beginning with a dash comes after "--"); a
    // second one is WrongUsage.
    std::optional<QString> file;
    // Help: the help text; WrongUsage: what is wrong.
    QString text;
};

// Reads the arguments after the program's name. The debug switch ("DEBUG", "-debug", ...) is no
// file and no option; Qt's own options (such as "-style NAME") are left to the application.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments);
