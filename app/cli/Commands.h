// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliOptions.h"

#include <QString>
#include <functional>
#include <vector>

// Exit statuses of the program.
enum ExitStatus : int { ExitSuccess = 0, ExitError = 1, ExitUsage = 2, ExitCancelled = 130 };

// One command of tolvane-cli. run gets its parsed options once the common preparation is done
// (CliSetup.h) and returns the exit status; AppError means status 1, UsageError status 2.
struct CliCommand {
    QString name;
    QString synopsis; // what follows the name in a usage line
    QString summary;
    std::vector<OptionSpec> options; // the command's own; the common ones are added
    std::function<int(const CliOptions& options)> run;
};

// The commands of tolvane-cli in the order the help lists them (CommandRegistry.cpp).
std::vector<CliCommand> Commands();
